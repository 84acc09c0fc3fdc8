// Writes the benchmark copybook: zembro-generate-copybook LINES FILE
#include "bench/CopybookGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: zembro-generate-copybook LINES FILE\n");
        return 2;
    }
    const std::string text = zembro::bench::GenerateCopybook(std::strtoul(argv[1], nullptr, 10));
    // Binary mode keeps the CR LF line ends as generated on every platform.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // also fail only at this point.
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[2]);
        return 2;
    }
    return 0;
}
