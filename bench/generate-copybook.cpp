// Writes a benchmark copybook: zembro-generate-copybook [--card] LINES FILE
// --card: 80-column lines in code page 932 (identification area, Japanese comments).
#include "bench/CopybookGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    // With --card the two operands move up by one place, so argc, which counts the program name,
    // must be 4 instead of 3.
    const bool card = argc > 1 && std::strcmp(argv[1], "--card") == 0;
    if (argc != (card ? 4 : 3)) {
        std::fprintf(stderr, "Usage: zembro-generate-copybook [--card] LINES FILE\n");
        return 2;
    }
    const char* const lines = argv[card ? 2 : 1];
    const char* const path = argv[card ? 3 : 2];
    const std::size_t minLines = std::strtoul(lines, nullptr, 10);
    const std::string text = card ? zembro::bench::GenerateCardCopybook(minLines)
                                  : zembro::bench::GenerateCopybook(minLines);
    // Binary mode writes the bytes as generated, with no change to line ends.
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 2;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fwrite may only fill a buffer, so a full disk can show first at fclose. fclose stands on the
    // left so that the file is closed after a short write too.
    if (std::fclose(out) != 0 || !written) {
        std::perror(path);
        return 2;
    }
    return 0;
}
