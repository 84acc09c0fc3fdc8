// PICTURE sizes: never negative, the same every time, and within 32 bits unless the overflow
// is reported. An ASCII text read as bytes gives what it gives in UTF-16: the size, the
// keywords found, the OCCURS count, the number and the level prefix.
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Step3Occurs.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"

#include <algorithm>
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

    for (const std::u16string& ascii : {entry, text}) {
        if (std::any_of(ascii.begin(), ascii.end(), [](char16_t ch) { return ch >= 0x80; })) {
            continue;
        }
        const std::string asBytes(ascii.begin(), ascii.end());
        const PicSizeResult wide = PicSizeDetailed(ascii);
        const PicSizeResult narrow = PicSizeDetailed(asBytes);
        ZEMBRO_FUZZ_CHECK(narrow.size == wide.size && narrow.picture == wide.picture &&
                          narrow.overflow == wide.overflow &&
                          narrow.unpairedParen == wide.unpairedParen &&
                          narrow.negativeRepeat == wide.negativeRepeat);
        static constexpr BlankWordList kWords(kPicSizeWords);
        ZEMBRO_FUZZ_CHECK(FindBlankWords(std::string_view(asBytes), kWords) ==
                          FindBlankWords(ascii, kWords));
        const double wideNumber = LeadingNumber(ascii);
        const double narrowNumber = LeadingNumber(std::string_view(asBytes));
        ZEMBRO_FUZZ_CHECK(wideNumber == narrowNumber ||
                          (wideNumber != wideNumber && narrowNumber != narrowNumber));
        const OccursClause wideOccurs = ReadOccurs(ascii, true);
        const OccursClause narrowOccurs = ReadOccurs(std::string_view(asBytes), true);
        ZEMBRO_FUZZ_CHECK(wideOccurs.written == narrowOccurs.written &&
                          wideOccurs.times == narrowOccurs.times);
        ZEMBRO_FUZZ_CHECK(IsLevelPrefix(ascii) == IsLevelPrefix(std::string_view(asBytes)));
    }
    // Code page 932 bytes order as their decoded text does for the level prefix.
    const std::string encoded = platform::EncodeCp932(text);
    ZEMBRO_FUZZ_CHECK(IsLevelPrefix(text) == IsLevelPrefix(std::string_view(encoded)));
    return 0;
}
