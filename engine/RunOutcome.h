// What one count tells the Start command and whoever called it.
#pragma once

#include <cstdint>
#include <string>

namespace zembro {

struct RunOutcome {
    std::int32_t total = 0; // TotalBytes of the run
    // A line was rejected, a file failed or the listing could not be expanded: the count may
    // be wrong, and the Start command warns.
    bool errorSeen = false;
    // The first failure of a file or of the 32-bit range met during the run, shown in one
    // warning box after it; empty when there was none.
    std::u16string warning;
    // A work file, the log or the list could not be written or read back: the count is not
    // complete, whatever its total says. The warning names the file.
    bool fileFailed = false;
    // Step 2 met an unexpected error and has shown it: the program must end.
    bool endProgram = false;
};

} // namespace zembro
