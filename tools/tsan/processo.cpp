// Linked into every executable of the thread-checked build only.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

// Qt is not instrumented: what its own code does through the checker's
// interceptors (allocation, copies) is ordered by futex locks the checker
// does not see, so it is ignored there; the project's own accesses are all
// still checked.
extern "C" const char *__tsan_default_options()
{
    // The longest access history, so that the stack of an older write is
    // restored and can meet its suppression.
    return "ignore_noninstrumented_modules=1:history_size=7";
}

// Qt starts a child process with clone(CLONE_VM | CLONE_VFORK): the child runs
// in the parent's memory until it execs. ThreadSanitizer's clone interceptor
// then resets its own state as after a fork, in that shared memory, which
// corrupts the parent's: later reports appear on correctly locked data, even
// inside pthread_mutex_lock. A shared-memory clone is turned into a real fork
// here, as ThreadSanitizer itself does for vfork().
extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list va;
    va_start(va, arg);
    pid_t *parentTid = va_arg(va, pid_t *);
    void *tls = va_arg(va, void *);
    pid_t *childTid = va_arg(va, pid_t *);
    va_end(va);

    constexpr int condivisa = CLONE_VM | CLONE_VFORK;
    constexpr int ammessi = condivisa | CLONE_PIDFD | 0xff;   // low byte: exit signal
    if ((flags & condivisa) != condivisa || (flags & ~ammessi) != 0 || (flags & 0xff) != SIGCHLD) {
        using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
        static const auto successivo = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        return successivo(fn, stack, flags, arg, parentTid, tls, childTid);
    }

    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn(arg));
    if (pid < 0)
        return -1;
    if (flags & CLONE_PIDFD) {
        // The child stays a zombie until its parent waits for it, so the
        // descriptor always refers to it.
        const long fd = syscall(SYS_pidfd_open, pid, 0);
        if (fd < 0) {
            const int e = errno;
            kill(pid, SIGKILL);
            errno = e;
            return -1;
        }
        *reinterpret_cast<int *>(parentTid) = static_cast<int>(fd);
    }
    return pid;
}
