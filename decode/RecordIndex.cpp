/*
 * Finds where a record of a data file starts, so that reading can begin close to it. Fixed records
 * are counted and placed by arithmetic; for the other formats one pass notes the starts of records
 * 1, 33, 65 and so on under a mutex and shows its progress through atomics. A lookup takes the
 * nearest noted start at or before the record and steps forward from there.
 */
#include "decode/RecordIndex.h"

namespace zembro::decode {

RecordIndex::RecordIndex(RecordFormat format, std::int64_t recordLength, std::int64_t fileSize)
    : format_(format), recordLength_(recordLength) {
    if (format == RecordFormat::Fixed) {
        // A short last record is a record too.
        count_ = recordLength > 0 ? (fileSize + recordLength - 1) / recordLength : 0;
        bytesIndexed_ = fileSize;
        complete_ = true;
    }
}

void RecordIndex::Build(DataFile& file, unsigned char padByte, const std::atomic<bool>& cancel) {
    if (complete_) {
        return;
    }
    RecordReader reader(file, format_, recordLength_, padByte);
    std::int64_t number = 0;
    RecordReader::Status status = RecordReader::Status::Record;
    while (!cancel.load() && (status = reader.Next()) == RecordReader::Status::Record) {
        // The start goes in before count_ grows, so a thread that sees record 33 in Count() also
        // finds its start here.
        if (number % kStep == 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            starts_.push_back(reader.Offset());
        }
        ++number;
        count_.store(number);
        if (number % 1024 == 0) {
            bytesIndexed_.store(reader.Offset());
        }
    }
    if (status == RecordReader::Status::Failed) {
        const std::lock_guard<std::mutex> lock(mutex_);
        problem_ = reader.Issue();
    }
    bytesIndexed_.store(file.Size());
    complete_.store(!cancel.load());
}

std::string RecordIndex::Problem() const {
    return DescribeRecordProblem(Issue());
}

RecordProblem RecordIndex::Issue() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

RecordIndex::Start RecordIndex::Locate(std::int64_t number) const {
    if (format_ == RecordFormat::Fixed) {
        return {(number - 1) * recordLength_, number - 1};
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto step = static_cast<std::size_t>((number - 1) / kStep);
    if (starts_.empty()) {
        return {};
    }
    // Record 70 gives step 2: the start of record 65, with 64 records before it.
    const std::size_t at = std::min(step, starts_.size() - 1);
    return {starts_[at], static_cast<std::int64_t>(at) * kStep};
}

RecordReader::Status RecordIndex::Read(std::int64_t number, RecordReader& reader) const {
    const Start start = Locate(number);
    reader.StartAt(start.offset, start.numberBefore);
    RecordReader::Status status = RecordReader::Status::End;
    // Number() is tested after each read, so the loop ends with the wanted record still in reader,
    // or with End or Failed before it.
    while ((status = reader.Next()) == RecordReader::Status::Record && reader.Number() < number) {
    }
    return status;
}

} // namespace zembro::decode
