// Writes the code page 932 tables as C++ source, at build time, from glibc's CP932, so the
// programs start without asking iconv 70,000 questions.
//
// Output: kCp932PairDecode (lead bytes 0x81-0x9F and 0xE0-0xFC by trail bytes 0x40-0xFC; 0xFFFF
// where the pair does not decode) and kCp932Encode (every BMP character to its bytes: b, or
// lead << 8 | trail; 0xFFFF where code page 932 cannot hold it), and kCp932PairRecode (the
// pairs of kCp932PairDecode again: the code their character encodes back to, in the form of
// kCp932Encode; 0 where the pair does not decode), so a recoding looks up one small table.
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <vector>

namespace {

bool IsLead(unsigned b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::size_t Convert(iconv_t cd, const char* in, std::size_t inLen, char* out, std::size_t outLen) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    std::size_t inLeft = inLen;
    std::size_t outLeft = outLen;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
        return 0;
    }
    return outLen - outLeft;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) ||
        fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "iconv has no CP932\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated at build time from glibc's CP932. Do not edit.\n");
    std::fprintf(out, "static const char16_t kCp932PairDecode[60][189] = {\n");
    std::vector<std::vector<unsigned>> decoded;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead)) {
            continue;
        }
        decoded.emplace_back();
        std::fprintf(out, "{");
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char buf[8];
            unsigned value = 0xFFFF;
            if (Convert(toUnicode, in, 2, reinterpret_cast<char*>(buf), sizeof buf) == 2) {
                value = buf[0] | (buf[1] << 8);
            }
            decoded.back().push_back(value);
            std::fprintf(out, "0x%X,", value);
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");

    std::vector<unsigned> encode(0x10000);
    std::fprintf(out, "static const std::uint16_t kCp932Encode[65536] = {\n");
    for (unsigned cp = 0; cp < 0x10000; ++cp) {
        unsigned value = 0xFFFF;
        if (cp < 0x80) {
            value = cp;
        } else if (cp < 0xD800 || cp > 0xDFFF) {
            const char in[2] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
            unsigned char buf[8];
            const std::size_t n =
                Convert(fromUnicode, in, 2, reinterpret_cast<char*>(buf), sizeof buf);
            if (n == 1) {
                value = buf[0];
            } else if (n == 2) {
                value = (buf[0] << 8) | buf[1];
            }
        }
        // Microsoft maps these single bytes both ways; glibc does not.
        if (cp == 0x80 || cp == 0xA0) {
            value = cp;
        } else if (cp >= 0xF8F1 && cp <= 0xF8F3) {
            value = 0xFD + (cp - 0xF8F1);
        }
        encode[cp] = value;
        std::fprintf(out, "0x%X,%s", value, (cp % 16 == 15) ? "\n" : "");
    }
    std::fprintf(out, "};\n");

    std::fprintf(out, "static const std::uint16_t kCp932PairRecode[60][189] = {\n");
    for (unsigned row = 0; row < decoded.size(); ++row) {
        std::fprintf(out, "{");
        for (const unsigned ch : decoded[row]) {
            // No pair decodes to U+0000, and no character from 0x80 up encodes to 0.
            const unsigned value = ch == 0xFFFF ? 0 : encode[ch];
            std::fprintf(out, "0x%X,", value);
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    iconv_close(toUnicode);
    iconv_close(fromUnicode);
    return std::fclose(out) == 0 ? 0 : 1;
}
