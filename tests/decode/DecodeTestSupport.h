// Helpers of the decoding tests: bytes written as hex, and a record's layout from a copybook.
#pragma once

#include "decode/FieldLayout.h"
#include "engine/CompilerSource.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zembro::testing {

// "F1 F2 C3" or "F1F2C3" as bytes.
inline std::string Hex(std::string_view hex) {
    std::string bytes;
    int high = -1;
    for (const char ch : hex) {
        int nibble = -1;
        if (ch >= '0' && ch <= '9') {
            nibble = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            nibble = ch - 'A' + 10;
        } else if (ch >= 'a' && ch <= 'f') {
            nibble = ch - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = nibble;
        } else {
            bytes += static_cast<char>(high * 16 + nibble);
            high = -1;
        }
    }
    return bytes;
}

// The entries of a copybook written from column 8 (one entry a line or several), read by the
// compiler rules' source reader.
inline std::vector<std::u16string> EntriesOf(const std::string& copybook) {
    std::vector<std::u16string> lines;
    std::istringstream in(copybook);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(platform::Utf16FromUtf8("       " + line));
    }
    std::vector<std::u16string> texts;
    for (const compiler::SourceEntry& entry : compiler::ReadCompilerSource(lines).entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

inline decode::FieldLayout LayoutOf(const std::string& copybook, std::u16string_view record = {}) {
    decode::FieldLayoutResult result = decode::LayOutRecordFields(EntriesOf(copybook), record);
    EXPECT_TRUE(result) << result.error;
    return std::move(result.layout);
}

} // namespace zembro::testing
