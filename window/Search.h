// The search of the source box: positions, history and key bindings, apart from the widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

namespace zembro {

// Moves text to the top of the history: entries of blanks only and entries equal to text
// (letter case ignored) go, then text is inserted at index 0. An empty text changes nothing.
void UpdateSearchHistory(QStringList& history, const QString& text);

// The next occurrence of needle in text (letter case ignored) beginning after the caret, or
// one further when the selection already is an occurrence. 0-based index, or -1.
qsizetype FindNextOccurrence(const QString& text, const QString& needle, qsizetype caret,
                             const QString& selectedText);

// The last occurrence that lies wholly within the first caret + len(needle) - 1 characters,
// limited to len(text) - 1: an occurrence ending at the very last character is never found.
qsizetype FindPreviousOccurrence(const QString& text, const QString& needle, qsizetype caret);

// A search key: a virtual-key code with the shift mask that must go with it.
struct SearchKey {
    int code = 0;
    int shift = 0; // 1 Shift, 2 Ctrl, 4 Alt; compared as a whole
    friend bool operator==(const SearchKey&, const SearchKey&) = default;
};

struct SearchKeyName {
    std::u16string_view name; // as held in FunkKey0 / FunkKey1, letter case ignored
    SearchKey key;
    std::u16string_view captionSuffix;
    std::u16string_view toolTipSuffix;
};

// The key names of the settings: virtual-key codes F1 = 112 to F4 = 115, shift mask 1 for
// Shift; tried in this order, any other name binds F2.
inline constexpr SearchKeyName kSearchKeyNames[] = {
    {u"F1", {112, 0}, u"(F1)", u"(F1)"},
    {u"F2", {113, 0}, u"(F2)", u"(F2)"},
    {u"F3", {114, 0}, u"(F3)", u"(F3)"},
    {u"F4", {115, 0}, u"(F4)", u"(F4)"},
    {u"Shift + F1", {112, 1}, u"(S1)", u"(Shift+F1)"},
    {u"Shift + F2", {113, 1}, u"(S2)", u"(Shift+F2)"},
    {u"Shift + F3", {114, 1}, u"(S3)", u"(Shift+F3)"},
    {u"Shift + F4", {115, 1}, u"(S4)", u"(Shift+F4)"},
};
inline constexpr SearchKeyName kSearchKeyFallback = {u"", {113, 0}, u"(F2)", u"(F2)"};

// The row of a key name; the fallback row for a name not in the table.
const SearchKeyName& LookUpSearchKeyName(const QString& name);

// The caption and tool tip of a search button after relabelling: the first character of the
// caption and the first three of the tool tip survive, the suffixes follow.
QString RelabelSearchCaption(const QString& caption, const SearchKeyName& row);
QString RelabelSearchToolTip(const QString& toolTip, const SearchKeyName& row);

enum class SearchAction { None, Next, Previous };
enum class KeySource { SourceBox, SearchCombo };

constexpr int kVirtualKeyEnter = 13;

// What a released key does. Each binding is tested as a whole pair (key and shift state), the
// previous search first, so two bindings that share a key and differ in Shift both work.
SearchAction SearchActionForKey(SearchKey released, const std::array<SearchKey, 2>& bindings,
                                KeySource source);

} // namespace zembro
