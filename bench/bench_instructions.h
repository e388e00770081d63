#pragma once
// Instructions per frame beside time. On a shared, loaded machine wall time wanders from run to
// run; the instructions a frame retires do not. They are read from the CPU's counter
// (perf_event_open) where the kernel offers one. Where it does not (many virtual machines),
// `scripts/bench-instructions <benchmark> <filter>` runs the benchmark under callgrind: the
// counter switches callgrind's collection on exactly around the measured frames and, at exit,
// names how many frames it measured, and the script divides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include <valgrind/callgrind.h>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#endif

namespace benchinstr {

/// Frames measured in this process, over every run of every benchmark (for the callgrind script).
inline uint64_t& framesMeasured() {
    static uint64_t n = 0;
    static const struct AtExit {
        ~AtExit() {
            if (RUNNING_ON_VALGRIND)
                std::fprintf(stderr, "bench-instructions: frames measured %llu\n", static_cast<unsigned long long>(n));
        }
    } atExit;
    (void)atExit;
    return n;
}

/// Counts the instructions of the frames between start() and stop(), only in user space.
class Counter {
public:
    Counter() {
#if defined(__linux__)
        perf_event_attr a;
        std::memset(&a, 0, sizeof a);
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof a;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
#endif
    }
    ~Counter() {
        stop();
#if defined(__linux__)
        if (m_fd >= 0) close(m_fd);
#endif
    }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    void start() {
        if (m_on) return;
        m_on = true;
#if defined(__linux__)
        if (m_fd >= 0) ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
#endif
        CALLGRIND_TOGGLE_COLLECT;
    }
    void stop() {
        if (!m_on) return;
        CALLGRIND_TOGGLE_COLLECT;
        m_on = false;
#if defined(__linux__)
        if (m_fd >= 0) ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
#endif
    }

    /// Puts `instr_per_frame` beside the time: the counter's figure, or -1 where there is none
    /// (then scripts/bench-instructions gives it).
    void report(benchmark::State& state, uint64_t frames) {
        stop();
        framesMeasured() += frames;
        double perFrame = -1;
#if defined(__linux__)
        uint64_t count = 0;
        if (m_fd >= 0 && frames > 0 && read(m_fd, &count, sizeof count) == sizeof count)
            perFrame = static_cast<double>(count) / static_cast<double>(frames);
#endif
        state.counters["instr_per_frame"] = perFrame;
    }

private:
    int m_fd = -1;
    bool m_on = false;
};

}  // namespace benchinstr
