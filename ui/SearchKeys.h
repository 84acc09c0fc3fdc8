// The search keys of the settings: their names, the virtual-key codes they bind and the
// captions of the search buttons that show them. Shared by the window and the options dialog.
#pragma once

#include <QString>
#include <string_view>

namespace zembro {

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

} // namespace zembro
