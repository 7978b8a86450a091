#pragma once
// Long lists of the statistics held compactly: the rules of a duplicate, the rule of every
// selector, the specificity of every selector. Each number is written in as few bytes as it
// needs (seven bits a byte), rule numbers as their difference to the one before, so that a
// million consecutive rules take a megabyte instead of eight. The bytes are kept in chunks of
// at most 64 KB: a list grows without ever being copied whole, and a list appended to another
// hands over its chunks.
//
// The lists read like any list of numbers (size(), range-for) and convert to a QList or a
// std::vector where one is wanted.
#include "analysis/specificity.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace analysis {

namespace packed {

constexpr std::size_t kChunkBytes = 64 * 1024;

using Chunk = std::vector<quint8>;

inline void put(Chunk& chunk, quint64 n)
{
    while (n >= 0x80) {
        chunk.push_back(quint8(n | 0x80));
        n >>= 7;
    }
    chunk.push_back(quint8(n));
}

inline quint64 get(const quint8*& at)
{
    quint64 n = 0;
    int shift = 0;
    for (;;) {
        const quint8 byte = *at++;
        n |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return n;
        shift += 7;
    }
}

// The chunk to write the next item into (a new one when the last is full). A chunk grows as
// any vector does, so that a short list takes a few bytes.
inline Chunk& chunkFor(std::vector<Chunk>& chunks, bool* fresh)
{
    *fresh = chunks.empty() || chunks.back().size() + 32 > kChunkBytes;
    if (*fresh)
        chunks.emplace_back();
    return chunks.back();
}

// Walks the bytes of every chunk in order.
class Reader {
public:
    Reader() = default;
    explicit Reader(const std::vector<Chunk>* chunks) : m_chunks(chunks) { settle(); }

    bool atEnd() const { return m_chunks == nullptr || m_chunk >= m_chunks->size(); }
    // Whether the next item is the first of its chunk.
    bool atChunkStart() const { return m_at == (*m_chunks)[m_chunk].data(); }
    quint64 next()
    {
        const quint64 n = get(m_at);
        if (m_at == m_end) {
            ++m_chunk;
            settle();
        }
        return n;
    }
    bool operator==(const Reader& other) const
    {
        return atEnd() ? other.atEnd() : (!other.atEnd() && m_chunk == other.m_chunk && m_at == other.m_at);
    }

private:
    void settle()
    {
        while (m_chunks != nullptr && m_chunk < m_chunks->size() && (*m_chunks)[m_chunk].empty())
            ++m_chunk;
        if (m_chunks != nullptr && m_chunk < m_chunks->size()) {
            m_at = (*m_chunks)[m_chunk].data();
            m_end = m_at + (*m_chunks)[m_chunk].size();
        }
    }

    const std::vector<Chunk>* m_chunks = nullptr;
    std::size_t m_chunk = 0;
    const quint8* m_at = nullptr;
    const quint8* m_end = nullptr;
};

}  // namespace packed

// Rule numbers in ascending order (a number may repeat). The first number of every chunk is
// written whole, every other one as its difference to the one before.
class RuleNumbers {
public:
    RuleNumbers() = default;
    RuleNumbers(std::initializer_list<qsizetype> rules)
    {
        for (const qsizetype rule : rules)
            append(rule);
    }

