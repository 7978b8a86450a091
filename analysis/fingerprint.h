#pragma once
// Distinct texts counted without keeping them: a 128-bit fingerprint per text, built from one
// or more pieces (optionally with ASCII letter case folded), and a flat table that gives each
// distinct fingerprint a dense number in order of first appearance. Two different texts share
// a fingerprint with a chance of about 2^-128 per pair; the hash is seeded once per run, so
// that no stylesheet can be written to collide on purpose and slow the table down.
#include <QStringView>
#include <QtGlobal>

#include <cstring>
#include <utility>
#include <vector>

namespace analysis {

struct Fingerprint {
    quint64 h1 = 0;
    quint64 h2 = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

quint64 makeFingerprintSeed();

// The seed of this run (random, fixed for the run).
inline quint64 fingerprintSeed()
{
    static const quint64 seed = makeFingerprintSeed();
    return seed;
}

class Hasher {
public:
    Hasher() : m_a(fingerprintSeed()), m_b(~fingerprintSeed() * 0x9E3779B97F4A7C15ull) {}

    Hasher& add(QStringView text)
    {
        piece(text, false);
        return *this;
    }
    // The text with ASCII letters in lower case.
    Hasher& addLower(QStringView text)
    {
        piece(text, true);
        return *this;
    }
    Hasher& add(quint64 n)
    {
        mix(n);
        mix(0xA5A5);
        return *this;
    }
    Fingerprint result() const { return Fingerprint{finalize(m_a ^ m_length), finalize(m_b + m_length)}; }

private:
    static quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
    static quint64 finalize(quint64 x)
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }
    void mix(quint64 w)
    {
        m_a = (rotl(m_a, 5) ^ w) * 0x517CC1B727220A95ull;
        m_b = rotl(m_b ^ (w * 0x9E3779B97F4A7C15ull), 31) * 0xC2B2AE3D27D4EB4Full;
        ++m_length;
    }
    static char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c; }
    void piece(QStringView text, bool lower)
    {
        const char16_t* p = reinterpret_cast<const char16_t*>(text.data());
        const qsizetype n = text.size();
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            quint64 w;
            if (lower) {
                const quint64 c0 = fold(p[i]), c1 = fold(p[i + 1]), c2 = fold(p[i + 2]), c3 = fold(p[i + 3]);
                w = c0 | (c1 << 16) | (c2 << 32) | (c3 << 48);
            } else {
                std::memcpy(&w, p + i, sizeof w);
            }
            mix(w);
        }
        quint64 tail = 0x8000000000000000ull | quint64(n);  // the length ends every piece
        for (int shift = 0; i < n; ++i, shift += 16)
            tail ^= quint64(lower ? fold(p[i]) : p[i]) << shift;
        mix(tail);
    }

    quint64 m_a;
    quint64 m_b;
    quint64 m_length = 0;
};

inline Fingerprint fingerprintOf(QStringView text)
{
    return Hasher().add(text).result();
}
inline Fingerprint fingerprintOfLower(QStringView text)
{
    return Hasher().addLower(text).result();
}

// Distinct fingerprints numbered 0, 1, 2 ... in order of first appearance. Open addressing in
// one flat array, at most half full, of 16-byte slots that keep 96 bits of each fingerprint
// (two different texts of a run of a million share them with a chance of about 10^-17).
class FingerprintTable {
public:
    // The number of f, and whether it is new.
    std::pair<quint32, bool> insert(const Fingerprint& f)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(f.h1) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.id == 0) {
                s.h1 = f.h1;
                s.h2 = quint32(f.h2);
                s.id = quint32(++m_size);
                return {s.id - 1, true};
            }
            if (s.h1 == f.h1 && s.h2 == quint32(f.h2))
                return {s.id - 1, false};
        }
    }
    size_t size() const { return m_size; }

    // Room for n fingerprints without growing (the slots stay where they are until then).
    void reserve(size_t n)
    {
        size_t capacity = m_slots.empty() ? 64 : m_slots.size();
        while ((n + 1) * 2 > capacity)
            capacity *= 2;
        if (capacity != m_slots.size())
            rehash(capacity);
    }
    // Asks the processor for the slot where f's search begins: a loop that inserts many
    // fingerprints (after reserve) asks for one a few ahead of the one it inserts.
    void prefetch(const Fingerprint& f) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[size_t(f.h1) & (m_slots.size() - 1)]);
    }

    // The fingerprints by number, as the table keeps them (96 bits; inserting one of these into
    // another table finds the same text there).
    std::vector<Fingerprint> keys() const
    {
        std::vector<Fingerprint> out(m_size);
        for (const Slot& s : m_slots) {
            if (s.id != 0)
                out[s.id - 1] = Fingerprint{s.h1, s.h2};
        }
        return out;
    }

private:
    struct Slot {
        quint64 h1 = 0;
        quint32 h2 = 0;
        quint32 id = 0;  // number + 1; 0 for an empty slot
    };
    void grow() { rehash(m_slots.empty() ? 64 : m_slots.size() * 2); }
    void rehash(size_t capacity)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.id == 0)
                continue;
            size_t i = size_t(s.h1) & mask;
            while (m_slots[i].id != 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
};

}  // namespace analysis
