/*
 * Every allocation of the executable passes through a wrapper or a replaced operator here, which
 * adds one to its counter while g_counting is set and then allocates as usual. Start zeroes the
 * counters and sets the flag, Stop clears it and copies them out. Blocks come from two families,
 * plain and aligned, and each operator delete must free with the function that matches its
 * operator new.
 */
#include "testsupport/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

extern "C" {
// Under --wrap the linker sends calls of malloc to __wrap_malloc, and __real_malloc to the real
// function; likewise for the other two.
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
}

namespace {

// Relaxed order is enough in the wrappers: the counters are plain totals, and no other data is
// published through them.
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_malloc{0};
std::atomic<uint64_t> g_calloc{0};
std::atomic<uint64_t> g_realloc{0};
std::atomic<uint64_t> g_operatorNew{0};
// Counts even while g_counting is off, so that IsWired works without Start.
std::atomic<uint64_t> g_wrappedCalls{0};

// Takes its memory from __real_malloc, not malloc, so that one new is counted once, as
// operatorNew, and not as a malloc too.
void* CountedNew(size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_operatorNew.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null; new must not.
    void* block = __real_malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// A block of _aligned_malloc must go back through _aligned_free; std::free would corrupt the heap.
void* CountedAlignedNew(size_t size, std::align_val_t alignment)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_operatorNew.fetch_add(1, std::memory_order_relaxed);
    void* block = _aligned_malloc(size ? size : 1, static_cast<size_t>(alignment));
    if (!block)
        throw std::bad_alloc();
    return block;
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size)
{
    g_wrappedCalls.fetch_add(1, std::memory_order_relaxed);
    if (g_counting.load(std::memory_order_relaxed))
        g_malloc.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    g_wrappedCalls.fetch_add(1, std::memory_order_relaxed);
    if (g_counting.load(std::memory_order_relaxed))
        g_calloc.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(count, size);
}

// A call with a null block, which allocates afresh, counts as a realloc, not as a malloc.
void* __wrap_realloc(void* block, size_t size)
{
    g_wrappedCalls.fetch_add(1, std::memory_order_relaxed);
    // realloc(p, 0) only frees.
    if (size != 0 && g_counting.load(std::memory_order_relaxed))
        g_realloc.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(block, size);
}

}  // extern "C"

void* operator new(size_t size)
{
    return CountedNew(size);
}
void* operator new[](size_t size)
{
    return CountedNew(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms count like the others, but turn bad_alloc into null.
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return CountedAlignedNew(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return CountedAlignedNew(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return CountedAlignedNew(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
// The compiler picks the align_val_t forms for over-aligned types, the same ones whose new took
// the aligned path.
void operator delete(void* block, std::align_val_t) noexcept
{
    _aligned_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    _aligned_free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    _aligned_free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    _aligned_free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(block);
}

namespace AllocationCounter {

void Start()
{
    g_malloc = 0;
    g_calloc = 0;
    g_realloc = 0;
    g_operatorNew = 0;
    // Set last, so that no allocation counted from here on is wiped by the zeroing above.
    g_counting = true;
}

AllocationCounts Stop()
{
    // Cleared before the reads, so that whatever the caller allocates afterwards stays out of the
    // result.
    g_counting = false;
    AllocationCounts counts;
    counts.malloc = g_malloc;
    counts.calloc = g_calloc;
    counts.realloc = g_realloc;
    counts.operatorNew = g_operatorNew;
    return counts;
}

bool IsWired()
{
    // With the wrapper linked in, a count of 5 becomes at least 6; without it, nothing here adds
    // to the count. Between Start and Stop this probe is itself counted as a malloc.
    const uint64_t before = g_wrappedCalls;
    // volatile: the call must not be folded away.
    void* volatile block = std::malloc(16);
    std::free(block);
    return g_wrappedCalls != before;
}

}  // namespace AllocationCounter
