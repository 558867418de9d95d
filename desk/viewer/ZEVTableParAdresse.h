#pragma once
// Pointers found from other pointers, for the look-ups a cursor's step makes by the thousand (the
// view of an Object named by a notice). A node-based hash map costs a division and a read of a
// node allocated anywhere; here the whole table is one small array, open addressed, found by a
// multiplication. A null key stands for an empty slot and is never held.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallomer {

template <class Cle, class Valeur>
class ZEVTableParAdresse {
public:
    Valeur* trouver(const Cle* cle) const
    {
        if (!cle || cases_.empty())
            return nullptr;
        for (std::size_t i = place(cle);; i = (i + 1) & masque()) {
            const Case& c = cases_[i];
            if (c.cle == cle)
                return c.valeur;
            if (!c.cle)
                return nullptr;
        }
    }
    // Holds `valeur` for `cle`, in place of what it held for it; a null key is refused.
    void mettre(const Cle* cle, Valeur* valeur)
    {
        if (!cle)
            return;
        // At most half full: a miss then stops after a probe or two.
        if (2 * (n_ + 1) > cases_.size())
            agrandir();
        std::size_t i = place(cle);
        for (; cases_[i].cle; i = (i + 1) & masque())
            if (cases_[i].cle == cle) {
                cases_[i].valeur = valeur;
                return;
            }
        cases_[i] = Case{cle, valeur};
        ++n_;
    }
    void enlever(const Cle* cle)
    {
        if (!cle || cases_.empty())
            return;
        std::size_t i = place(cle);
        while (cases_[i].cle != cle) {
            if (!cases_[i].cle)
                return;
            i = (i + 1) & masque();
        }
        // The keys after it in its run move back into the hole when their own place allows, so
        // that no probe ever stops short of a key (no tombstones to clean later).
        for (std::size_t j = (i + 1) & masque(); cases_[j].cle; j = (j + 1) & masque()) {
            const std::size_t k = place(cases_[j].cle);
            // Movable when its place does not lie in (i, j], going round the end.
            const bool entre = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!entre) {
                cases_[i] = cases_[j];
                i = j;
            }
        }
        cases_[i] = Case{};
        --n_;
    }
    void vider()
    {
        cases_.clear();
        n_ = 0;
    }
    std::size_t size() const { return n_; }

private:
    struct Case {
        const Cle* cle = nullptr;
        Valeur* valeur = nullptr;
    };
    std::size_t masque() const { return cases_.size() - 1; }
    std::size_t place(const Cle* cle) const
    {
        // Fibonacci hashing: the high bits of the product spread addresses that differ only in
        // their low bits (objects allocated one after the other).
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(cle) * 0x9E3779B97F4A7C15ull) >> decalage_);
    }
    void agrandir()
    {
        std::vector<Case> anciennes;
        anciennes.swap(cases_);
        const std::size_t taille = anciennes.empty() ? kInitiale : 2 * anciennes.size();
        cases_.assign(taille, Case{});
        decalage_ = 64;
        for (std::size_t t = taille; t > 1; t >>= 1)
            --decalage_;
        n_ = 0;
        for (const Case& c : anciennes)
            if (c.cle)
                mettre(c.cle, c.valeur);
    }

    static constexpr std::size_t kInitiale = 64;
    std::vector<Case> cases_; // empty, or a power of two
    std::size_t n_ = 0;
    unsigned decalage_ = 64;
};

} // namespace tallomer
