/*
 * One list of an inspector's rows. entrees_ maps each Object to its counts by reason and to its
 * place in ordre_, which keeps arrival order. elements_ is the table's copy of ordre_ and is valid
 * while siElementsAJour_ is set. ajouter and enlever change a count, add or remove the row when
 * the total crosses zero, and patch elements_ in place. vider marks elements_ stale, so the next
 * elements() rebuilds it. rangSiAjout and rangSiRetrait give a row's index before the change, so a
 * table model can be told first.
 */
#include "inspectors/core/ZEVRowList.h"

#include <algorithm>
#include <unordered_set>

namespace tallomer {

// Null items are refused. try_emplace makes a zero-count entry only for a new Object, and the list
// iterator kept in `place` lets enlever erase in constant time. Example: two ajouter calls for the
// same Object with Lego give counts {2,0,0} and return true, then false.
bool ZEVRowList::ajouter(KELI* item, ZEVRowReason reason)
{
    if (!item)
        return false;
    auto [it, nouveau] = entrees_.try_emplace(item);
    if (nouveau) {
        it->second.place = ordre_.insert(ordre_.end(), item);
        // A row that comes goes last: the rows read so far stay as they are, one more after them.
        if (siElementsAJour_)
            elements_.push_back(ZEVTableElement{item, nullptr});
    }
    ++it->second.counts[std::size_t(reason)];
    return nouveau;
}

// Example: with counts {1,1,0}, enlever for Retenu leaves {1,0,0} and returns false, and the row
// stays. A following enlever for Lego brings the total to 0, removes the row and returns true.
bool ZEVRowList::enlever(KELI* item, ZEVRowReason reason)
{
    auto it = entrees_.find(item);
    if (it == entrees_.end() || it->second.counts[std::size_t(reason)] <= 0)
        return false;
    --it->second.counts[std::size_t(reason)];
    if (it->second.total() > 0)
        return false;
    ordre_.erase(it->second.place);
    entrees_.erase(it);
    // If the table's copy does not hold the Object, it is marked stale rather than trusted, and
    // the next elements() rebuilds it from ordre_.
    if (siElementsAJour_) {
        const auto at =
            std::find_if(elements_.begin(), elements_.end(), [item](const ZEVTableElement& e) { return e.item == item; });
        if (at != elements_.end())
            elements_.erase(at);
        else
            siElementsAJour_ = false;
    }
    return true;
}

// A new row goes last, so its index is the current size: with 5 rows it is 5. An Object already
// listed, or null, gives -1.
int ZEVRowList::rangSiAjout(KELI* item) const { return item && !contient(item) ? int(ordre_.size()) : -1; }

// Only a reason the Object holds, on a row whose total is exactly 1, ends the row. The index is
// read from elements(), which may first rebuild the table's copy.
int ZEVRowList::rangSiRetrait(KELI* item, ZEVRowReason reason) const
{
    auto it = entrees_.find(item);
    if (it == entrees_.end() || it->second.counts[std::size_t(reason)] <= 0 || it->second.total() > 1)
        return -1;
    const std::vector<ZEVTableElement>& rows = elements();
    const auto at = std::find_if(rows.begin(), rows.end(), [item](const ZEVTableElement& e) { return e.item == item; });
    return at == rows.end() ? -1 : int(at - rows.begin());
}

int ZEVRowList::count(KELI* item) const
{
    auto it = entrees_.find(item);
    return it == entrees_.end() ? 0 : it->second.total();
}

int ZEVRowList::count(KELI* item, ZEVRowReason reason) const
{
    auto it = entrees_.find(item);
    return it == entrees_.end() ? 0 : it->second.counts[std::size_t(reason)];
}

// elements_ and its flag are mutable so that this const read can rebuild them. The reference
// returned stays the same vector across calls.
const std::vector<ZEVTableElement>& ZEVRowList::elements() const
{
    if (!siElementsAJour_) {
        elements_.clear();
        elements_.reserve(ordre_.size());
        for (KELI* item : ordre_)
            elements_.push_back(ZEVTableElement{item, nullptr});
        siElementsAJour_ = true;
    }
    return elements_;
}

// The contient check avoids walking the list for an Object that is not listed.
int ZEVRowList::indexOf(KELI* item) const
{
    if (!contient(item))
        return -1;
    int i = 0;
    for (KELI* o : ordre_) {
        if (o == item)
            return i;
        ++i;
    }
    return -1;
}

// elements_ is not cleared here: it becomes stale, and elements() rebuilds it to empty on the next
// read.
void ZEVRowList::vider()
{
    entrees_.clear();
    ordre_.clear();
    siElementsAJour_ = false;
}

// Checks that the map and the list have the same size, that each listed Object appears once with a
// positive total, that its stored iterator points back at it, and that no count is negative.
bool ZEVRowList::invariant() const
{
    if (entrees_.size() != ordre_.size())
        return false;
    std::unordered_set<KELI*> vus;
    for (KELI* o : ordre_) {
        auto it = entrees_.find(o);
        if (it == entrees_.end() || it->second.total() <= 0 || !vus.insert(o).second || *it->second.place != o)
            return false;
        for (int c : it->second.counts)
            if (c < 0)
                return false;
    }
    return true;
}

} // namespace tallomer
