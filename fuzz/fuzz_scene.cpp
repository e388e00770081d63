// Builds one scene file, as the scene checker does, against the game's own components and the
// prefabs of content/.
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzzsupport::scratch() / "scene.json";
    fuzzsupport::writeFile(file, data, size);
    eng::EngineConfig cfg;
    cfg.contentRoot = FIVEDAYS_CONTENT_DIR;
    eng::Engine engine(cfg);
    eng::buildSceneFile(engine, file.string(), true);
    return 0;
}
