#pragma once
// Compaction: a compacted, encrypted copy of the store written beside it and renamed over it in
// one step, with the store held exclusively from before the copy is begun until it is in place.
// A store whose table has the form of earlier versions is written into the copy in the current
// form (template_table.h), its rows and texts unchanged.
#include <QString>

#include <atomic>

namespace db {

// Writes a compacted copy of the store at source, encrypted with the same password, to
// destination, and then renames it over source in one step. source may be a symbolic link: the
// file it points to is replaced and the link stays; destination must then lie in that file's
// folder. The store is held exclusively (see StoreLock) from before the copy is begun until it
// has taken the store's place; a leftover destination is removed once the store is held.
// Fails (false, *error) without changing source when source cannot be opened, when it is in
// use (another program or another connection of this one has it open: *inUse is then true),
// or when the copy cannot be written or put in place; a copy written by a failed attempt is
// removed again.
// stop: when it turns true, the compaction stops as soon as it can, changing nothing.
bool compactDatabase(const QString& source, const QString& destination, const QString& password,
                     QString* error = nullptr, bool* inUse = nullptr, const std::atomic<bool>* stop = nullptr);

// Removes a copy (and its journal) that an interrupted compaction left at destination; only for
// a caller that holds the store exclusively (see StoreLock), so that the copy is nobody's work in
// progress. False when it is there still.
bool removeLeftoverCopy(const QString& destination);

// The file a store path names: the target of a symbolic link (followed to the end), else the
// path itself.
QString storeFile(const QString& path);

}  // namespace db
