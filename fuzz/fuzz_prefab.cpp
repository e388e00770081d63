// Loads one prefab by name from a content folder of its own, so an instance of "Fuzzed" inside
// it is a prefab inside itself; other names read the prefabs of content/.
#include "engine/engine.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        const auto r = fuzzsupport::scratch() / "content";
        std::filesystem::create_directories(r / "prefabs");
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(FIVEDAYS_CONTENT_DIR) / "prefabs", ec))
            std::filesystem::create_symlink(e.path(), r / "prefabs" / e.path().filename(), ec);
        return r;
    }();
    fuzzsupport::writeFile(root / "prefabs" / "Fuzzed.json", data, size);
    eng::EngineConfig cfg;
    cfg.contentRoot = root.string();
    eng::Engine engine(cfg);
    engine.prefab("Fuzzed");
    return 0;
}
