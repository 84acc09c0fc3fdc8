// The text a file load puts into the source box: two header lines, then the file's contents
// with every line end made CR LF. The window's file load and zembro-count share it, so the two
// can never differ.
#pragma once

#include "platform/SourceEncoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace zembro {

// The first header line: min(max(optLinePos1, 0), 100) asterisks, a blank, the path as given,
// a blank and seven asterisks.
std::u16string LoadedFileHeaderLine(std::u16string_view path, int optLinePos1);

// CR LF to LF, then every remaining CR to LF, then every LF to CR LF.
std::u16string NormaliseLineEnds(std::u16string_view contents);

// Header line, CR LF, the ruler, CR LF, the normalised contents.
std::u16string BuildLoadedSourceText(std::u16string_view path, std::u16string_view contents,
                                     int optLinePos1);

// The same for contents still in code page 932 bytes: decoded straight into the text, so a
// file whose lines already end in CR LF is held once, not twice.
std::u16string BuildLoadedSourceTextFromCp932(std::u16string_view path, std::string_view bytes,
                                              int optLinePos1);

struct LoadedSourceText {
    std::u16string text;
    platform::TextEncoding encoding = platform::TextEncoding::Cp932;
};

// The same for a file's bytes in the encoding the choice gives for them (a UTF-8 mark is
// dropped). Once decoded the text is counted exactly as pasted text is.
LoadedSourceText BuildLoadedSourceTextFromFile(std::u16string_view path, std::string_view bytes,
                                               platform::EncodingChoice choice, int optLinePos1);

// The path the first header line names when text begins with the two header lines a file load
// puts in front of a file (that header line, then the ruler); nothing for pasted text.
std::optional<std::u16string> LoadedFilePathOf(std::u16string_view text);

} // namespace zembro
