// Code page 932 (Microsoft's Shift_JIS) conversions and byte widths.
//
// Every conversion between the program's Unicode text and the code page 932 bytes of the files
// it reads and writes goes through this module. The tables are filled from glibc's CP932 once,
// then mended where glibc differs from Microsoft's single-byte mapping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zembro::platform {

// Encodes UTF-16 text. A character that code page 932 cannot hold (a lone surrogate or a
// character outside the table) is written as "?", one byte.
std::string EncodeCp932(std::u16string_view text);

// Appends the encoding of text to out (the same rules as EncodeCp932).
void AppendCp932(std::u16string_view text, std::string& out);

// Writes the encoding of text to out, which has room for 2 * text.size() bytes; returns the
// bytes written.
std::size_t EncodeCp932To(std::u16string_view text, char* out);

// Decodes code page 932 bytes. A byte sequence that does not decode becomes U+FFFD and
// decoding goes on with the next byte.
std::u16string DecodeCp932(std::string_view bytes);

// Appends the decoding of bytes to out (the same rules as DecodeCp932).
void AppendDecodedCp932(std::string_view bytes, std::u16string& out);

// Writes the decoding of bytes to out, which has room for bytes.size() code units; returns
// the code units written.
std::size_t DecodeCp932To(std::string_view bytes, char16_t* out);

// Decodes bytes into scratch, which only grows, and returns a view of the decoded text in it,
// valid until scratch changes. For line after line without a fresh buffer for each.
std::u16string_view DecodeCp932Over(std::string_view bytes, std::u16string& scratch);

// Appends code page 932 bytes as a decode and an encode give them back, in one pass: the same
// bytes as AppendCp932(DecodeCp932(bytes)) (a sequence that does not decode becomes "?", and of
// two codes for one character the one the encoder writes).
void AppendRecodedCp932(std::string_view bytes, std::string& out);

// True when AppendRecodedCp932 gives bytes back unchanged (every sequence decodes, and to a
// character the encoder writes as those same bytes), found without writing them.
bool Cp932RecodesToItself(std::string_view bytes);

// Bytes that text takes in code page 932; a character it cannot hold counts one byte ("?").
std::size_t Cp932ByteLength(std::u16string_view text);

// Bytes that one character (a UTF-16 code unit that is no surrogate) takes: 1 or 2.
std::size_t Cp932CharWidth(char16_t ch);

// True when the byte starts a double-byte character of code page 932.
constexpr bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// How many bytes of raw (code page 932) a cut at no more than limit bytes keeps without
// splitting a double-byte character: a lead byte takes the byte after it along.
std::size_t Cp932CutLength(std::string_view raw, std::size_t limit);

// UTF-8 and UTF-16 conversions for the edges that speak UTF-8 (standard streams, paths,
// settings values). Malformed UTF-8 becomes U+FFFD; a lone surrogate becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);
// Writes the UTF-8 of utf16 to out, which has room for 3 * utf16.size() bytes; returns the end.
char* WriteUtf8(std::u16string_view utf16, char* out);

// Writes the decoding of UTF-8 bytes to out, which has room for bytes.size() code units (no
// sequence gives more units than it has bytes); returns the code units written. A byte that
// starts no well-formed sequence becomes U+FFFD and decoding goes on with the next byte.
std::size_t DecodeUtf8To(std::string_view bytes, char16_t* out);

// Appends the decoding of UTF-8 bytes to out (the same rules as DecodeUtf8To).
void AppendDecodedUtf8(std::string_view bytes, std::u16string& out);

// The length of the well-formed UTF-8 sequence that starts bytes (2 to 4), or 0 when bytes
// start with ASCII or with no well-formed multi-byte sequence.
std::size_t Utf8SequenceLength(std::string_view bytes);

} // namespace zembro::platform
