/*
 * Sends log lines to one process-wide destination: the installed sink if there is one, otherwise
 * stderr, with a prefix for warnings and errors.
 */
#include "engine/log.h"

#include <cstdio>

namespace eng {

namespace {
// The log's destination is process-wide configuration, not world state.
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}
bool& quietSlot() {
    static bool quiet = false;
    return quiet;
}
}  // namespace

LogSink setLogSink(LogSink sink) {
    LogSink old = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return old;
}

void setLogQuiet(bool quiet) { quietSlot() = quiet; }

void writeLog(LogLevel level, std::string_view line) {
    // Quiet drops Info lines on the stderr path alone; a sink still receives them with their
    // level.
    if (level == LogLevel::Info && quietSlot() && !sinkSlot()) return;
    if (sinkSlot()) {
        sinkSlot()(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace eng
