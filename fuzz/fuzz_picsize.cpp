// PICTURE sizes: never negative, the same every time, and within 32 bits unless the overflow
// is reported.
#include "engine/PicSize.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace zembro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Entries reach PicSize as Step 3 passes them: containing " PIC " and ending with a blank.
    std::u16string entry = u"05 A PIC ";
    entry += platform::DecodeCp932(bytes);
    entry += u' ';
    for (const std::u16string& text : {entry, platform::DecodeCp932(bytes)}) {
        const PicSizeResult detailed = PicSizeDetailed(text);
        const PicSizeResult again = PicSizeDetailed(text);
        const std::int32_t size = PicSize(text);
        ZEMBRO_FUZZ_CHECK(detailed.size >= 0);
        ZEMBRO_FUZZ_CHECK(size >= 0);
        ZEMBRO_FUZZ_CHECK(size == PicSize(text));
        ZEMBRO_FUZZ_CHECK(again.size == detailed.size && again.picture == detailed.picture &&
                          again.overflow == detailed.overflow &&
                          again.unpairedParen == detailed.unpairedParen);
        if (!detailed.overflow) {
            ZEMBRO_FUZZ_CHECK(detailed.size <= std::numeric_limits<std::int32_t>::max());
            ZEMBRO_FUZZ_CHECK(size == detailed.size);
        }
        // The picture string is one blank-free token of the entry.
        ZEMBRO_FUZZ_CHECK(detailed.picture.find(u' ') == std::u16string::npos);
        ZEMBRO_FUZZ_CHECK(text.find(detailed.picture) != std::u16string::npos);
    }

    // LeadingNumber and its rounding: finite texts give finite numbers, rounding stays near.
    const std::u16string text = platform::DecodeCp932(bytes);
    const double number = LeadingNumber(text);
    ZEMBRO_FUZZ_CHECK(number == LeadingNumber(text));
    const std::int64_t rounded = RoundHalfEven(number);
    if (number > -1e15 && number < 1e15) {
        const double difference = static_cast<double>(rounded) - number;
        ZEMBRO_FUZZ_CHECK(difference <= 0.5 && difference >= -0.5);
    }
    (void)IsLevelPrefix(text);
    return 0;
}
