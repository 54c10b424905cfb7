// The global operator new and delete of the browser program, counting each call. The program
// is single-threaded (each worklet and the page have an instance of their own).
#include "tools/web/heap_count.h"

#include <cstdlib>
#include <new>

namespace {

// Counts allocations and frees together. Being initialized at compile time, it is ready for
// allocations made by static constructors.
uint64_t operations = 0;

// malloc(0) may return null, which orThrow would take for a failure, so at least one byte is asked
// for. The attempt counts even if it fails.
void* allocate(std::size_t size) {
    ++operations;
    return std::malloc(size > 0 ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    ++operations;
    // Rounds up to the next multiple: 20 bytes aligned to 16 become 35 / 16 * 16 = 32.
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

// Deleting null does no heap work and is not counted. free takes memory from malloc and
// aligned_alloc alike, so one function serves every delete below.
void release(void* p) {
    if (p == nullptr) return;
    ++operations;
    std::free(p);
}

// The throwing forms of new must not return null; the nothrow forms skip this and pass the null
// on.
void* orThrow(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// A running total without a reset: compare two readings. A new and its delete raise it by 2.
uint64_t web::heapOperations() { return operations; }

// These forms and the deletes below belong together: memory from malloc must end in free, and a
// form left out could escape the count.
void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
