/*
 * Turns rows of a command table into QActions: MakeCommands takes the rows in order and
 * MakeCommand wires each handler to the given route. The menu is optional; without one the actions
 * still answer to their shortcuts.
 */
#include "app/command_table.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace rastik {

QAction* MakeCommand(QWidget& window, const CommandRow& row, const QList<QIcon>& images, const CommandRoute& route) {
  auto* action = new QAction(row.caption, &window);
  action->setObjectName(row.name);
  action->setShortcuts(row.keys);
  action->setShortcutContext(Qt::WindowShortcut);
  if (row.image >= 0) action->setIcon(images.value(row.image));
  // A hint such as "Open|Opens a file" leaves the tooltip empty, and Qt then shows the caption;
  // the full hint stays in the property.
  action->setToolTip(row.hint.contains('|') ? QString() : row.hint);
  action->setProperty("hint", row.hint);
  action->setCheckable(row.checkable);
  if (row.run) {
    // Copies the route and the handler, so the action does not depend on the row outliving this
    // call.
    const auto run = [route, handler = row.run, keepNote = row.keepNote] { route(handler, keepNote); };
    if (row.checkable)
      QObject::connect(action, &QAction::toggled, action, run);
    else
      QObject::connect(action, &QAction::triggered, action, run);
  }
  window.addAction(action);  // shortcuts act anywhere in the window, the list too
  return action;
}

QList<QAction*> MakeCommands(QWidget& window, const QList<CommandRow>& rows, const QList<QIcon>& images,
                             const CommandRoute& route, QMenu* menu) {
  QList<QAction*> actions;
  for (const CommandRow& row : rows) {
    QAction* action = MakeCommand(window, row, images, route);
    if (menu) {
      if (row.separatorBefore) menu->addSeparator();
      menu->addAction(action);
    }
    actions << action;
  }
  return actions;
}

}  // namespace rastik
