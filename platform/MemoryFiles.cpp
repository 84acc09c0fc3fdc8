/*
 * Keeps whole files as strings in a map from name to shared string. Sources and sinks hold a share
 * of the string they were opened on, so Remove, Rename, Put and a fresh Create change the map
 * alone and leave open ones working on the old bytes. A writer in another mode appends to the
 * string in place, and a source already open on it reads the added bytes too.
 */
#include "platform/MemoryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zembro::platform {

namespace {

// Reads a file as it was when it was opened: a writer that starts the file anew later makes
// a new one.
class MemorySource final : public FileSource {
public:
    explicit MemorySource(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
        // The string behind a source grows but does not shrink, so the subtraction cannot wrap.
        // Ten bytes read with room for 4 come back as 4, 4, 2 and then 0, which marks the end.
        got = std::min(room, bytes_->size() - position_);
        std::memcpy(buffer, bytes_->data() + position_, got);
        position_ += got;
        return {};
    }
    std::size_t SizeHint() const override { return bytes_->size(); }

private:
    std::shared_ptr<const std::string> bytes_;
    std::size_t position_ = 0;
};

class MemorySink final : public FileSink {
public:
    explicit MemorySink(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}

    FileError Write(std::string_view bytes) override {
        bytes_->append(bytes);
        return {};
    }
    FileError Close() override { return {}; }

private:
    std::shared_ptr<std::string> bytes_;
};

} // namespace

FileError MemoryFiles::OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) {
    source.reset();
    const auto found = files_.find(name);
    if (found == files_.end()) {
        return MakeFileError(ENOENT, name, "cannot open for reading");
    }
    source = std::make_unique<MemorySource>(found->second);
    return {};
}

FileError MemoryFiles::OpenWriter(std::string_view name, WriteMode mode,
                                  std::unique_ptr<FileSink>& sink) {
    auto found = files_.find(name);
    if (found == files_.end()) {
        // A missing name becomes an empty file in either mode, so appending needs no earlier
        // Create.
        found = files_.emplace(std::string(name), std::make_shared<std::string>()).first;
    } else if (mode == WriteMode::Create) {
        // A new string instead of clearing the old one, which open sources may still be reading.
        found->second = std::make_shared<std::string>();
    }
    sink = std::make_unique<MemorySink>(found->second);
    return {};
}

FileError MemoryFiles::Remove(std::string_view name) {
    if (const auto found = files_.find(name); found != files_.end()) {
        files_.erase(found);
    }
    return {};
}

FileError MemoryFiles::Rename(std::string_view from, std::string_view to) {
    const auto found = files_.find(from);
    if (found == files_.end()) {
        return MakeFileError(ENOENT, to, "cannot replace");
    }
    std::shared_ptr<std::string> bytes = std::move(found->second);
    // Erased before the insert, with the bytes already moved out: when both names are the same,
    // the file comes back with its content.
    files_.erase(found);
    files_.insert_or_assign(std::string(to), std::move(bytes));
    return {};
}

const std::string* MemoryFiles::Find(std::string_view name) const {
    const auto found = files_.find(name);
    // The pointer is borrowed: it lasts while the map or an open source or sink holds that string.
    return found == files_.end() ? nullptr : found->second.get();
}

void MemoryFiles::Put(std::string_view name, std::string bytes) {
    files_.insert_or_assign(std::string(name), std::make_shared<std::string>(std::move(bytes)));
}

std::vector<std::string> MemoryFiles::Names() const {
    std::vector<std::string> names;
    names.reserve(files_.size());
    for (const auto& [name, bytes] : files_) {
        names.push_back(name);
    }
    return names;
}

} // namespace zembro::platform
