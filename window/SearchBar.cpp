/*
 * Lays out a search row of a label, an editable history combo and two buttons, and runs its
 * searches in a text box handed over from outside. A search starts from a button click or from the
 * release of a bound key seen by the event filter; both paths end in RunSearch, where 0 means next
 * and 1 previous. The same two numbers index the buttons and the stored key codes and shift
 * states. The combo's item list itself holds the history. SearchIn has to supply the text box
 * before a search can run.
 */
#include "window/SearchBar.h"

#include "ui/DialogSeam.h"
#include "ui/Keys.h"
#include "ui/QtText.h"
#include "ui/Twips.h"
#include "window/WindowTexts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace zembro {

namespace {

// A negative width or height becomes 0; left and top are passed on as they are.
void SetGeometryPx(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

SearchBar::SearchBar(QWidget* parent, const QAction* toggle) : QWidget(parent), toggle_(toggle) {
    setObjectName(QStringLiteral("Picture2"));
    auto* label = new QLabel(FromView(kCaptionLabel2), this);
    label->setObjectName(QStringLiteral("Label2"));
    SetGeometryPx(label, Px(120), Px(120), Px(735), Px(255));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("CmbSearch"));
    // Has to come before the calls below: a combo that is not editable has no line edit, so
    // lineEdit() would return null.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert); // the search keeps the history itself
    // No inline completion: with "ABC" in the history, typing "AB" must search "AB", and "abc"
    // must stay "abc". Without a completer the combo also matches its items with regard to case
    // when the edit is finished. The history stays the drop-down list.
    combo_->setCompleter(nullptr);
    combo_->setMaxVisibleItems(10);
    SetGeometryPx(combo_, Px(1080), Px(60), Px(2655), Px(300));
    // Typed keys reach the combo itself, which holds the focus for its line edit and hands the
    // keys on to it without passing its event filters; keys sent to the line edit directly
    // pass them.
    combo_->installEventFilter(this);
    combo_->lineEdit()->installEventFilter(this);
    combo_->view()->installEventFilter(this);
    const struct {
        int index;
        const char* name;
        std::u16string_view caption;
        std::u16string_view toolTip;
        // In twips. Button 1 stands to the left of button 0: 3840 + 855 = 4695, which leaves a gap
        // of 105 before 4800.
        std::int32_t left;
    } searchButtons[] = {
        {0, "BtnSearch(0)", kCaptionBtnSearch0, kToolTipBtnSearch0, 4800},
        {1, "BtnSearch(1)", kCaptionBtnSearch1, kToolTipBtnSearch1, 3840},
    };
    for (const auto& b : searchButtons) {
        auto* button = new QPushButton(FromView(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(FromView(b.toolTip));
        // A click does not take the focus; only Tab does.
        button->setFocusPolicy(Qt::TabFocus);
        SetGeometryPx(button, Px(b.left), Px(80), Px(855), Px(300));
        // Copied by value because the lambda outlives both the loop and the local array that b
        // refers to.
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { RunSearch(index); });
        buttons_[static_cast<std::size_t>(b.index)] = button;
    }
}

// Without the filter on the box, the bound keys would work only from the combo.
void SearchBar::SearchIn(QPlainTextEdit* box) {
    box_ = box;
    box_->installEventFilter(this);
}

// An inch has 1440 twips, so 120 twips at 96 dpi are 8 pixels. Tops and heights use the horizontal
// dpi too, so both directions scale alike.
int SearchBar::Px(double twips) const {
    return PixelsFromTwips(twips, logicalDpiX());
}

// Records the search text in the history, then searches until an occurrence is selected or the
// user declines to go on from the other end. With the toggle off or the text empty it ends without
// a message.
void SearchBar::RunSearch(int index) {
    if (!toggle_->isChecked()) {
        return;
    }
    // Read before clear(), which empties the edit line together with the items.
    const QString s = combo_->currentText();
    if (!s.isEmpty()) {
        QStringList history;
        for (int i = 0; i < combo_->count(); ++i) {
            history << combo_->itemText(i);
        }
        UpdateSearchHistory(history, s);
        combo_->clear();
        combo_->addItems(history);
        combo_->setCurrentIndex(0);
        combo_->setEditText(s);
    }
    for (;;) {
        const QString t = combo_->currentText();
        if (t.isEmpty()) {
            return;
        }
        // The raw text has one character per cursor position, paragraph separators included, so an
        // index found in it can be used as a position.
        const QString text = box_->document()->toRawText();
        QTextCursor cursor = box_->textCursor();
        // The selection's start, not its end, keeps a previous search from finding the selected
        // hit again: with a 3-letter hit at 10, only the first 10 + 3 - 1 = 12 characters count,
        // and that hit needs 13.
        const qsizetype caret = cursor.selectionStart();
        const qsizetype found = index == 0
                                    ? FindNextOccurrence(text, t, caret, cursor.selectedText())
                                    : FindPreviousOccurrence(text, t, caret);
        if (found >= 0) {
            cursor.setPosition(static_cast<int>(found));
            // The anchor stays at the start and the caret goes to the end: a hit at 5 of length 3
            // selects positions 5 to 8.
            cursor.setPosition(static_cast<int>(found + t.size()), QTextCursor::KeepAnchor);
            box_->setTextCursor(cursor);
            box_->setFocus();
            return;
        }
        const QString question = FromView(kSearchNotFound) + QStringLiteral("\r\n") +
                                 FromView(index == 0 ? kSearchAgainFromTop : kSearchAgainFromEnd);
        if (Dialogs().ShowMessage(window(), question, MessageIcon::Question,
                                  MessageButtons::YesNo) != MessageAnswer::Yes) {
            box_->setFocus();
            return;
        }
        // Setting the caret outside the text (an empty box) is skipped.
        const qsizetype restart = index == 0 ? 0 : text.size() - 1;
        if (restart >= 0) {
            cursor.setPosition(static_cast<int>(restart));
            // The next round reads the caret back from the box, so the move must be stored there.
            // In a text of ten characters the previous search restarts at 9, the next search at 0.
            box_->setTextCursor(cursor);
        }
    }
}

// Slot 0 takes the next key and slot 1 the previous one, matching buttons_. The labels are
// rewritten from their present text.
void SearchBar::ApplySearchKeys(const std::string& nextKeyName,
                                const std::string& previousKeyName) {
    const std::string* names[] = {&nextKeyName, &previousKeyName};
    for (std::size_t i = 0; i < 2; ++i) {
        const SearchKeyName& row = LookUpSearchKeyName(QString::fromStdString(*names[i]));
        searchKeyCode_[i] = static_cast<std::int16_t>(row.key.code);
        searchKeyShift_[i] = static_cast<std::int16_t>(row.key.shift);
        buttons_[i]->setText(RelabelSearchCaption(buttons_[i]->text(), row));
        buttons_[i]->setToolTip(RelabelSearchToolTip(buttons_[i]->toolTip(), row));
    }
}

std::vector<std::string> SearchBar::History() const {
    std::vector<std::string> entries;
    for (int i = 0; i < combo_->count(); ++i) {
        entries.push_back(combo_->itemText(i).toStdString());
    }
    return entries;
}

// Adds at the end, so feeding back the entries of History in their order keeps that order.
void SearchBar::AppendHistory(const std::string& entry) {
    combo_->addItem(QString::fromStdString(entry));
}

// Empties the edit line only; the history items stay.
void SearchBar::ClearSearchText() {
    combo_->setEditText(QString());
}

// Returns true when a binding matched, whether or not the search found anything, and the event
// filter then swallows the release.
bool SearchBar::HandleSearchKey(const QKeyEvent& event, KeySource source) {
    // Windows sends one key-up after an auto-repeated key; Qt sends one per repeat.
    if (event.isAutoRepeat()) {
        return false;
    }
    const std::array<SearchKey, 2> bindings = {SearchKey{searchKeyCode_[0], searchKeyShift_[0]},
                                               SearchKey{searchKeyCode_[1], searchKeyShift_[1]}};
    switch (SearchActionForKey(SearchKeyFromEvent(event), bindings, source)) {
    case SearchAction::Next:
        RunSearch(0);
        return true;
    case SearchAction::Previous:
        RunSearch(1);
        return true;
    case SearchAction::None:
        break;
    }
    return false;
}

// Removing the key makes each press good for one release, so a second release event for the same
// key starts no further search.
bool SearchBar::TakePressed(KeySource source, int key) {
    std::vector<int>& pressed = pressed_[source == KeySource::SourceBox ? 0 : 1];
    const auto found = std::find(pressed.begin(), pressed.end(), key);
    if (found == pressed.end()) {
        return false;
    }
    pressed.erase(found);
    return true;
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    // Esc in the open history list closes the list, as in any drop-down, instead of going to
    // the window's cancel button and ending the program.
    if (event->type() == QEvent::ShortcutOverride && watched == combo_->view() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Esc as an ordinary key press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    const bool inBox = watched == box_;
    // The combo and its line edit share one list, so a key that passes both is noted once.
    const bool inCombo = watched == combo_ || watched == combo_->lineEdit();
    if (inBox || inCombo) {
        const KeySource source = inBox ? KeySource::SourceBox : KeySource::SearchCombo;
        std::vector<int>& pressed = pressed_[inBox ? 0 : 1];
        switch (event->type()) {
        case QEvent::FocusIn:
            // A key pressed here but released elsewhere would otherwise stay in the list.
            pressed.clear();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key held down since before the focus arrived shows up here only as repeats and is
            // not counted as pressed.
            if (!key->isAutoRepeat() &&
                std::find(pressed.begin(), pressed.end(), key->key()) == pressed.end()) {
                pressed.push_back(key->key());
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A release without its press here is ignored, such as that of an Enter whose press
            // closed a dialog.
            if (key->isAutoRepeat() || !TakePressed(source, key->key())) {
                break;
            }
            return HandleSearchKey(*key, source);
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembro
