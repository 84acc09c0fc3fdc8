// A store of files held in memory: a count whose files nobody looks at (the layout of a count
// made while the layout view was closed) and the tests use it. A reader sees a file as it was
// when it was opened. (zembro-count keeps its work files in PooledFiles: blocks, not growing
// strings.)
#pragma once

#include "platform/WorkFiles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::platform {

class MemoryFiles final : public platform::WorkFiles {
public:
    FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) override;
    FileError OpenWriter(std::string_view name, WriteMode mode,
                         std::unique_ptr<FileSink>& sink) override;
    FileError Remove(std::string_view name) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    bool Exists(std::string_view name) override { return files_.find(name) != files_.end(); }

    // The bytes of a file, or null when there is none.
    const std::string* Find(std::string_view name) const;
    // Puts a file in place, replacing one of the same name.
    void Put(std::string_view name, std::string bytes);
    // The names of the files held, in order.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::shared_ptr<std::string>, std::less<>> files_;
};

} // namespace zembro::platform
