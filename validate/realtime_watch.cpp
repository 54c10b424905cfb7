#include "validate/realtime_watch.h"

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#endif

#if defined(__linux__)
// Static TLS: safe to touch from inside malloc and from a signal handler.
#define ZR_TLS __attribute__((tls_model("initial-exec")))
#else
#define ZR_TLS
#endif

#if defined(ZR_SANITIZER_ALLOCATOR)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));
#endif

namespace validate::rtwatch {

namespace {

constexpr size_t kRoom = kKept;

thread_local bool watching ZR_TLS = false;  // module code runs on this thread
thread_local int depth ZR_TLS = 0;          // interposed calls in progress on this thread
thread_local size_t count ZR_TLS = 0;
thread_local Noted kept[kRoom] ZR_TLS;

void noteRaw(Kind kind, const char* what, uint64_t detail) noexcept {
    if (count < kRoom) kept[count] = Noted{kind, what, detail};
    ++count;
}

#if defined(__linux__) && defined(__x86_64__)

#ifndef PR_SET_SYSCALL_USER_DISPATCH
#define PR_SET_SYSCALL_USER_DISPATCH 59
#endif
#ifndef PR_SYS_DISPATCH_ON
#define PR_SYS_DISPATCH_OFF 0
#define PR_SYS_DISPATCH_ON 1
#endif
#ifndef SYSCALL_DISPATCH_FILTER_ALLOW
#define SYSCALL_DISPATCH_FILTER_ALLOW 0
#define SYSCALL_DISPATCH_FILTER_BLOCK 1
#endif
#ifndef SYS_USER_DISPATCH
#define SYS_USER_DISPATCH 2
#endif

// The kernel reads this byte at every system call of the thread that armed the dispatch:
// BLOCK sends SIGSYS instead of running the call.
thread_local volatile char selector ZR_TLS = SYSCALL_DISPATCH_FILTER_ALLOW;
thread_local bool dispatching ZR_TLS = false;
struct sigaction previousAction;

void block() noexcept {
    if (dispatching) selector = SYSCALL_DISPATCH_FILTER_BLOCK;
}
void allow() noexcept { selector = SYSCALL_DISPATCH_FILTER_ALLOW; }

// A system call of the module: noted, then run after all. The kernel has rolled it back
// (RAX holds its number again, RIP points past the two-byte instruction): with the selector
// at ALLOW it runs for real once the handler returns, and so does the handler's own return.
// Until the module calls an interposed function or the host again, its later system calls in
// this call go unseen: the first one already fails the check.
void onSystemCall(int signal, siginfo_t* info, void* context) {
    allow();
    if (info->si_code != SYS_USER_DISPATCH) {
        // Not ours (a seccomp trap, a SIGSYS sent by someone): the default action.
        sigaction(SIGSYS, &previousAction, nullptr);
        raise(signal);
        return;
    }
    noteRaw(Kind::SystemCall, "system call", static_cast<uint64_t>(info->si_syscall));
    auto* uc = static_cast<ucontext_t*>(context);
    uc->uc_mcontext.gregs[REG_RIP] -= 2;
}

bool startDispatch(std::string& why) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &onSystemCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, &previousAction) != 0) {
        why = "system calls not watched (no SIGSYS handler)";
        return false;
    }
    allow();
    // No region of always-allowed code (offset and length 0): the selector alone decides.
    if (prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0, 0, &selector) != 0) {
        why = std::string("system calls not watched (the kernel refuses syscall user dispatch: ") +
              std::strerror(errno) + ")";
        sigaction(SIGSYS, &previousAction, nullptr);
        return false;
    }
    dispatching = true;
    return true;
}

void stopDispatch() {
    if (!dispatching) return;
    allow();
    prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_OFF, 0, 0, 0);
    dispatching = false;
    sigaction(SIGSYS, &previousAction, nullptr);
}

#else

void block() noexcept {}
void allow() noexcept {}
#if defined(__linux__)
bool startDispatch(std::string& why) {
    why = "system calls not watched (only on x86-64 Linux)";
    return false;
}
#endif
void stopDispatch() {}

#endif

#if defined(ZR_SANITIZER_ALLOCATOR)
void onSanitizerMalloc(const volatile void*, size_t bytes) {
    if (watching && depth == 0) noteRaw(Kind::Allocation, "an allocation (seen by the sanitizer)", bytes);
}
void onSanitizerFree(const volatile void* p) {
    if (watching && depth == 0 && p != nullptr) noteRaw(Kind::Free, "a free (seen by the sanitizer)", 0);
}
#endif

