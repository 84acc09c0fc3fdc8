// What a run counts, handed to it as a value: a text held or borrowed (the source box's), or a
// stream that reads a file as the count goes. And where the run's listing goes.
#pragma once

#include "engine/Layout.h"
#include "platform/WorkFiles.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zembro {

// A source text that starts with this mark is counted with its log written.
inline constexpr std::u16string_view kDebugOnMark = u"DEBUG * ON";

class SourceInput {
public:
    // Takes each piece of a streamed text, in code page 932 with CR LF between lines.
    using Pieces = std::function<void(std::string_view bytes)>;
    // Gives the whole streamed text to write, piece by piece; a failed read is returned (the
    // reader has told the user why) and the run then counts nothing.
    using Reader = std::function<platform::FileError(const Pieces& write)>;

    SourceInput() = default;
    // Lines separated by CR LF, as the source box holds them.
    static SourceInput Held(std::u16string text) {
        SourceInput input;
        input.held_ = std::move(text);
        return input;
    }
    // The same, kept by the caller until the run has captured it.
    static SourceInput Borrowed(std::u16string_view text) {
        SourceInput input;
        input.borrowed_ = text;
        input.isBorrowed_ = true;
        return input;
    }
    // start: the text's first kDebugOnMark.size() characters (or all of a shorter text).
    static SourceInput Streamed(std::u16string start, Reader read) {
        SourceInput input;
        input.held_ = std::move(start);
        input.read_ = std::move(read);
        return input;
    }

    bool IsStreamed() const { return static_cast<bool>(read_); }
    // A streamed text is never empty: a loaded file's two header lines come first.
    bool IsEmpty() const { return !IsStreamed() && Text().empty(); }
    // The text held or borrowed; for a streamed one, its start.
    std::u16string_view Text() const { return isBorrowed_ ? borrowed_ : held_; }
    bool StartsWithDebugMark() const { return Text().starts_with(kDebugOnMark); }
    platform::FileError Read(const Pieces& write) const { return read_(write); }
    // Once captured the text is no longer needed: a held one is freed.
    void Release() {
        std::u16string().swap(held_);
        borrowed_ = {};
        read_ = nullptr;
    }

private:
    std::u16string held_;
    std::u16string_view borrowed_;
    bool isBorrowed_ = false;
    Reader read_;
};

// Takes the listing a run with OptColCalc makes of the text (lines separated by CR LF). A run
// with none only reads its listing through (nobody looks at it: a batch count, a count that
// prints totals), so a listing that cannot be read is reported all the same.
using ListingSink = std::function<void(std::u16string&& listing)>;

// The same listing in pieces, as the run reads them from its work file: code page 932 bytes,
// lines separated by CR LF, not yet cut at a NUL, with the CR LF of the last line (what the
// whole-text form drops). The call with last set ends the listing; a listing whose read fails
// part-way gets none (the run reports the failure), and a run that failed before its listing
// hands no piece at all.
using ListingPieces = std::function<void(std::string_view bytes, bool last)>;

// Takes the rows of a run that keeps its layout, one placed entry at a time, in the order of the
// entries, each once its rules have placed it for good (a group's length known, a redefinition
// placed over its area). A caller that writes them out as they come holds no more of the layout
// than the rules need to place the next one.
using RowSink = std::function<void(LayoutRow&& row)>;

} // namespace zembro
