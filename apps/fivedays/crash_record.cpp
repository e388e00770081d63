#include "fivedays/crash_record.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/input.h"

// A sanitizer build (gcc says so with a macro, clang with __has_feature) can call us back when a
// report ends the process.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIVEDAYS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FIVEDAYS_ASAN)
#include <sanitizer/common_interface_defs.h>
#define FIVEDAYS_HAVE_DEATH_CALLBACK 1
#endif

namespace crash {

namespace {

constexpr size_t kMaxRecordBytes = size_t{256} << 20;
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

// Prepared when armed; the handler only reads them.
const eng::Input* g_input = nullptr;
std::string g_header;    // first line, with its newline
std::string g_paths[3];  // where to try to write, in order
std::string g_replay;    // "fivedays: to replay: <command> --input "
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
volatile sig_atomic_t g_written = 0;

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}
void writeText(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }
void writeNumber(int fd, unsigned long long v) {
    char buf[24];
    int i = sizeof buf;
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && i > 0);
    writeAll(fd, buf + i, sizeof buf - static_cast<size_t>(i));
}

/// Writes the crash file once (a sanitizer report that then aborts comes here twice).
void writeCrashFile(const char* why, int sig) {
    if (g_written || !g_input) return;
    g_written = 1;
    int fd = -1;
    const std::string* path = nullptr;
    for (const std::string& p : g_paths) {
        if (p.empty()) continue;
        fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            path = &p;
            break;
        }
    }
    if (fd < 0) {
        writeText(2, "fivedays: crashed, and no crash file could be written\n");
        return;
    }
    writeAll(fd, g_header.data(), g_header.size());
    const std::string& record = g_input->memoryRecord();
    writeAll(fd, record.data(), record.size());
    const unsigned long long frame = g_input->frameNumber();
    writeText(fd, "{\"crashed\":{\"at_frame\":");
    writeNumber(fd, frame);
    writeText(fd, ",\"signal\":");
    writeNumber(fd, static_cast<unsigned long long>(sig));
    writeText(fd, ",\"why\":\"");
    writeText(fd, why);
    writeText(fd,
              g_input->memoryRecordComplete() ? "\",\"record\":\"complete\"}}\n" : "\",\"record\":\"cut short\"}}\n");
    ::close(fd);

    writeText(2, "fivedays: ");
    writeText(2, why);
    writeText(2, " after input frame ");
    writeNumber(2, frame);
    writeText(2, "; wrote ");
    writeText(2, path->c_str());
    writeText(2, "\n");
    writeAll(2, g_replay.data(), g_replay.size());
    writeText(2, path->c_str());
    writeText(2, " --frames ");
    writeNumber(2, frame + 1);
    writeText(2, "\n");
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void*) {
    writeCrashFile(sig == SIGSEGV   ? "crashed (SIGSEGV)"
                   : sig == SIGABRT ? "aborted (SIGABRT)"
                   : sig == SIGFPE  ? "crashed (SIGFPE)"
                   : sig == SIGBUS  ? "crashed (SIGBUS)"
                                    : "crashed (SIGILL)",
                   sig);
    // Hand the signal to whoever had it before (a sanitizer's report, or the default action).
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        if (kSignals[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
    // A fault the kernel raised repeats when the handler returns; a sent signal is sent again.
    if (info && info->si_code > 0 && sig != SIGABRT) return;
    ::raise(sig);
}

#ifdef FIVEDAYS_HAVE_DEATH_CALLBACK
extern "C" void onSanitizerDeath() { writeCrashFile("stopped by a sanitizer report", 0); }
#endif

}  // namespace

void arm(eng::Input& input, const std::string& header, const std::string& replayCommand) {
    input.keepRecordInMemory(kMaxRecordBytes);
    g_input = &input;
    g_header = header + "\n";
    const std::string name = "fivedays-crash-" + std::to_string(static_cast<long>(::getpid())) + ".input";
    const char* tmp = std::getenv("TMPDIR");
    g_paths[0] = tmp && *tmp ? std::string(tmp) + "/" + name : std::string();
    g_paths[1] = name;
    g_paths[2] = "/tmp/" + name;
    if (char cwd[4096]; ::getcwd(cwd, sizeof cwd)) g_paths[1] = std::string(cwd) + "/" + name;
    g_replay = "fivedays: to replay: " + replayCommand + " --input ";
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = onFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    }
#ifdef FIVEDAYS_HAVE_DEATH_CALLBACK
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

void crashIfAsked(const eng::Input& input) {
    static const char* asked = std::getenv("FIVEDAYS_CRASH_AT_FRAME");
    if (!asked || !*asked) return;
    char* end = nullptr;
    const unsigned long long at = std::strtoull(asked, &end, 10);
    if (input.frameNumber() != at) return;
    if (std::strcmp(end, ":abort") == 0) std::abort();
    if (std::strcmp(end, ":use-after-free") == 0) {
        // What a sanitizer build reports (others may not notice).
        auto* p = new int[4];
        int* volatile dangling = p;  // read back after the delete: the compiler cannot see it dangle
        delete[] p;
        dangling[1] = 1;
        ::raise(SIGSEGV);  // not caught: crash all the same
    }
    ::raise(SIGSEGV);
}

}  // namespace crash