#if defined(__linux__) && defined(__x86_64__)
// The names of the system calls a module might plausibly make (x86-64 numbers).
const char* systemCallName(uint64_t n) {
    struct Entry {
        uint64_t number;
        const char* name;
    };
    static const Entry names[] = {
        {0, "read"},        {1, "write"},          {2, "open"},         {3, "close"},
        {5, "fstat"},       {7, "poll"},           {8, "lseek"},        {9, "mmap"},
        {10, "mprotect"},   {11, "munmap"},        {12, "brk"},         {13, "rt_sigaction"},
        {14, "rt_sigprocmask"}, {16, "ioctl"},     {20, "writev"},      {24, "sched_yield"},
        {25, "mremap"},     {28, "madvise"},       {35, "nanosleep"},   {39, "getpid"},
        {56, "clone"},      {57, "fork"},          {60, "exit"},        {62, "kill"},
        {96, "gettimeofday"}, {110, "getppid"},    {186, "gettid"},     {201, "time"},
        {202, "futex"},     {228, "clock_gettime"}, {230, "clock_nanosleep"}, {231, "exit_group"},
        {257, "openat"},    {318, "getrandom"},
    };
    for (const Entry& e : names)
        if (e.number == n) return e.name;
    return nullptr;
}
#endif

}  // namespace

Scope::Scope(Kind kind, const char* what, uint64_t detail) noexcept {
    if (depth++ == 0 && watching) {
        noteRaw(kind, what, detail);
        allow();  // what the call does inside is its own
    }
}

Scope::~Scope() {
    if (--depth == 0 && watching) block();
}

void begin() noexcept {
    watching = true;
    if (depth == 0) block();
}

void end() noexcept {
    watching = false;
    allow();
}

size_t noteCount() noexcept { return count; }
const Noted* notes() noexcept { return kept; }
void clear() noexcept { count = 0; }

Coverage arm() {
    Coverage c;
#if defined(__linux__)
    std::string why;
    const bool calls = startDispatch(why);
#if defined(ZR_SANITIZER_ALLOCATOR)
    // The runtime keeps a handful of hook slots for the process's life: install once.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                               __sanitizer_install_malloc_and_free_hooks(&onSanitizerMalloc, &onSanitizerFree) != 0;
    (void)hooked;
#endif
    // Probe through the symbols a loaded module binds to, so that a program without the
    // interposed functions (or not exporting them) reports them unwatched.
    using Malloc = void* (*)(size_t);
    using Free = void (*)(void*);
    using Lock = int (*)(pthread_mutex_t*);
    auto probeMalloc = reinterpret_cast<Malloc>(dlsym(RTLD_DEFAULT, "malloc"));
    auto probeFree = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "free"));
    auto probeLock = reinterpret_cast<Lock>(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"));
    auto probeUnlock = reinterpret_cast<Lock>(dlsym(RTLD_DEFAULT, "pthread_mutex_unlock"));
    static pthread_mutex_t probeMutex = PTHREAD_MUTEX_INITIALIZER;
    clear();
    begin();
    void* volatile p = probeMalloc(24);
    probeFree(p);
    probeLock(&probeMutex);
    probeUnlock(&probeMutex);
    if (calls) syscall(SYS_getppid);
    end();
    bool allocated = false, freed = false;
    for (size_t k = 0; k < noteCount() && k < kRoom; ++k) {
        allocated = allocated || kept[k].kind == Kind::Allocation;
        freed = freed || kept[k].kind == Kind::Free;
        c.locks = c.locks || kept[k].kind == Kind::Lock;
        c.systemCalls = c.systemCalls || kept[k].kind == Kind::SystemCall;
    }
    c.allocations = allocated && freed;
    clear();
    auto add = [&c](const std::string& text) { c.unwatched += (c.unwatched.empty() ? "" : "; ") + text; };
    if (!c.allocations) add("allocations not watched (this program does not interpose them)");
    if (!c.locks) add("locks not watched (this program does not interpose them)");
    if (!c.systemCalls) add(why.empty() ? "system calls not watched" : why);
#else
    c.unwatched = "not watched on this platform (each DLL links its own C runtime)";
#endif
    return c;
}

void disarm() {
    end();
    stopDispatch();
    clear();
}

std::string describe(const Noted& n) {
    std::string text = n.what;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
    if (n.kind == Kind::Allocation && n.detail != 0) {
        text += " (";
        text += std::to_string(n.detail);
        text += " bytes)";
    }
    if (n.kind == Kind::SystemCall) {
        text += ' ';
        text += std::to_string(n.detail);
#if defined(__linux__) && defined(__x86_64__)
        if (const char* name = systemCallName(n.detail)) text += std::string(" (") + name + ")";
#endif
    }
    return text;
}

}  // namespace validate::rtwatch
