// scenecheck PATH...: loads every scene and prefab under the paths without running them and
// prints one "file:line: message" per problem. Exits 1 when there is any problem.
#include <cstdio>

#include "engine/log.h"
#include "scenecheck/checker.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scenecheck PATH...\n");
        return 2;
    }
    eng::setLogQuiet(true);
    std::vector<std::string> paths(argv + 1, argv + argc);
    const auto problems = checkContent(paths);
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "scenecheck: %zu problem(s)\n", problems.size());
        return 1;
    }
    std::printf("scenecheck: no problems\n");
    return 0;
}
