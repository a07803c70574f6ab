#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QIcon;
class QMenu;
class QWidget;

namespace rastik {

// One command as a row of a table: what the factory makes its QAction from.
// Adding a command to the window is adding a row to its menu's table.
struct CommandRow {
  const char* name;  // the action's objectName, by which tests and scripts find it
  QString caption{};
  QList<QKeySequence> keys{};
  std::function<void()> run{};  // the handler, run through the window's error route
  int image = -1;             // picture of the image list, or none
  // The action list's hint. One of the form "short|long" is the list's
  // own: it is no tooltip of a menu command.
  QString hint{};
  bool separatorBefore = false;  // in its menu
  bool checkable = false;        // runs on each toggle, also one a program makes
  bool keepNote = false;         // leaves what the last command said (zoom)
};

// How a window runs a handler: its one error route.
using CommandRoute = std::function<void(const std::function<void()>& handler, bool keepNote)>;

// Makes the row's action, owned by `window` and acting anywhere in it.
QAction* MakeCommand(QWidget& window, const CommandRow& row, const QList<QIcon>& images, const CommandRoute& route);

// Makes each row's action and adds it to `menu` (when given), separators
// where the rows ask for them.
QList<QAction*> MakeCommands(QWidget& window, const QList<CommandRow>& rows, const QList<QIcon>& images,
                             const CommandRoute& route, QMenu* menu = nullptr);

}  // namespace rastik
