// The digest set: linear probing over the digests themselves (their first bytes are already
// uniformly spread, so they are their own hash).
#include "store/key_set.h"

#include <algorithm>
#include <cstring>

namespace db {
namespace {

size_t hashOf(const KeyDigest& digest)
{
    size_t h = 0;
    // memcpy reads the leading bytes without asking for the alignment of a size_t.
    std::memcpy(&h, digest.data(), sizeof h);
    return h;
}

}  // namespace

// Needs a non-empty table whose size is a power of two, for the mask, and a free slot, which ends
// the probing.
size_t DigestSet::find(const KeyDigest& digest) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashOf(digest) & mask;; i = (i + 1) & mask) {
        if (!used_[i] || slots_[i] == digest)
            return i;
    }
}

bool DigestSet::contains(const KeyDigest& digest) const
{
    // Before the first insert there are no slots, and find must not run.
    return count_ > 0 && used_[find(digest)];
}

void DigestSet::grow()
{
    std::vector<KeyDigest> oldSlots(std::max<size_t>(1024, slots_.size() * 2));
    std::vector<std::uint8_t> oldUsed(oldSlots.size(), 0);
    oldSlots.swap(slots_);
    oldUsed.swap(used_);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < oldSlots.size(); ++k) {
        if (!oldUsed[k])
            continue;
        // The new mask moves digests: hash 1500 starts at slot 476 of 1024, but at 1500 of 2048.
        size_t i = hashOf(oldSlots[k]) & mask;
        while (used_[i])
            i = (i + 1) & mask;
        slots_[i] = oldSlots[k];
        used_[i] = 1;
    }
}

bool DigestSet::insert(const KeyDigest& digest)
{
    // Keeps the table at most half full: 1024 slots take 512 digests, the 513th doubles them.
    if (size_t(count_ + 1) * 2 > slots_.size())
        grow();
    const size_t i = find(digest);
    if (used_[i])
        return false;
    slots_[i] = digest;
    used_[i] = 1;
    ++count_;
    return true;
}

void DigestSet::clear()
{
    slots_.clear();
    used_.clear();
    count_ = 0;
}

}  // namespace db
