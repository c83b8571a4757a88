// A challenge code or a run's binary form of any bytes: both are refused with a reason or read
// into a record, and a record read writes back to exactly what it was read from.
#include "fuzz/FuzzSupport.hpp"

#include "core/RunRecord.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string code = fuzz::text(data, size);
    RunRecord run;
    run.level = -7;  // no record decodes to this: it tells an untouched `out`
    std::string why;
    if (RunRecord::fromCode(code, run, why)) {
        if (run.toCode() != code) __builtin_trap();
    } else if (why.empty() || run.level != -7) {
        __builtin_trap();
    }
    RunRecord fromBytes;
    fromBytes.level = -7;
    why.clear();
    if (RunRecord::decode(std::span<const std::uint8_t>(data, size), fromBytes, why)) {
        const std::vector<std::uint8_t> again = fromBytes.encode();
        if (!std::equal(again.begin(), again.end(), data, data + size) || again.size() != size) __builtin_trap();
    } else if (why.empty() || fromBytes.level != -7) {
        __builtin_trap();
    }
    return 0;
}
