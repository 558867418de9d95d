/*
 * Keeps drawings of every kind in one least-recently-used store with one byte budget. Entries live
 * in a list, most recent first; a hash maps each kind-and-look key to its list node, and a tally
 * per kind counts its entries and bytes. keep removes any entry under the same key, evicts from
 * the back until the new one fits, then pushes it to the front; find moves a hit to the front.
 * Keys in the index view the look bytes that the entry owns, so an entry leaves the index before
 * its node is erased.
 */
#include "widgets/ZEVKeptDrawings.h"

#include <QByteArray>

#include <cstring>

namespace tallomer {

struct ZEVKeptDrawings::Entry {
    quint32 kind;
    QByteArray look;
    std::size_t hash;
    std::shared_ptr<const void> drawing;
    qint64 bytes;
};

// A negative budget becomes 0, after which every keep fails, since charges are at least 1.
ZEVKeptDrawings::ZEVKeptDrawings(qint64 budget) : budget_(std::max<qint64>(0, budget)) {}

ZEVKeptDrawings::~ZEVKeptDrawings() = default;

ZEVKeptDrawings& ZEVKeptDrawings::shared()
{
    static ZEVKeptDrawings store(kBudget);
    return store;
}

quint32 ZEVKeptDrawings::newKind()
{
    // A kind's number is its index in tallies_; numbers only grow and are never reused.
    tallies_.emplace_back();
    return quint32(tallies_.size() - 1);
}

ZEVKeptDrawings::Tally ZEVKeptDrawings::tally(quint32 kind) const
{
    return kind < tallies_.size() ? tallies_[kind] : Tally{};
}

void ZEVKeptDrawings::drop(std::list<Entry>::iterator entry)
{
    // Removed from the index first, while the entry's look bytes that its key points at still
    // exist.
    index_.remove(Key{entry->kind, entry->look, entry->hash});
    Tally& t = tallies_[entry->kind];
    --t.count;
    t.bytes -= entry->bytes;
    bytes_ -= entry->bytes;
    order_.erase(entry);
}

void ZEVKeptDrawings::forget(quint32 kind)
{
    if (kind >= tallies_.size() || tallies_[kind].count == 0)
        return;
    for (auto it = order_.begin(); it != order_.end();) {
        // Taken before drop, which erases the node that it points at.
        const auto next = std::next(it);
        if (it->kind == kind)
            drop(it);
        it = next;
    }
}

const void* ZEVKeptDrawings::find(const Key& key)
{
    const auto hit = index_.constFind(key);
    if (hit == index_.cend())
        return nullptr;
    const std::list<Entry>::iterator entry = *hit;
    if (entry != order_.begin())
        order_.splice(order_.begin(), order_, entry);
    return entry->drawing.get();
}

bool ZEVKeptDrawings::keep(quint32 kind, QByteArrayView look, std::shared_ptr<const void> drawing, qint64 bytes)
{
    const Key probe = keyOf(kind, look);
    if (const auto old = index_.constFind(probe); old != index_.cend())
        drop(*old);
    bytes = std::max<qint64>(1, bytes);
    if (!drawing || bytes > budget_)
        return false;
    // Ends because bytes is at most the budget: with a budget of 100, 90 kept and 30 coming, the
    // least recently used go until at most 70 remain.
    while (bytes_ + bytes > budget_)
        drop(std::prev(order_.end()));
    order_.push_front(Entry{kind, look.toByteArray(), probe.hash, std::move(drawing), bytes});
    const Entry& kept = order_.front();
    // The index's look is the entry's own bytes, which stay where they are while it is kept.
    index_.insert(Key{kind, kept.look, kept.hash}, order_.begin());
    Tally& t = tallies_[kind];
    ++t.count;
    t.bytes += bytes;
    bytes_ += bytes;
    return true;
}

} // namespace tallomer
