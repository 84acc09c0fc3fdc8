// The search of the source box: positions, history and what a released key does, apart from
// the widgets.
#pragma once

#include "ui/SearchKeys.h"

#include <QString>
#include <QStringList>
#include <array>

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

enum class SearchAction { None, Next, Previous };
enum class KeySource { SourceBox, SearchCombo };

constexpr int kVirtualKeyEnter = 13;

// What a released key does. Each binding is tested as a whole pair (key and shift state), the
// previous search first, so two bindings that share a key and differ in Shift both work.
SearchAction SearchActionForKey(SearchKey released, const std::array<SearchKey, 2>& bindings,
                                KeySource source);

} // namespace zembro
