/*
 * Checks the search helpers without creating a window, in four tables: where an occurrence is
 * found, how the history list changes, what a key name binds and how it relabels a button, and
 * which search a released key starts. A row struct feeds one TEST_P body through GetParam, and the
 * row's name field becomes the test's name. GoogleTest wants those names unique within a suite and
 * free of blanks and punctuation. The suites share no state, so a row can be changed on its own.
 */
#include "window/Search.h"

#include "ui/QtText.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

namespace zembro {
namespace {

struct FindCase {
    const char* name;
    const char* text;
    const char* needle;
    // Counted in UTF-16 code units of the decoded text, as is the expected position, not in bytes
    // of the UTF-8 literal. The full-width rows take three bytes for one unit.
    qsizetype caret;
    // Reaches the forward search alone; FindPreviousOccurrence takes no selection, so the backward
    // rows leave it empty.
    const char* selected;
    bool forwards;
    qsizetype expected; // -1 when nothing is found
};

class FindOccurrenceTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindOccurrenceTest, FindsThePositionOfTheCase) {
    const FindCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString needle = QString::fromUtf8(c.needle);
    // The selection decides whether the occurrence at the caret counts again. In abcABCabc with
    // abc selected at 0 the search for ABC goes on to 3, but in abcabc with only ab selected the
    // search for abc stays at 0.
    const qsizetype found =
        c.forwards ? FindNextOccurrence(text, needle, c.caret, QString::fromUtf8(c.selected))
                   : FindPreviousOccurrence(text, needle, c.caret);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindOccurrenceTest,
    ::testing::Values(
        // abcABCabc forwards with ABC: 0, then 3, then 6, then nothing.
        FindCase{"ForwardFromStart", "abcABCabc", "ABC", 0, "", true, 0},
        FindCase{"ForwardSkipsSelection", "abcABCabc", "ABC", 0, "abc", true, 3},
        FindCase{"ForwardSecondSkip", "abcABCabc", "ABC", 3, "ABC", true, 6},
        FindCase{"ForwardPastLast", "abcABCabc", "ABC", 6, "abc", true, -1},
        // Without a selection the occurrence at the caret is found, after it too.
        FindCase{"ForwardAtCaretWithoutSelection", "xxabc", "abc", 2, "", true, 2},
        FindCase{"ForwardSelectionOtherText", "abcabc", "abc", 0, "ab", true, 0},
        FindCase{"ForwardCaretAtEnd", "abc", "abc", 3, "", true, -1},
        FindCase{"ForwardEmptyText", "", "abc", 0, "", true, -1},
        // abcABCabc backwards with abc from 9: 3 (6–8 ends at the last character), then 0.
        FindCase{"BackwardFromEnd", "abcABCabc", "abc", 9, "", false, 3},
        FindCase{"BackwardFromThree", "abcABCabc", "abc", 3, "", false, 0},
        FindCase{"BackwardFromZero", "abcABCabc", "abc", 0, "", false, -1},
        FindCase{"BackwardOccurrenceEndingAtLastChar", "xabc", "abc", 4, "", false, -1},
        FindCase{"BackwardEmptyText", "", "abc", 0, "", false, -1},
        FindCase{"BackwardCaretInsideOccurrence", "zzabczz", "abc", 3, "", false, 2},
        // Full-width forms are not folded, only letter case.
        FindCase{"FullWidthNotFolded", "ＡＢＣ", "ABC", 0, "", true, -1},
        FindCase{"FullWidthCaseFolded", "ａｂｃ", "ＡＢＣ", 0, "", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct HistoryCase {
    const char* name;
    QStringList before;
    const char* searched;
    QStringList after;
};

class SearchHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(SearchHistoryTest, UpdatesTheList) {
    const HistoryCase& c = GetParam();
    // UpdateSearchHistory changes the list in place and the row is const, so it works on a copy.
    QStringList history = c.before;
    UpdateSearchHistory(history, QString::fromUtf8(c.searched));
    // The comparison is exact in order and in letter case, so ABC followed by abc must leave the
    // new spelling and nothing else.
    EXPECT_EQ(history, c.after);
}

// An entry that differs from the searched text in letter case at most is dropped before the text
// goes on top: x, y, z with Y gives Y, x, z. Blank entries go in the same pass, yet a blank
// searched text is put on top like any other. An empty one returns the list as it was, blank
// entries included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistoryTest,
    ::testing::Values(HistoryCase{"AbcAfterABC", {"ABC"}, "abc", {"abc"}},
                      HistoryCase{"NewTextFirst", {"x", "y"}, "z", {"z", "x", "y"}},
                      HistoryCase{"MovesToTop", {"x", "y", "z"}, "Y", {"Y", "x", "z"}},
                      HistoryCase{
                          "BlankEntriesGo", {"  ", "a", "", " ", "b"}, "c", {"c", "a", "b"}},
                      HistoryCase{"AdjacentEqualsAllGo", {"q", "Q", "q", "r"}, "q", {"q", "r"}},
                      HistoryCase{"EmptyTextChangesNothing", {"  ", "a"}, "", {"  ", "a"}},
                      HistoryCase{"BlankTextIsStillSearched", {"a"}, " ", {" ", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyNameCase {
    const char* name;
    const char* keyName;
    SearchKey key;
    const char* caption;
    const char* toolTip;
};

class SearchKeyNameTest : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(SearchKeyNameTest, BindsAndRelabels) {
    const KeyNameCase& c = GetParam();
    // A name that is not known still gives a row: F5, the empty name and Shift+F3 written without
    // blanks all bind plain F2. Letter case does not matter, so f3 binds F3.
    const SearchKeyName& row = LookUpSearchKeyName(QString::fromUtf8(c.keyName));
    EXPECT_EQ(row.key, c.key);
    // The design labels of the previous-search button, relabelled twice: idempotent.
    const QString caption = FromView(kCaptionBtnSearch1);
    const QString toolTip = FromView(kToolTipBtnSearch1);
    const QString once = RelabelSearchCaption(caption, row);
    // One character of the caption survives and the rest becomes the key text, so no older key
    // text can stay behind. The tooltip keeps three. For Shift + F2 the caption ends in (S2) and
    // the tooltip in (Shift+F2).
    EXPECT_EQ(once, caption.left(1) + QString::fromUtf8(c.caption));
    EXPECT_EQ(RelabelSearchCaption(once, row), once);
    const QString tipOnce = RelabelSearchToolTip(toolTip, row);
    EXPECT_EQ(tipOnce, toolTip.left(3) + QString::fromUtf8(c.toolTip));
    EXPECT_EQ(RelabelSearchToolTip(tipOnce, row), tipOnce);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchKeyNameTest,
    ::testing::Values(KeyNameCase{"F1", "F1", {112, 0}, "(F1)", "(F1)"},
                      KeyNameCase{"LowerCaseF3", "f3", {114, 0}, "(F3)", "(F3)"},
                      KeyNameCase{"F4", "F4", {115, 0}, "(F4)", "(F4)"},
                      KeyNameCase{"ShiftF2", "Shift + F2", {113, 1}, "(S2)", "(Shift+F2)"},
                      KeyNameCase{"ShiftF4LowerCase", "shift + f4", {115, 1}, "(S4)", "(Shift+F4)"},
                      KeyNameCase{"UnknownBindsF2", "F5", {113, 0}, "(F2)", "(F2)"},
                      KeyNameCase{"EmptyBindsF2", "", {113, 0}, "(F2)", "(F2)"},
                      KeyNameCase{"NoBlanksIsUnknown", "Shift+F3", {113, 0}, "(F2)", "(F2)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyActionCase {
    const char* name;
    SearchKey next;
    SearchKey previous;
    SearchKey released;
    KeySource source;
    SearchAction expected;
};

class SearchKeyActionTest : public ::testing::TestWithParam<KeyActionCase> {};

TEST_P(SearchKeyActionTest, TestsWholePairs) {
    const KeyActionCase& c = GetParam();
    // The bindings go in as a pair with next first; the other way round, both actions would be
    // swapped.
    EXPECT_EQ(SearchActionForKey(c.released, {c.next, c.previous}, c.source), c.expected);
}

constexpr SearchKey F2{113, 0}, F3{114, 0}, ShiftF2{113, 1}, ShiftF3{114, 1}, CtrlF3{114, 2},
    Enter{13, 0}, ShiftEnter{13, 1};
// Code and shift state must both match: with Shift + F2 bound, F2 alone does nothing. Enter is in
// no binding, yet from the combo it searches forwards, with Shift too, and from the source box it
// does nothing. Empty bindings must not match a real key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchKeyActionTest,
    ::testing::Values(
        KeyActionCase{"F3Next", F3, F2, F3, KeySource::SourceBox, SearchAction::Next},
        KeyActionCase{"F2Previous", F3, F2, F2, KeySource::SourceBox, SearchAction::Previous},
        KeyActionCase{"CtrlF3Nothing", F3, F2, CtrlF3, KeySource::SourceBox, SearchAction::None},
        KeyActionCase{"ShiftF2Previous", F3, ShiftF2, ShiftF2, KeySource::SourceBox,
                      SearchAction::Previous},
        KeyActionCase{"F2AloneNothingWhenShiftBound", F3, ShiftF2, F2, KeySource::SourceBox,
                      SearchAction::None},
        // Bindings sharing a key: both work.
        KeyActionCase{"SharedKeyNext", F3, ShiftF3, F3, KeySource::SourceBox, SearchAction::Next},
        KeyActionCase{"SharedKeyPrevious", F3, ShiftF3, ShiftF3, KeySource::SourceBox,
                      SearchAction::Previous},
        KeyActionCase{"EnterInCombo", F3, F2, Enter, KeySource::SearchCombo, SearchAction::Next},
        KeyActionCase{"ShiftEnterInCombo", F3, F2, ShiftEnter, KeySource::SearchCombo,
                      SearchAction::Next},
        KeyActionCase{"EnterInBoxNothing", F3, F2, Enter, KeySource::SourceBox, SearchAction::None},
        KeyActionCase{"KeyInComboFollowsBinding", F3, F2, F2, KeySource::SearchCombo,
                      SearchAction::Previous},
        KeyActionCase{"UnboundBeforeApply", SearchKey{}, SearchKey{}, F3, KeySource::SourceBox,
                      SearchAction::None}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zembro
