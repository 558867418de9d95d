#pragma once
// Scratch arrays of a large load (rows read, sort keys, a merge) are written through once and
// dropped: their pages are mapped in place in one call rather than faulted in one at a time as
// they are first written, which on a base of millions of links is a good part of the load.
// Small arrays come from the heap as usual. Elements made without a value are left uninitialised
// (the arrays are filled before they are read).

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

// Asks for the cache line holding `p` without waiting for it. GCC 12 judges a function whose
// only statement is __builtin_prefetch to have no effect, and deletes every call to one that it
// has not inlined yet (the small helpers that ask for a link's parts, say): most of the requests
// of a move never reached the processor. The instruction written out is kept wherever it stands.
// It reads nothing, so any address will do, a null one included.
[[gnu::always_inline]] inline void kelPrefetch(const void* p)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}

template <class T>
struct KELAllocateurTemporaire {
    using value_type = T;
    static constexpr std::size_t kMappe = std::size_t{1} << 19;

    KELAllocateurTemporaire() = default;
    template <class U>
    KELAllocateurTemporaire(const KELAllocateurTemporaire<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t octets = n * sizeof(T);
        if (octets < kMappe)
            return static_cast<T*>(::operator new(octets));
        void* p = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t octets = n * sizeof(T);
        if (octets < kMappe)
            ::operator delete(p);
        else
            munmap(p, octets);
    }

    template <class U>
    void construct(U* p) noexcept(noexcept(U()))
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }

    template <class U>
    bool operator==(const KELAllocateurTemporaire<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using KELTemporaire = std::vector<T, KELAllocateurTemporaire<T>>;

// Long-lived arrays that a pass of the cursor reads at random places, once they are large (the
// event table and the indexes of lists of a whole Channel's links, at hundreds of thousands of
// links): laid on aligned large pages where the system gives them, for a read at a random place
// then seldom waits for a walk of the page tables besides the read itself. Below the threshold,
// and where the system refuses, they come from the heap as usual. Rounding up to whole large
// pages costs less than a quarter of such an array.
constexpr std::size_t kKELGrandePage = std::size_t{1} << 21;

// `octets` (whole large pages) mapped on a large-page boundary and offered to the system for large
// pages; MAP_FAILED when nothing could be mapped.
inline void* KELMapperEnGrandesPages(std::size_t octets)
{
#ifdef MADV_HUGEPAGE
    void* p = mmap(nullptr, octets + kKELGrandePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return MAP_FAILED;
    const auto brut = reinterpret_cast<std::uintptr_t>(p);
    const auto debut = (brut + kKELGrandePage - 1) & ~(kKELGrandePage - 1);
    if (debut > brut)
        munmap(p, debut - brut);
    if (const std::size_t reste = brut + octets + kKELGrandePage - (debut + octets))
        munmap(reinterpret_cast<void*>(debut + octets), reste);
    madvise(reinterpret_cast<void*>(debut), octets, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(debut);
#else
    (void)octets;
    return MAP_FAILED;
#endif
}

template <class T>
struct KELAllocateurGrandesPages {
    using value_type = T;
    static constexpr std::size_t kSeuil = 4 * kKELGrandePage;

    KELAllocateurGrandesPages() = default;
    template <class U>
    KELAllocateurGrandesPages(const KELAllocateurGrandesPages<U>&) noexcept
    {
    }

    static std::size_t arrondi(std::size_t octets) { return (octets + kKELGrandePage - 1) & ~(kKELGrandePage - 1); }

    T* allocate(std::size_t n)
    {
        const std::size_t octets = n * sizeof(T);
        if (octets >= kSeuil) {
            void* p = KELMapperEnGrandesPages(arrondi(octets));
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(octets));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t octets = n * sizeof(T);
        if (octets >= kSeuil)
            munmap(p, arrondi(octets));
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const KELAllocateurGrandesPages<U>&) const noexcept
    {
        return true;
    }
};
