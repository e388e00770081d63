// scenecheck PATH...: loads every scene and prefab under the paths without running them and
// prints one "file:line: message" per problem. Exits 1 when there is any problem.
// scenecheck --write-exceptions CONTENT...: rewrites each content folder's exceptions file to
// list its current wiring findings (reasons kept, stale entries dropped, new ones left blank).
// scenecheck --list-types [SOURCE_ROOT]: prints the component index (docs/components.md).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "scenecheck/checker.h"

int main(int argc, char** argv) {
    eng::setLogQuiet(true);
    if (argc >= 2 && std::strcmp(argv[1], "--list-types") == 0) {
        std::fputs(componentIndex(argc >= 3 ? argv[2] : ".").c_str(), stdout);
        return 0;
    }
    const bool write = argc >= 2 && std::strcmp(argv[1], "--write-exceptions") == 0;
    if (argc < (write ? 3 : 2)) {
        std::fprintf(stderr,
                     "usage: scenecheck PATH...\n"
                     "       scenecheck --write-exceptions CONTENT_FOLDER...\n"
                     "       scenecheck --list-types [SOURCE_ROOT]\n");
        return 2;
    }
    std::vector<std::string> paths(argv + (write ? 2 : 1), argv + argc);
    const CheckResult result = checkContent(paths);
    if (write) {
        for (const std::string& p : paths) {
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::path(p) / "project.json", ec)) {
                std::fprintf(stderr, "scenecheck: %s is not a content folder (no project.json)\n", p.c_str());
                return 2;
            }
            const std::filesystem::path file = std::filesystem::path(p) / kExceptionsFile;
            const std::string text = exceptionsFileFor(p, result.findings);  // reads the old file
            std::ofstream(file) << text;
            std::printf("scenecheck: wrote %s; give every entry with an empty reason a one-line reason\n",
                        file.string().c_str());
        }
        return 0;
    }
    for (const auto& p : result.problems) std::printf("%s\n", p.c_str());
    if (!result.problems.empty()) {
        std::fprintf(stderr, "scenecheck: %zu problem(s)\n", result.problems.size());
        return 1;
    }
    std::printf("scenecheck: no problems\n");
    return 0;
}
