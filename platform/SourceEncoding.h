// The encoding of a source file: code page 932 as the program has always read, or UTF-8 as
// many editors write today. One decode serves the window's file load and zembro-count.
//
// The automatic choice: a UTF-8 byte order mark, or bytes that are well-formed UTF-8 and hold
// at least one multi-byte sequence, are UTF-8; anything else is code page 932. Plain ASCII reads
// the same either way, so it stays code page 932.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembro::platform {

// What the setting asks for.
enum class EncodingChoice { Auto, Cp932, Utf8 };

// What a decode used.
enum class TextEncoding { Cp932, Utf8 };

// The words of the setting and of --encoding: "auto", "cp932", "utf-8".
std::string_view EncodingChoiceWord(EncodingChoice choice);
// One of the three words in any letter case, blanks around it allowed; nothing otherwise.
std::optional<EncodingChoice> ReadEncodingChoice(std::string_view word);

// The name of an encoding for people: "UTF-8", "Shift_JIS".
std::u16string_view TextEncodingName(TextEncoding encoding);

// The caption that goes before that name wherever the program shows which encoding it used.
inline constexpr std::u16string_view kFileEncodingCaption = u"ﾌｧｲﾙの文字ｺｰﾄﾞ";

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Watches bytes as they come, in pieces of any size (a multi-byte sequence may be cut between
// two pieces), and tells the automatic choice for all of them.
class EncodingDetector {
public:
    void Feed(std::string_view bytes);
    // The automatic choice for everything fed so far, taken as the whole file.
    TextEncoding Verdict() const;
    // True when no bytes fed after these can change the verdict: the mark was seen, or a byte
    // that is no UTF-8 (a code page 932 file shows one at its first double-byte character).
    bool IsVerdictFinal() const { return hasMark_ || (seen_ >= kUtf8Mark.size() && !valid_); }
    bool HasMark() const { return hasMark_; }
    // Everything fed so far is well-formed UTF-8, taken as the whole file (a sequence still
    // open at its end is cut short).
    bool IsValidUtf8() const;
    bool HasMultiByteSequence() const { return hasMultiByte_; }

private:
    std::size_t seen_ = 0;
    bool hasMark_ = false;
    bool valid_ = true;
    bool hasMultiByte_ = false;
    int pending_ = 0;         // continuation bytes the open sequence still needs
    unsigned char lower_ = 0; // bounds of the next continuation byte (they narrow after
    unsigned char upper_ = 0; // E0, ED, F0 and F4, which rule out overlong forms and more)
};

// The automatic choice for a whole file.
TextEncoding DetectTextEncoding(std::string_view bytes);

// The encoding a choice gives for these bytes.
TextEncoding ChooseTextEncoding(EncodingChoice choice, std::string_view bytes);

// The bytes to decode once the encoding is chosen: under UTF-8 a leading mark is dropped.
std::string_view TextWithoutMark(std::string_view bytes, TextEncoding encoding);

// Appends bytes decoded in the encoding (no mark handling here). Under UTF-8 a byte that
// starts no well-formed sequence becomes U+FFFD and decoding goes on with the next byte, as
// under code page 932. Line ends (the bytes 0x0D and 0x0A) decode to CR and LF in both, and no
// character of either holds such a byte: bytes cut at line ends decode piece by piece as the
// whole does. (The automatic choice itself needs every byte: feed an EncodingDetector first.)
void AppendDecodedText(std::string_view bytes, TextEncoding encoding, std::u16string& out);

struct DecodedText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::Cp932;
};

// Chooses the encoding, drops a UTF-8 mark and decodes.
DecodedText DecodeSourceText(std::string_view bytes, EncodingChoice choice);

// Whole bytes that are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// A file name's bytes as the program shows and records them: UTF-8 when they are well-formed
// UTF-8 (the names this system gives), code page 932 otherwise (names brought from Windows).
// A control character (C0, DEL, C1, the line and paragraph separators) is written as \xHH
// (\uHHHH past U+00FF): in the header line of a loaded file a CR would start a line that the
// count reads as source, and in the batch list a line of its own.
std::u16string DecodeFileNameForDisplay(std::string_view nameBytes);

// The same, but a byte that decodes in neither encoding is written as \xHH rather than as
// U+FFFD, so names that differ only in such bytes stay apart.
std::u16string DecodeFileNameEscapingBytes(std::string_view nameBytes);

} // namespace zembro::platform
