// Work-file contents for tests of the stores: lines that do not line up with a store's blocks,
// written in pieces as a count's writers write them.
#pragma once

#include "platform/WorkFiles.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zembro::testing {

// Entry lines, each marked with mark and its number, cut to exactly bytes bytes.
inline std::string WorkFileLines(std::size_t bytes, char mark) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += mark + std::to_string(i) + "     03  WK-ITEM PIC X(5).\r\n";
    }
    text.resize(bytes);
    return text;
}

// Writes bytes to the named file in pieces of 40,000 bytes; the first failure.
inline platform::FileError WriteInPieces(platform::WorkFiles& files, std::string_view name,
                                         std::string_view bytes,
                                         platform::WriteMode mode = platform::WriteMode::Create) {
    std::unique_ptr<platform::FileSink> sink;
    if (platform::FileError error = files.OpenWriter(name, mode, sink)) {
        return error;
    }
    for (std::size_t at = 0; at < bytes.size(); at += 40'000) {
        if (platform::FileError error = sink->Write(bytes.substr(at, 40'000))) {
            return error;
        }
    }
    return sink->Close();
}

} // namespace zembro::testing
