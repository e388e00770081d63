#pragma once
/// Developer log: one line per call, to stderr unless a sink is set (tests capture lines).
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Replaces where log lines go; an empty sink restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);
/// Lines at Info level are dropped when quiet (benchmarks).
void setLogQuiet(bool quiet);
void writeLog(LogLevel level, std::string_view line);

template <class... A>
std::string concat(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    return s.str();
}

template <class... A>
void logInfo(const A&... parts) {
    writeLog(LogLevel::Info, concat(parts...));
}
template <class... A>
void logWarn(const A&... parts) {
    writeLog(LogLevel::Warning, concat(parts...));
}
template <class... A>
void logError(const A&... parts) {
    writeLog(LogLevel::Error, concat(parts...));
}

}  // namespace eng
