// Where the records of a data file start, so that any record is read without reading the ones
// before it: fixed records by arithmetic, variable records and lines by a pass over the file
// that keeps one offset in every kStep records (a 2 GB file of short records needs a few MB).
// The pass may run on a thread of its own while records already indexed are read.
#pragma once

#include "decode/RecordReader.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zembro::decode {

class RecordIndex {
public:
    static constexpr std::int64_t kStep = 32;

    RecordIndex(RecordFormat format, std::int64_t recordLength, std::int64_t fileSize);

    // Reads the file through and notes where its records start (variable records and lines;
    // fixed records need nothing). Stops early when cancel is set. Safe to run on another
    // thread while Count() and Locate() are called.
    void Build(DataFile& file, unsigned char padByte, const std::atomic<bool>& cancel);

    // Records known so far; all of them once Complete().
    std::int64_t Count() const { return count_.load(); }
    bool Complete() const { return complete_.load(); }
    // Bytes of the file the pass has read, for a progress bar.
    std::int64_t BytesIndexed() const { return bytesIndexed_.load(); }
    // Why the pass stopped before the file's end (a bad RDW); empty otherwise.
    std::string Problem() const;
    RecordProblem Issue() const;

    // Where to start reading to reach record `number` (1-based, at most Count()): the offset
    // of an earlier record and how many records lie before that one.
    struct Start {
        std::int64_t offset = 0;
        std::int64_t numberBefore = 0;
    };
    Start Locate(std::int64_t number) const;

    // Reads record `number` (1-based, at most Count()) through reader.
    RecordReader::Status Read(std::int64_t number, RecordReader& reader) const;

private:
    RecordFormat format_;
    std::int64_t recordLength_;
    std::atomic<std::int64_t> count_{0};
    std::atomic<bool> complete_{false};
    std::atomic<std::int64_t> bytesIndexed_{0};
    mutable std::mutex mutex_;
    std::vector<std::int64_t> starts_; // of records 1, 1 + kStep, 1 + 2 kStep, ...
    RecordProblem problem_;
};

} // namespace zembro::decode
