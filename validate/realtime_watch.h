// Watches what a module's own code asks of the C library and the kernel while it runs on
// this thread: allocations and frees, mutex locks, system calls. The check brackets each
// process call and status delivery with begin / end (host::CallObserver); in between, every
// such call is noted without allocating.
//
// How each kind is seen, on Linux:
// - allocations, frees and locks: by the interposed functions of validate/interpose.cpp,
//   linked into the program that runs the check and exported to the modules it loads (they
//   forward to the C library); in a sanitizer build the sanitizer's runtime owns the
//   allocator, and its allocation hooks note allocations and frees instead;
// - system calls: by the kernel's syscall user dispatch, which sends a signal for each system
//   call made while the watch blocks them; the handler notes it and lets it run.
// Elsewhere (Windows: each DLL links its own C runtime) nothing is watched, and arm() says so.
#ifndef VALIDATE_REALTIME_WATCH_H
#define VALIDATE_REALTIME_WATCH_H

// ZR_SANITIZER_ALLOCATOR: a sanitizer's runtime owns malloc, so the interposed allocation
// functions are left out of such builds and the runtime's hooks note allocations instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZR_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZR_SANITIZER_ALLOCATOR 1
#endif
#endif

#include <cstddef>
#include <cstdint>
#include <string>

namespace validate::rtwatch {

enum class Kind : uint8_t { Allocation, Free, Lock, SystemCall };

struct Noted {
    Kind kind;
    const char* what;  // a static name: "malloc", "operator new", "pthread_mutex_lock", ...
    uint64_t detail;   // bytes of an allocation, the number of a system call, else 0
};

// --- the interposed functions' side ---

// Wraps one interposed call while it forwards to the C library. The outermost watched call is
// noted; whatever it does inside (the malloc of an operator new, the futex of a contended
// lock, the mmap of a large allocation) belongs to it and is not noted again.
class Scope {
public:
    Scope(Kind kind, const char* what, uint64_t detail) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// --- the check's side ---

// What the watch can see in this program on this machine.
struct Coverage {
    bool allocations = false;  // allocations and frees
    bool locks = false;
    bool systemCalls = false;
    std::string unwatched;     // why a kind is not watched ("" when all are)
};

// Sets the watch up on this thread and probes each kind once. disarm() undoes it.
Coverage arm();
void disarm();

// Module code runs on this thread from begin to end; host work inside it is bracketed by
// end / begin as well.
void begin() noexcept;
void end() noexcept;

// What was noted since the last clear: up to kKept entries in order, and the total count.
// Room enough for any one call of a sound module, so that a fault is never lost among calls
// an exception allows.
inline constexpr size_t kKept = 32;
size_t noteCount() noexcept;
const Noted* notes() noexcept;
void clear() noexcept;

// "malloc (64 bytes)", "system call 39 (getpid)", ...
std::string describe(const Noted& n);

}  // namespace validate::rtwatch

#endif
