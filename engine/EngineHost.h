// What the engine needs of its surroundings: the window's own calls. The main window implements
// it, so does zembro-count (with no window), and tests implement it with a recording fake. What
// a run counts and where its listing goes the caller hands to the run (SourceInput.h).
#pragma once

#include "platform/MessageBox.h"
#include "platform/WorkFiles.h"

#include <string>
#include <string_view>

namespace zembro {

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // The source box's whole plain text, lines separated by CR LF.
    virtual std::u16string SourceText() = 0;
    // Replaces the source box's whole text.
    virtual void SetSourceText(std::u16string_view text) = 0;
    // Applies the configured font and colours to the source box (the window's styling).
    virtual void subFontStsSetting() = 0;
    // Sets the status box text and repaints it at once.
    virtual void SetStatusText(std::u16string_view text) = 0;
    // Busy pointer (arrow with hourglass) or the default pointer.
    virtual void SetBusyPointer(bool busy) = 0;
    // A modal box titled "Zembro"; text lines separated by CR LF or CR.
    virtual MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    virtual bool BatchMode() = 0;
    virtual std::u16string BatchPath() = 0;
    // Closes the main window: saves the settings and ends the program.
    virtual void CloseMainWindow() = 0;
    // Ends the program at once without saving (Step 2's unexpected error). A host that cannot
    // end the process (a test, zembro-count) records it and returns; the engine then abandons
    // the run.
    virtual void EndProgram() = 0;
};

} // namespace zembro
