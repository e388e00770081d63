// Reads one line of an input record.
#include "engine/input.h"
#include "fuzz_support.h"
#include "json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Called for its first-run effect, which silences the log; the folder itself is not used here.
    fuzzsupport::scratch();
    uint64_t frame = 0;
    std::vector<eng::InputEvent> events;
    eng::readInputFrame(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.input:1", frame, events);
    return 0;
}
