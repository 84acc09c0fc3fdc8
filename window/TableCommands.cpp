/*
 * Turns each table command into a context-menu action of the table and, unless it opts out, a push
 * button in the given layout, both running the same function.
 */
#include "window/TableCommands.h"

#include "ui/QtText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace zembro {

void AddTableCommands(QWidget* owner, QAbstractItemView* table, QBoxLayout* buttons,
                      std::initializer_list<TableCommand> commands) {
    // Under this policy Qt builds the context menu from the table's own actions, so addAction
    // below is enough to show a command there.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const TableCommand& command : commands) {
        auto* action = new QAction(FromView(command.caption), table);
        action->setObjectName(QString::fromLatin1(command.name));
        QObject::connect(action, &QAction::triggered, owner, command.command);
        table->addAction(action);
        if (!command.hasButton) {
            continue;
        }
        // Just the dots go: "CSVで保存(&S)..." becomes "CSVで保存(&S)", so the button keeps its
        // mnemonic.
        QString caption = FromView(command.caption);
        caption.remove(QStringLiteral("..."));
        auto* button = new QPushButton(caption, owner);
        button->setObjectName(QString::fromLatin1(command.name) + QStringLiteral("Button"));
        QObject::connect(button, &QPushButton::clicked, owner, command.command);
        buttons->addWidget(button);
    }
}

} // namespace zembro
