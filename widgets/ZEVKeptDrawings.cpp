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

ZEVKeptDrawings::ZEVKeptDrawings(qint64 budget) : budget_(std::max<qint64>(0, budget)) {}

ZEVKeptDrawings::~ZEVKeptDrawings() = default;

ZEVKeptDrawings& ZEVKeptDrawings::shared()
{
    static ZEVKeptDrawings store(kBudget);
    return store;
}

ZEVKeptDrawings::Key ZEVKeptDrawings::keyOf(quint32 kind, QByteArrayView look)
{
    // Eight bytes at a time, each word mixed in by a multiplication: a desk's paint looks up each
    // icon's image, thousands of short looks, where a general hash of bytes costs as much again as
    // the rest of the lookup.
    constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;
    quint64 h = (quint64(kind) + 1) * kMix ^ quint64(look.size());
    const char* bytes = look.data();
    qsizetype left = look.size();
    for (; left >= 8; left -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, bytes, std::size_t(left));
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    return {kind, look, std::size_t(h ^ (h >> 32))};
}

quint32 ZEVKeptDrawings::newKind()
{
    tallies_.emplace_back();
    return quint32(tallies_.size() - 1);
}

ZEVKeptDrawings::Tally ZEVKeptDrawings::tally(quint32 kind) const
{
    return kind < tallies_.size() ? tallies_[kind] : Tally{};
}

void ZEVKeptDrawings::drop(std::list<Entry>::iterator entry)
{
    index_.erase(Key{entry->kind, entry->look, entry->hash});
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
        const auto next = std::next(it);
        if (it->kind == kind)
            drop(it);
        it = next;
    }
}

const void* ZEVKeptDrawings::find(quint32 kind, QByteArrayView look)
{
    // A desk's icons of one type ask for the same drawing one after the other.
    if (!order_.empty()) {
        const Entry& first = order_.front();
        if (Key{first.kind, first.look, 0} == Key{kind, look, 0})
            return first.drawing.get();
    }
    const auto hit = index_.find(keyOf(kind, look));
    if (hit == index_.end())
        return nullptr;
    order_.splice(order_.begin(), order_, hit->second);
    return hit->second->drawing.get();
}

bool ZEVKeptDrawings::keep(quint32 kind, QByteArrayView look, std::shared_ptr<const void> drawing, qint64 bytes)
{
    const Key probe = keyOf(kind, look);
    if (const auto old = index_.find(probe); old != index_.end())
        drop(old->second);
    bytes = std::max<qint64>(1, bytes);
    if (!drawing || bytes > budget_)
        return false;
    while (bytes_ + bytes > budget_)
        drop(std::prev(order_.end()));
    order_.push_front(Entry{kind, look.toByteArray(), probe.hash, std::move(drawing), bytes});
    const Entry& kept = order_.front();
    // The index's look is the entry's own bytes, which stay where they are while it is kept.
    index_.emplace(Key{kind, kept.look, kept.hash}, order_.begin());
    Tally& t = tallies_[kind];
    ++t.count;
    t.bytes += bytes;
    bytes_ += bytes;
    return true;
}

} // namespace tallomer
