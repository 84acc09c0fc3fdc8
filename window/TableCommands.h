// The commands of the window's tables (the layout view, the data view): each a context-menu
// action of the table, and all but the copy also a button beside it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

class QAbstractItemView;
class QBoxLayout;
class QWidget;

namespace zembro {

// The captions of the commands every table has.
inline constexpr std::u16string_view kCaptionTableCopy = u"コピー(&C)";
inline constexpr std::u16string_view kCaptionTableSaveCsv = u"CSVで保存(&S)...";
inline constexpr std::u16string_view kCaptionTableSaveJson = u"JSONで保存(&J)...";

struct TableCommand {
    const char* name;            // the action's object name; its button's adds "Button"
    std::u16string_view caption; // the menu caption; the button shows it without "..."
    std::function<void()> command;
    bool hasButton = true;
};

// The buttons go to buttons, owned by owner; the commands run while owner lives.
void AddTableCommands(QWidget* owner, QAbstractItemView* table, QBoxLayout* buttons,
                      std::initializer_list<TableCommand> commands);

} // namespace zembro