    // rule is not smaller than the last one.
    void append(qsizetype rule)
    {
        bool fresh = false;
        packed::Chunk& chunk = packed::chunkFor(m_chunks, &fresh);
        packed::put(chunk, quint64(fresh ? rule : rule - m_last));
        m_last = rule;
        ++m_size;
    }
    // Appends the numbers of later (none smaller than the last one here), taking its chunks.
    void append(RuleNumbers&& later)
    {
        if (later.m_size == 0)
            return;
        m_chunks.insert(m_chunks.end(), std::make_move_iterator(later.m_chunks.begin()),
                        std::make_move_iterator(later.m_chunks.end()));
        m_size += later.m_size;
        m_last = later.m_last;
        later = RuleNumbers();
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool empty() const { return m_size == 0; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = qsizetype;
        using difference_type = std::ptrdiff_t;
        using pointer = const qsizetype*;
        using reference = qsizetype;

        const_iterator() = default;
        explicit const_iterator(const std::vector<packed::Chunk>* chunks) : m_reader(chunks) { read(); }
        qsizetype operator*() const { return m_value; }
        const_iterator& operator++()
        {
            read();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            read();
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_done == other.m_done && m_reader == other.m_reader; }

    private:
        void read()
        {
            if (m_reader.atEnd()) {
                m_done = true;
                return;
            }
            const bool whole = m_reader.atChunkStart();
            const qsizetype n = qsizetype(m_reader.next());
            m_value = whole ? n : m_value + n;
        }

        packed::Reader m_reader;
        qsizetype m_value = 0;
        bool m_done = false;
    };
    const_iterator begin() const { return const_iterator(&m_chunks); }
    const_iterator end() const
    {
        const_iterator e;
        ++e;  // an iterator that has read past its (empty) end
        return e;
    }

    QList<qsizetype> toList() const
    {
        QList<qsizetype> list;
        list.reserve(m_size);
        for (const qsizetype rule : *this)
            list.append(rule);
        return list;
    }
    std::vector<qsizetype> toVector() const
    {
        std::vector<qsizetype> list;
        list.reserve(std::size_t(m_size));
        for (const qsizetype rule : *this)
            list.push_back(rule);
        return list;
    }
    // The first number (0 when there is none).
    qsizetype first() const { return m_size > 0 ? *begin() : 0; }

    friend bool operator==(const RuleNumbers& a, const RuleNumbers& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::vector<packed::Chunk> m_chunks;
    qsizetype m_size = 0;
    qsizetype m_last = 0;
};

// The specificity of every selector, in order: a, b and c of each, one after the other.
class SpecificitySequence {
public:
    SpecificitySequence() = default;

    void push_back(const Specificity& s)
    {
        bool fresh = false;
        packed::Chunk& chunk = packed::chunkFor(m_chunks, &fresh);
        packed::put(chunk, s.a);
        packed::put(chunk, s.b);
        packed::put(chunk, s.c);
        ++m_size;
    }
    // Appends the specificities of later, taking its chunks.
    void append(SpecificitySequence&& later)
    {
        m_chunks.insert(m_chunks.end(), std::make_move_iterator(later.m_chunks.begin()),
                        std::make_move_iterator(later.m_chunks.end()));
        m_size += later.m_size;
        later = SpecificitySequence();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Specificity;
        using difference_type = std::ptrdiff_t;
        using pointer = const Specificity*;
        using reference = Specificity;

        const_iterator() = default;
        explicit const_iterator(const std::vector<packed::Chunk>* chunks) : m_reader(chunks) { read(); }
        Specificity operator*() const { return m_value; }
        const_iterator& operator++()
        {
            read();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            read();
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_done == other.m_done && m_reader == other.m_reader; }

    private:
        void read()
        {
            if (m_reader.atEnd()) {
                m_done = true;
                return;
            }
            m_value.a = quint32(m_reader.next());
            m_value.b = quint32(m_reader.next());
            m_value.c = quint32(m_reader.next());
        }

        packed::Reader m_reader;
        Specificity m_value;
        bool m_done = false;
    };
    const_iterator begin() const { return const_iterator(&m_chunks); }
    const_iterator end() const
    {
        const_iterator e;
        ++e;
        return e;
    }

    std::vector<Specificity> toVector() const
    {
        std::vector<Specificity> list;
        list.reserve(m_size);
        for (const Specificity& s : *this)
            list.push_back(s);
        return list;
    }

    friend bool operator==(const SpecificitySequence& a, const SpecificitySequence& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::vector<packed::Chunk> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace analysis
