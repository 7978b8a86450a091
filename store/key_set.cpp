// The key set: keys end to end in one buffer, an open-addressing table of slots over them.
#include "store/key_set.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace db {

qsizetype KeySet::find(QByteArrayView key, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.offset < 0)
            return qsizetype(i);
        if (slot.hash == hash && slot.size == key.size()
            && std::memcmp(bytes_.data() + slot.offset, key.data(), size_t(key.size())) == 0)
            return qsizetype(i);
    }
}

bool KeySet::contains(QByteArrayView key) const
{
    if (count_ == 0)
        return false;
    return slots_[size_t(find(key, qHash(key)))].offset >= 0;
}

void KeySet::grow()
{
    std::vector<Slot> old(std::max<size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.offset < 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots_[i].offset >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void KeySet::insert(QByteArrayView key)
{
    if (size_t(count_ + 1) * 2 > slots_.size())
        grow();
    const size_t hash = qHash(key);
    Slot& slot = slots_[size_t(find(key, hash))];
    if (slot.offset >= 0)
        return;
    slot = {hash, qsizetype(bytes_.size()), key.size()};
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    ++count_;
}

}  // namespace db
