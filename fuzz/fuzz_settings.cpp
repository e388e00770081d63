// Opens one settings file, reads every key it kept and saves it again.
#include "engine/settings_store.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzzsupport::scratch() / "settings";
    std::filesystem::remove_all(dir);
    const auto file = dir / "settings.json";
    fuzzsupport::writeFile(file, data, size);
    {
        eng::SettingsStore store;
        store.open(file);
        (void)store.getInt("DiffData");
        (void)store.getString("beforeTime");
        store.setInt("slideData", 150);
        store.flush();
    }
    return 0;
}
