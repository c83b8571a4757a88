// The input-script reader on any text, then the script played into the input for a few frames.
#include "fuzz/FuzzSupport.hpp"

#include "engine/services/Input.hpp"
#include "engine/services/ScriptedInput.hpp"

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedInput script;
    std::string error;
    if (!script.parse(fuzz::text(data, size), "fuzz.txt", error)) return 0;
    (void)script.quitFrame();
    Input input;
    for (std::uint64_t frame : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(1000), std::uint64_t(INT64_MAX)}) script.poll(input, frame);
    return 0;
}
