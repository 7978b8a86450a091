#pragma once
// A new store, built under a temporary name in the store's folder and moved into place in one
// step only if no store is there yet: no program ever sees a store half made, and two programs
// making the first store at once never remove or replace each other's.
//
// The file is this program's own until it is in place (nobody else knows its name), so it is
// filled without a rollback journal and synced once, just before it is moved.
#include <QString>

namespace db {

class Connection;

// Creates the temporary file beside path (path + ".new-" and a random suffix), keyed with the
// password and holding the template table, and opens cnn on it for filling (one transaction,
// committed by publishNewStore). False, with *error, when it cannot be made (nothing is left).
bool beginNewStore(Connection& cnn, const QString& path, const QString& password, QString* error = nullptr);

enum class Published {
    InPlace,     // the new store is the store now
    StoreThere,  // another program made one first: theirs is untouched, ours is still under its
                 // temporary name, for its rows to be taken (then removeNewStore)
    Failed,      // *error says why; ours is removed, nothing else changed
};
// Commits and closes cnn (opened by beginNewStore), syncs the file, and moves it to its path
// unless a file (or a link) is there already. *temporary: the temporary file's path.
Published publishNewStore(Connection& cnn, QString* temporary, QString* error = nullptr);
// Closes cnn if open and removes the new store, which never was put in place.
void removeNewStore(Connection& cnn, const QString& temporary);

// Records every row of a new store that was not put in place (its temporary file, keyed with the
// password) into cnn's table unless its key is there already (the first row of a key stays; a key
// the recording through cnn has met costs no statement), in the write transaction the caller has
// begun. False with cnn.lastError().
bool copyRowsOfNewStore(Connection& cnn, const QString& temporary, const QString& password);

// Moves from to to in one step unless something (a file, a folder, a link, even a dangling one)
// is at to already: 1 moved, 0 something is there (nothing moved), -1 failed (errno set).
int moveIntoPlace(const QString& from, const QString& to);

}  // namespace db
