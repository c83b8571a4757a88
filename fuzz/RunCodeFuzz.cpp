// A challenge code or a run's binary form of any bytes: both are refused with a reason or read
// into a record, and a record read writes back to exactly what it was read from.
#include "fuzz/FuzzSupport.hpp"

#include "core/RunRecord.hpp"

#include <algorithm>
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
    // The bytes as a form, and as a form's body sealed with its checksum, so that what lies
    // behind the checksum is searched too.
    std::vector<std::uint8_t> sealed(data, data + size);
    const std::uint32_t sum = RunRecord::crc32(sealed);
    for (int i = 0; i < 4; ++i) sealed.push_back(std::uint8_t(sum >> (8 * i)));
    for (const std::span<const std::uint8_t> form : {std::span<const std::uint8_t>(data, size), std::span<const std::uint8_t>(sealed)}) {
        RunRecord fromBytes;
        fromBytes.level = -7;
        why.clear();
        if (RunRecord::decode(form, fromBytes, why)) {
            const std::vector<std::uint8_t> again = fromBytes.encode();
            if (!std::equal(again.begin(), again.end(), form.begin(), form.end())) __builtin_trap();
        } else if (why.empty() || fromBytes.level != -7) {
            __builtin_trap();
        }
    }
    return 0;
}
