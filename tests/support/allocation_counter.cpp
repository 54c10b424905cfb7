/*
 * Replaces the global operator new and delete with versions over malloc, aligned_alloc and free
 * that also feed one process-wide count. The count grows only while a flag is set; an
 * AllocationCounter sets it when constructed and clears it when destroyed. Flag and count belong
 * to the process, not to the object, so lifetimes must not overlap: a second counter zeroes the
 * first one's count, and whichever dies first stops the counting for both.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> events{0};

void note() {
    if (counting.load(std::memory_order_relaxed)) events.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    note();
    // malloc(0) may return null, which the next line would take for exhausted memory, so an empty
    // request asks for one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    note();
    const auto a = static_cast<std::size_t>(align);
    // For example, 100 bytes at alignment 64 give 163 / 64 * 64 = 128.
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);  // a multiple of the alignment
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void release(void* p) {
    // Deleting null is legal and frees nothing, so it is not counted.
    if (p == nullptr) return;
    note();
    std::free(p);
}
}  // namespace

namespace zrtest {
AllocationCounter::AllocationCounter() {
    // Zeroed before the flag is set; the other way round, an event from another thread in between
    // would be lost.
    events = 0;
    counting = true;
}
AllocationCounter::~AllocationCounter() { counting = false; }
long AllocationCounter::count() const { return events.load(); }
}  // namespace zrtest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
