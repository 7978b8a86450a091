#pragma once
// A set of key digests for the keys a recording has met: one open-addressing table of 16-byte
// digests, no allocation per key. Its memory is that of the distinct keys put into it, so
// bounded by the input that produced them.
#include "store/template_key.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace db {

class DigestSet {
public:
    bool contains(const KeyDigest& digest) const;
    // Adds a digest; true when it was not there yet.
    bool insert(const KeyDigest& digest);
    qsizetype size() const { return count_; }
    void clear();

private:
    size_t find(const KeyDigest& digest) const;  // the slot holding it, or the empty one where it would go
    void grow();

    std::vector<KeyDigest> slots_;
    std::vector<std::uint8_t> used_;
    qsizetype count_ = 0;
};

}  // namespace db
