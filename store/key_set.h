#pragma once
// A set of byte strings for the keys a recording has met: one buffer and one open-addressing
// table, no allocation per key.
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

namespace db {

// A set of byte strings kept end to end in one buffer, with an open-addressing table over them:
// no allocation per key, and all of it freed in two pieces. Its memory is that of the distinct
// keys put into it, so bounded by the input that produced them.
class KeySet {
public:
    bool contains(QByteArrayView key) const;
    // Adds a key; a key already in the set is left as it is.
    void insert(QByteArrayView key);
    qsizetype size() const { return count_; }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype offset = -1;  // -1: empty
        qsizetype size = 0;
    };
    qsizetype find(QByteArrayView key, size_t hash) const;  // the slot holding key, or the empty one where it would go
    void grow();

    std::vector<Slot> slots_;
    std::vector<char> bytes_;
    qsizetype count_ = 0;
};

}  // namespace db
