#pragma once
// Drawings kept from one paint to the next (a table's presence intervals, an icon's marks and
// shadows, Object images scaled for the sizes they show at) in one store with one budget in bytes,
// the least recently used dropped first. Kept apart, each kind held a budget of its own whether or
// not it drew anything: together they could hold far more than any one said, and an idle kind gave
// a busy one no room.
//
// A drawing is found by its kind and the bytes of its look, which its caller makes: they must hold
// everything the drawing depends on, or a stale drawing is shown. GUI thread only: every kind is
// drawn and found during a paint or on its way to one.

#include <QByteArrayView>
#include <QHash>
#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

namespace tallomer {

class ZEVKeptDrawings {
public:
    // The sum of the budgets the kinds once held apart.
    static constexpr qint64 kBudget = qint64(104) * 1024 * 1024;

    explicit ZEVKeptDrawings(qint64 budget);
    ~ZEVKeptDrawings();
    ZEVKeptDrawings(const ZEVKeptDrawings&) = delete;
    ZEVKeptDrawings& operator=(const ZEVKeptDrawings&) = delete;

    // The store every kind of the program keeps its drawings in, of kBudget bytes.
    static ZEVKeptDrawings& shared();

    // A kind of drawing of type T: its looks never answer another kind's, even of the same bytes.
    // Its drawings are dropped when it goes.
    template <typename T>
    class Kind;

    qint64 budget() const { return budget_; }
    // What is kept now, of every kind.
    qint64 bytes() const { return bytes_; }
    int count() const { return int(index_.size()); }

    // What an image costs kept: its pixels' bytes (at least one, so that nothing is free).
    static qint64 bytesOf(const QImage& image) { return std::max<qint64>(1, image.sizeInBytes()); }

    // The bytes of `values` one after the other, as a look: for a look of plain numbers.
    template <typename... T>
    static auto lookOf(const T&... values)
    {
        static_assert((std::is_trivially_copyable_v<T> && ...));
        std::array<char, (sizeof(T) + ...)> look{};
        std::size_t at = 0;
        ((std::memcpy(look.data() + at, &values, sizeof(T)), at += sizeof(T)), ...);
        return look;
    }

private:
    struct Entry;
    // A kind and a look, found by the look's hash; the look's bytes are the entry's own.
    struct Key {
        quint32 kind = 0;
        QByteArrayView look;
        std::size_t hash = 0;
        bool operator==(const Key& other) const
        {
            if (kind != other.kind || look.size() != other.look.size())
                return false;
            // Looks are short: compared in place, a word at a time, rather than by a call.
            const char* a = look.data();
            const char* b = other.look.data();
            qsizetype left = look.size();
            for (; left >= 8; left -= 8, a += 8, b += 8) {
                quint64 x, y;
                std::memcpy(&x, a, 8);
                std::memcpy(&y, b, 8);
                if (x != y)
                    return false;
            }
            return left == 0 || std::memcmp(a, b, std::size_t(left)) == 0;
        }
    };
    friend std::size_t qHash(const Key& k, std::size_t seed) { return k.hash ^ seed; }
    struct Tally {
        int count = 0;
        qint64 bytes = 0;
    };

    quint32 newKind();
    void forget(quint32 kind);
    // Hashed where the look's length is known, so that the words are mixed without a loop.
    const void* find(quint32 kind, QByteArrayView look) { return find(keyOf(kind, look)); }
    const void* find(const Key& key);
    bool keep(quint32 kind, QByteArrayView look, std::shared_ptr<const void> drawing, qint64 bytes);
    Tally tally(quint32 kind) const;
    void drop(std::list<Entry>::iterator entry);
    static Key keyOf(quint32 kind, QByteArrayView look)
    {
        // Eight bytes at a time, each word mixed in by a multiplication: a desk's paint looks up
        // each icon's image, thousands of short looks, where a general hash of bytes costs as much
        // again as the rest of the lookup.
        constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;
        quint64 h = (quint64(kind) + 1) * kMix ^ quint64(look.size());
        const char* bytes = look.data();
        qsizetype left = look.size();
        for (; left >= 8; left -= 8, bytes += 8) {
            quint64 word;
            std::memcpy(&word, bytes, 8);
            h = (h ^ word) * kMix;
        }
        if (left > 0) {
            quint64 word = 0;
            std::memcpy(&word, bytes, std::size_t(left));
            h = (h ^ word) * kMix;
        }
        // The high bits, where a multiplication carries every word, folded into the low ones a
        // table picks its bucket by.
        h ^= h >> 32;
        h *= kMix;
        return {kind, look, std::size_t(h ^ (h >> 29))};
    }

    qint64 budget_;
    qint64 bytes_ = 0;
    // Most recently used first.
    std::list<Entry> order_;
    QHash<Key, std::list<Entry>::iterator> index_;
    // By kind; a kind's number is never given again.
    std::vector<Tally> tallies_;
};

template <typename T>
class ZEVKeptDrawings::Kind {
public:
    explicit Kind(ZEVKeptDrawings& store = ZEVKeptDrawings::shared()) : store_(store), kind_(store.newKind()) {}
    ~Kind() { store_.forget(kind_); }
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;

    // The drawing kept for `look`, now the most recently used, or null. It stays until anything
    // else is kept in the store, or the kind goes.
    const T* find(QByteArrayView look) const { return static_cast<const T*>(store_.find(kind_, look)); }
    // Keeps `drawing` for `look` (in place of any kept for it), charged `bytes`, dropping the
    // least recently used of every kind as the budget needs. False, keeping nothing, for a
    // drawing larger than the whole budget.
    bool keep(QByteArrayView look, std::shared_ptr<const T> drawing, qint64 bytes)
    {
        return store_.keep(kind_, look, std::move(drawing), bytes);
    }
    // This kind's share of what is kept.
    int count() const { return store_.tally(kind_).count; }
    qint64 bytes() const { return store_.tally(kind_).bytes; }
    // Drops every drawing of this kind.
    void clear() { store_.forget(kind_); }

private:
    ZEVKeptDrawings& store_;
    const quint32 kind_;
};

} // namespace tallomer
