// A folder of one's own under $TMPDIR (or /tmp), removed with everything in it at the end:
// counts running side by side, and tests, never share files.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace zembro::platform {

class TemporaryFolder {
public:
    // prefix: the start of the folder's name (a random suffix follows).
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // False when the folder could not be made (or has been removed); Error() says why.
    bool IsMade() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    const std::error_code& Error() const { return error_; }
    // Where a folder of this prefix is made, its random part as XXXXXX: a message names it so.
    static std::string PathPattern(std::string_view prefix);
    // Removes the folder with everything in it now rather than at the end.
    void Remove();

private:
    std::string path_;
    std::error_code error_;
};

} // namespace zembro::platform
