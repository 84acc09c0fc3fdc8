// The search bar Picture2: the combo CmbSearch with the search text and its history, the next and
// previous buttons, and the two search keys, which run the searches from the combo and from the
// source box.
#pragma once

#include "window/Search.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

namespace zembro {

class SearchBar : public QWidget {
    Q_OBJECT

public:
    // toggle: the menu item whose check mark says whether the bar is on; while it is off,
    // nothing is searched.
    SearchBar(QWidget* parent, const QAction* toggle);
    // The box that is searched, whose key releases run the searches too. Given after the bar is
    // made, since the window makes the bar first (the order of the focus chain).
    void SearchIn(QPlainTextEdit* box);

    // One search step: index 0 the next occurrence, 1 the previous one, with the question to
    // go on from the other end when there is none.
    void RunSearch(int index);
    // Binds the keys named as in the settings and relabels the two buttons.
    void ApplySearchKeys(const std::string& nextKeyName, const std::string& previousKeyName);
    // [0] the next search, [1] the previous search; 0 until ApplySearchKeys first runs.
    const std::array<std::int16_t, 2>& SearchKeyCode() const { return searchKeyCode_; }
    // The shift mask that must go with each key (1 Shift, 2 Ctrl, 4 Alt).
    const std::array<std::int16_t, 2>& SearchKeyShift() const { return searchKeyShift_; }

    // The history, the most recent first.
    std::vector<std::string> History() const;
    void AppendHistory(const std::string& entry);
    // Empties the search text; the history stays.
    void ClearSearchText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleSearchKey(const QKeyEvent& event, KeySource source);
    // A search runs on a key's release, and only on the release of a key whose press the same
    // part received: an Enter pressed in a dialog or a box and released after the focus came
    // back is not a search. Forgotten when the part gets the focus again.
    bool TakePressed(KeySource source, int key);
    int Px(double twips) const;

    QPlainTextEdit* box_ = nullptr;
    const QAction* toggle_;
    QComboBox* combo_ = nullptr;
    std::array<QPushButton*, 2> buttons_{}; // BtnSearch(0) next, BtnSearch(1) previous
    std::array<std::int16_t, 2> searchKeyCode_{};
    std::array<std::int16_t, 2> searchKeyShift_{};
    // The keys pressed and not yet released in the source box [0] and in the combo [1].
    std::array<std::vector<int>, 2> pressed_;
};

} // namespace zembro
