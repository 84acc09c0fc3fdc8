/*
 * Pure functions behind the search bar: history upkeep, the two text searches, and the mapping of
 * a released key to an action. Both searches ignore letter case and return a 0-based index or -1,
 * leaving wrap-around to the caller.
 */
#include "window/Search.h"

namespace zembro {

namespace {

bool IsBlankOnly(const QString& entry) {
    // A blank is U+0020 only.
    for (const QChar ch : entry) {
        if (ch != u' ') {
            return false;
        }
    }
    // An empty entry has no character to fail the test, so it counts as blank too.
    return true;
}

} // namespace

void UpdateSearchHistory(QStringList& history, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    for (qsizetype i = 0; i < history.size();) {
        if (IsBlankOnly(history[i]) || history[i].compare(text, Qt::CaseInsensitive) == 0) {
            // The next entry slides into index i, so i must stay.
            history.removeAt(i);
        } else {
            ++i;
        }
    }
    history.insert(0, text);
}

qsizetype FindNextOccurrence(const QString& text, const QString& needle, qsizetype caret,
                             const QString& selectedText) {
    if (needle.isEmpty() || caret < 0) {
        return -1;
    }
    // 1-based start just after the caret; skip the occurrence that is selected now.
    qsizetype start = caret + 1;
    if (selectedText.compare(needle, Qt::CaseInsensitive) == 0) {
        // Caret 4 on a selected match searches from index 5, not 4, so the same match isn't found
        // again.
        start += 1;
    }
    if (start - 1 > text.size()) {
        return -1;
    }
    return text.indexOf(needle, start - 1, Qt::CaseInsensitive);
}

qsizetype FindPreviousOccurrence(const QString& text, const QString& needle, qsizetype caret) {
    if (needle.isEmpty() || caret < 0) {
        return -1;
    }
    qsizetype limit = caret + needle.size() - 1;
    if (limit > text.size() - 1) {
        limit = text.size() - 1;
    }
    // Equals caret - 1 unless limited: caret 10 with 3 letters gives 12 - 3 = 9.
    const qsizetype lastStart = limit - needle.size();
    // A negative start would make lastIndexOf count from the text's end.
    if (limit < 1 || lastStart < 0) {
        return -1;
    }
    return text.lastIndexOf(needle, lastStart, Qt::CaseInsensitive);
}

SearchAction SearchActionForKey(SearchKey released, const std::array<SearchKey, 2>& bindings,
                                KeySource source) {
    if (released == bindings[1]) {
        return SearchAction::Previous;
    }
    if (released == bindings[0]) {
        return SearchAction::Next;
    }
    // Tested after the bindings, so a binding to Enter wins; shift state is ignored here.
    if (source == KeySource::SearchCombo && released.code == kVirtualKeyEnter) {
        return SearchAction::Next;
    }
    return SearchAction::None;
}

} // namespace zembro
