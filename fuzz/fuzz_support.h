#pragma once
// Shared by the fuzz targets: a scratch folder per process and a log that swallows lines (the
// readers still format every message, which is part of what is tested).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"

namespace fuzzsupport {

/// A folder of this process's own, removed at exit.
inline const std::filesystem::path& scratch() {
    struct Dir {
        std::filesystem::path path;
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir{[] {
        auto p = std::filesystem::temp_directory_path() / ("fivedays-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        eng::setLogSink([](eng::LogLevel, std::string_view) {});
        return p;
    }()};
    return dir.path;
}

inline void writeFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzsupport
