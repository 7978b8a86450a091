// The key comparison that ignores letter case.
#include "store/case_folding.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace db {
namespace {

int asciiLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

}  // namespace

// Equal bytes are skipped, differing ASCII letters are compared folded; from the first differing
// non-ASCII character on, the rest of both texts is compared with Unicode (simple) case folding.
int foldedCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    int i = 0;
    while (i < n) {
        // Keys often share long prefixes (one selector, many properties): skip equal bytes fast.
        while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0)
            i += 8;
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n)
            break;
        const int ca = a[i];
        const int cb = b[i];
        if (((ca | cb) & 0x80) == 0) {
            const int la = asciiLower(ca);
            const int lb = asciiLower(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
            ++i;
            continue;
        }
        // A difference inside or at a non-ASCII character: back to its first byte (the bytes
        // before i are equal, so both texts are at the same character boundary), then compare
        // the rest with Unicode case folding.
        int start = i;
        while (start > 0 && (a[start] & 0xC0) == 0x80)
            --start;
        const QString restA = QString::fromUtf8(reinterpret_cast<const char*>(a + start), n1 - start);
        const QString restB = QString::fromUtf8(reinterpret_cast<const char*>(b + start), n2 - start);
        const int r = restA.compare(restB, Qt::CaseInsensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

}  // namespace db
