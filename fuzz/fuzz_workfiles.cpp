// The pooled store against the plain store in memory: any run of writes (several files growing
// side by side, so their blocks lie apart), appends, renames and removes leaves each file with
// the same bytes, read whole or in lines, whether it fits in the pool or goes on in the folder;
// and the store takes its part of the folder with it.
#include "fuzz/FuzzSupport.h"
#include "platform/MemoryFiles.h"
#include "platform/PooledFiles.h"
#include "platform/TextFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

using namespace zembro;

namespace {

constexpr std::array<std::string_view, 3> kNames = {"wkZembro.001", "wkZembro.002", "wkZembro.003"};

// Bytes of a length the fuzzer picks, up to 4 MB (the pool holds 2 MB), with line ends of
// every kind and double-byte characters spread through them.
std::string Piece(fuzz::ByteReader& reader) {
    const std::size_t length = std::size_t{reader.TakeByte()} * 16384 +
                               (std::size_t{reader.TakeByte()} << 8 | reader.TakeByte());
    const unsigned seed = reader.TakeByte();
    static constexpr std::string_view kAlphabet = "AB 0\r\n9\r\x8A\xBF\n.PIC X\xB1";
    std::string bytes(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = kAlphabet[(seed + i * (seed | 1) + i / 61) % kAlphabet.size()];
    }
    return bytes;
}

void ExpectSameFile(platform::WorkFiles& pooled, platform::MemoryFiles& model,
                    std::string_view name) {
    const std::string* expected = model.Find(name);
    ZEMBRO_FUZZ_CHECK(pooled.Exists(name) == (expected != nullptr));
    if (expected == nullptr) {
        return;
    }
    std::string whole;
    ZEMBRO_FUZZ_CHECK(!platform::ReadWholeFile(pooled, name, whole));
    ZEMBRO_FUZZ_CHECK(whole == *expected);

    platform::TextLineReader reader;
    ZEMBRO_FUZZ_CHECK(!reader.Open(pooled, name));
    bool same = true;
    platform::ForEachRawLine(*expected, [&](std::string_view line) {
        std::string_view got;
        bool ascii = false;
        same = same && reader.ReadRawLineView(got, ascii) && got == line;
    });
    ZEMBRO_FUZZ_CHECK(same);
    ZEMBRO_FUZZ_CHECK(reader.AtEnd() && !reader.Error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const std::string& folder = fuzz::PrivateFolder();
    platform::DiskFiles disk(folder);
    platform::MemoryFiles model;
    {
        platform::PooledFiles pooled(disk, platform::PooledFiles::kSlabSize);
        std::array<std::unique_ptr<platform::FileSink>, kNames.size()> sinks;
        std::array<std::unique_ptr<platform::FileSink>, kNames.size()> modelSinks;
        std::size_t written = 0; // at most 8 MB an input, so runs stay quick
        for (int step = 0; step < 24 && !reader.Rest().empty(); ++step) {
            const unsigned char op = reader.TakeByte();
            const std::size_t i = (op >> 4) % kNames.size();
            const std::size_t j = (op >> 6) % kNames.size();
            const std::string_view name = kNames[i];
            switch (op % 6) {
            case 0: // open a writer: a new file, or on at its end
            case 1: {
                if (sinks[i] != nullptr) {
                    break; // one writer a file, as the counts have
                }
                const auto mode =
                    op % 6 == 0 ? platform::WriteMode::Create : platform::WriteMode::Append;
                ZEMBRO_FUZZ_CHECK(!pooled.OpenWriter(name, mode, sinks[i]));
                ZEMBRO_FUZZ_CHECK(!model.OpenWriter(name, mode, modelSinks[i]));
                break;
            }
            case 2: // write to an open file; others may be growing beside it
                if (sinks[i] != nullptr && written < 8 * 1024 * 1024) {
                    const std::string bytes = Piece(reader);
                    written += bytes.size();
                    ZEMBRO_FUZZ_CHECK(!sinks[i]->Write(bytes));
                    ZEMBRO_FUZZ_CHECK(!modelSinks[i]->Write(bytes));
                }
                break;
            case 3: // close, and read it back
                if (sinks[i] != nullptr) {
                    ZEMBRO_FUZZ_CHECK(!sinks[i]->Close());
                    ZEMBRO_FUZZ_CHECK(!modelSinks[i]->Close());
                    sinks[i].reset();
                    modelSinks[i].reset();
                    ExpectSameFile(pooled, model, name);
                }
                break;
            case 4: // remove a file nobody writes
                if (sinks[i] == nullptr) {
                    ZEMBRO_FUZZ_CHECK(!pooled.Remove(name));
                    ZEMBRO_FUZZ_CHECK(!model.Remove(name));
                }
                break;
            case 5: // rename one file nobody writes over another
                if (sinks[i] == nullptr && sinks[j] == nullptr && model.Find(name) != nullptr) {
                    ZEMBRO_FUZZ_CHECK(!pooled.Rename(name, kNames[j]));
                    ZEMBRO_FUZZ_CHECK(!model.Rename(name, kNames[j]));
                }
                break;
            }
        }
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (sinks[i] != nullptr) {
                ZEMBRO_FUZZ_CHECK(!sinks[i]->Close());
                ZEMBRO_FUZZ_CHECK(!modelSinks[i]->Close());
            }
            ExpectSameFile(pooled, model, kNames[i]);
        }
        ZEMBRO_FUZZ_CHECK(pooled.SlabBytes() <= platform::PooledFiles::kSlabSize);
    }
    ZEMBRO_FUZZ_CHECK(std::filesystem::is_empty(folder));
    return 0;
}
