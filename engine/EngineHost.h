// What the engine needs of its surroundings. The main window implements it, so does
// zembro-count (with no window), and tests implement it with a recording fake.
#pragma once

#include "platform/MessageBox.h"
#include "platform/WorkFiles.h"

#include <cstddef>
#include <functional>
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
    // True when the source box holds no text. A host whose text is costly to copy answers
    // without building it.
    virtual bool IsSourceTextEmpty() { return SourceText().empty(); }
    // The source box's text as SourceText gives it, valid until the next call on the host.
    // A host that keeps the text in this form returns a view of its own and leaves storage
    // alone; the others fill storage.
    virtual std::u16string_view BorrowSourceText(std::u16string& storage) {
        storage = SourceText();
        return storage;
    }
    // SetSourceText for a text the engine no longer needs: a host that keeps the text in this
    // form takes it over instead of copying it.
    virtual void AdoptSourceText(std::u16string&& text) { SetSourceText(text); }
    // False when the host throws the source box's text away after the count (a counter that
    // prints only totals): the listing is then checked for being readable, not decoded.
    virtual bool IsListingShown() { return true; }
    // A host that reads its source text from a file while the count runs, instead of holding
    // it, says so here; Step 1 then takes the text from StreamSourceText, already in code page
    // 932 with CR LF between lines, piece by piece, and SourceTextStart gives its first length
    // characters (for the DEBUG mark). A failed read is the host's to report: the run then
    // counts nothing and says nothing of it.
    virtual bool StreamsSourceText() { return false; }
    virtual std::u16string SourceTextStart(std::size_t /*length*/) { return {}; }
    virtual platform::FileError
    StreamSourceText(const std::function<void(std::string_view bytes)>& /*write*/) {
        return {};
    }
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
