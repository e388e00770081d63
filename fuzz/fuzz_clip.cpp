// Reads one animation clip.
#include "engine/anim_clip.h"
#include "engine/json_lines.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::scratch();
    std::string error;
    if (auto doc = eng::parseJsonWithLines(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        doc->source = "fuzz.json";
        auto clip = eng::clipFromJson(*doc, "fuzz");
        // Sample it: the keys read must give a usable curve.
        for (const auto& c : clip->curves) (void)c.evaluate(clip->length * 0.5f);
    }
    return 0;
}
