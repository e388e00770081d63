// Reads one animator controller.
#include "engine/animator.h"
#include "engine/json_lines.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::scratch();
    std::string error;
    // Text that does not parse ends the run quietly, with the error unused; only a parsed document
    // reaches controllerFromJson(), whose result is dropped.
    if (auto doc = eng::parseJsonWithLines(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        doc->source = "fuzz.json";
        eng::controllerFromJson(*doc);
    }
    return 0;
}
