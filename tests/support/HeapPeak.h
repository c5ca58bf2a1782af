#pragma once

// The most heap a piece of work takes, measured in a child process so that
// the test's own allocations and a failed bound leave the test program alone.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMI_HEAP_PEAK_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LUMI_HEAP_PEAK_SANITIZER 1
#endif
#if defined(LUMI_HEAP_PEAK_SANITIZER)
// The sanitizer allocator's interface (its header is not shipped with GCC).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace lumi::test {

namespace heap_peak_detail {

inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};
inline int64_t limit = 0;  // bytes; 0: none

#if defined(LUMI_HEAP_PEAK_SANITIZER)
inline void onMalloc(const volatile void*, size_t size) {
    const int64_t now = live += static_cast<int64_t>(size);
    int64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    if (limit > 0 && now > limit) ::_exit(3);
}
inline void onFree(const volatile void* p) {
    live -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}
#endif

}  // namespace heap_peak_detail

// Runs `work` in a child process and gives the most bytes it had allocated
// at once above what was allocated when it began (with the address sanitizer:
// the allocator's own count; otherwise the growth of the resident size).
// nullopt when the child could not run, `work` returned false or, with a
// `timeLimitSeconds` above 0, did not end within that time, or, with a
// `memoryLimitBytes` above 0, took more (the child is stopped then).
inline std::optional<int64_t> heapPeakInChild(const std::function<bool()>& work,
                                              unsigned timeLimitSeconds = 0,
                                              int64_t memoryLimitBytes = 0) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (timeLimitSeconds > 0) ::alarm(timeLimitSeconds);
        using namespace heap_peak_detail;
#if defined(LUMI_HEAP_PEAK_SANITIZER)
        limit = memoryLimitBytes;
        __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        const bool ok = work();
        int64_t result = peak.load();
#else
        if (memoryLimitBytes > 0) {
            // Above the address space the child has now.
            long pages = 0;
            if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::getpagesize()) +
                               static_cast<rlim_t>(memoryLimitBytes);
            const struct rlimit r { cap, cap };
            ::setrlimit(RLIMIT_AS, &r);
        }
        struct rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const bool ok = work();
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        int64_t result = (after.ru_maxrss - before.ru_maxrss) * 1024;
#endif
        if (!ok) result = -1;
        const bool sent = ::write(pipeFds[1], &result, sizeof result) == sizeof result;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    int64_t result = -1;
    const bool got = ::read(pipeFds[0], &result, sizeof result) == sizeof result;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || result < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return result;
}

}  // namespace lumi::test
