// The C library's allocation and lock functions, defined again in the program that runs the
// real-time check and exported to the libraries it loads (validate/interpose.dynlist), so that
// a module's calls come here first. Each notes itself to the watch (validate/realtime_watch.h)
// and forwards: allocations to glibc's own entry points (__libc_malloc & co., which need no
// lookup and so cannot recurse), locks to the next definition in load order. Linux and glibc
// only; the allocation functions are left out of sanitizer builds, whose runtime owns them.
#include <cstddef>  // first: it says whether the C library is glibc

#if defined(__linux__) && defined(__GLIBC__)

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "validate/realtime_watch.h"

using validate::rtwatch::Kind;
using validate::rtwatch::Scope;

#if !defined(ZR_SANITIZER_ALLOCATOR)

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t bytes) {
    Scope s(Kind::Allocation, "malloc", bytes);
    return __libc_malloc(bytes);
}

void free(void* p) {
    if (p == nullptr) return;  // does nothing, so it is no fault
    Scope s(Kind::Free, "free", 0);
    __libc_free(p);
}

void* calloc(size_t n, size_t size) {
    Scope s(Kind::Allocation, "calloc", n * size);
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t bytes) {
    Scope s(Kind::Allocation, "realloc", bytes);
    return __libc_realloc(p, bytes);
}

void* memalign(size_t alignment, size_t bytes) {
    Scope s(Kind::Allocation, "memalign", bytes);
    return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(size_t alignment, size_t bytes) {
    Scope s(Kind::Allocation, "aligned_alloc", bytes);
    return __libc_memalign(alignment, bytes);
}

int posix_memalign(void** out, size_t alignment, size_t bytes) {
    Scope s(Kind::Allocation, "posix_memalign", bytes);
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, bytes);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t bytes) {
    Scope s(Kind::Allocation, "valloc", bytes);
    return __libc_valloc(bytes);
}

void* pvalloc(size_t bytes) {
    Scope s(Kind::Allocation, "pvalloc", bytes);
    return __libc_pvalloc(bytes);
}
}

// The replaceable global operators, so that a fault names new or delete rather than the
// malloc underneath. They behave as the standard asks (the new-handler loop, bad_alloc).
namespace {

void* allocate(size_t bytes, size_t alignment, const char* what) {
    Scope s(Kind::Allocation, what, bytes);
    if (bytes == 0) bytes = 1;
    for (;;) {
        void* p = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, bytes) : __libc_malloc(bytes);
        if (p != nullptr) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateNoThrow(size_t bytes, size_t alignment, const char* what) noexcept {
    try {
        return allocate(bytes, alignment, what);
    } catch (...) {
        return nullptr;
    }
}

void release(void* p, const char* what) noexcept {
    if (p == nullptr) return;
    Scope s(Kind::Free, what, 0);
    __libc_free(p);
}

constexpr size_t kPlain = 0;

}  // namespace

void* operator new(size_t n) { return allocate(n, kPlain, "operator new"); }
void* operator new[](size_t n) { return allocate(n, kPlain, "operator new[]"); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow(n, kPlain, "operator new"); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow(n, kPlain, "operator new[]"); }
void* operator new(size_t n, std::align_val_t a) { return allocate(n, static_cast<size_t>(a), "operator new"); }
void* operator new[](size_t n, std::align_val_t a) { return allocate(n, static_cast<size_t>(a), "operator new[]"); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateNoThrow(n, static_cast<size_t>(a), "operator new");
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateNoThrow(n, static_cast<size_t>(a), "operator new[]");
}
void operator delete(void* p) noexcept { release(p, "operator delete"); }
void operator delete[](void* p) noexcept { release(p, "operator delete[]"); }
void operator delete(void* p, size_t) noexcept { release(p, "operator delete"); }
void operator delete[](void* p, size_t) noexcept { release(p, "operator delete[]"); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p, "operator delete"); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p, "operator delete[]"); }
void operator delete(void* p, std::align_val_t) noexcept { release(p, "operator delete"); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p, "operator delete[]"); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p, "operator delete"); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p, "operator delete[]"); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p, "operator delete"); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p, "operator delete[]"); }

#endif  // !ZR_SANITIZER_ALLOCATOR

// Locks, waits and the guard of a function-local static's first initialisation: noted, then
// forwarded to the next definition (the C library's, or a sanitizer's interceptor).
namespace {

template <class Fn>
Fn nextDefinition(std::atomic<Fn>& cache, const char* name) {
    Fn f = cache.load(std::memory_order_relaxed);
    if (f == nullptr) {
        f = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_relaxed);
    }
    return f;
}

}  // namespace

#define ZR_FORWARD_LOCK(name, Params, Args)                                   \
    extern "C" int name Params {                                              \
        Scope watched(Kind::Lock, #name, 0);                                  \
        static std::atomic<int(*) Params> next{nullptr};                      \
        return nextDefinition(next, #name) Args;                              \
    }

ZR_FORWARD_LOCK(pthread_mutex_lock, (pthread_mutex_t * m), (m))
ZR_FORWARD_LOCK(pthread_mutex_trylock, (pthread_mutex_t * m), (m))
ZR_FORWARD_LOCK(pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
ZR_FORWARD_LOCK(pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_spin_lock, (pthread_spinlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_spin_trylock, (pthread_spinlock_t * l), (l))
ZR_FORWARD_LOCK(pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
ZR_FORWARD_LOCK(pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
ZR_FORWARD_LOCK(sem_wait, (sem_t * s), (s))
ZR_FORWARD_LOCK(sem_trywait, (sem_t * s), (s))
ZR_FORWARD_LOCK(sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
ZR_FORWARD_LOCK(__cxa_guard_acquire, (int64_t * guard), (guard))

#endif  // __linux__ && __GLIBC__
