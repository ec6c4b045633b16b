// Replaces the global allocation functions of the binary it is linked into (benchmarks, the
// allocation tests) to count operator new calls while a measurement asks for it.
#include "tests/support/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> heapCounting{false};
std::atomic<long> heapCalls{0};

// Shared by the four operator new forms below. A request is counted before malloc is tried, so one
// that fails counts too.
void* CountedAllocate(std::size_t size) {
    // Relaxed order is enough: the counter needs atomic increments, but no other data depends on
    // it.
    if (heapCounting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here; operator new must give a
    // non-null pointer even for size zero.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception has to stop here, since leaving a noexcept function would end the program.
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Each form of delete must use free, because the memory came from malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

void HeapCountStart() {
    // Zeroed before counting is switched on, so no call made after the switch is lost.
    heapCalls = 0;
    heapCounting = true;
}

long HeapCalls() {
    return heapCalls.load();
}

long HeapCountStop() {
    heapCounting = false;
    return heapCalls.load();
}
