#pragma once
// A new store, built under a temporary name in the store's folder and moved into place in one
// step only if no store is there yet: no program ever sees a store half made, and two programs
// making the first store at once never remove or replace each other's.
//
// The file is this program's own until it is in place (nobody else knows its name), so it is
// filled without a rollback journal and synced once, just before it is moved.
#include "store/connection.h"

#include <QString>

namespace db {

class NewStore {
public:
    NewStore() = default;
    ~NewStore();  // a store not put in place is removed (it is this program's own file)
    NewStore(const NewStore&) = delete;
    NewStore& operator=(const NewStore&) = delete;

    // Creates the temporary file beside path (path + ".new-" and a random suffix), keyed with the
    // password and holding the template table. False, with *error, when it cannot be made.
    bool begin(const QString& path, const QString& password, QString* error = nullptr);
    // The connection to the new store, for filling it (one transaction, committed in publish).
    Connection& connection() { return cnn_; }
    const QString& temporaryPath() const { return temporary_; }

    enum class Published {
        InPlace,     // the new store is the store now
        StoreThere,  // another program made one first; ours is gone, theirs is untouched
        Failed,      // *error says why; ours is gone, nothing else changed
    };
    // Commits, syncs the file, and moves it to path unless a file (or a link) is there already.
    Published publish(QString* error = nullptr);

private:
    void discard();

    Connection cnn_;
    QString path_;
    QString temporary_;
};

// Moves from to to in one step unless something (a file, a folder, a link, even a dangling one)
// is at to already: 1 moved, 0 something is there (nothing moved), -1 failed (errno set).
int moveIntoPlace(const QString& from, const QString& to);

}  // namespace db
