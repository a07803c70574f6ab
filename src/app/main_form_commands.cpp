// Every command of the window, as one table per menu. A command is added by
// adding a row; the factory (command_table.h) makes its action and routes
// its handler through Run.
#include <QActionGroup>
#include <QMenuBar>
#include <tuple>
#include <QToolBar>
#include <QToolButton>

#include "app/main_form.h"
#include "app/picture_area.h"

namespace rastik {
namespace {

// Builds the window's commands, their menus and the bookmark tool bar. Command rows pair an object
// name, caption, shortcuts and handler; MakeCommands turns them into actions whose handlers go
// through Run, so errors are shown and enabled states refreshed in one place. CreateCommands has
// to run before CreateToolBar, because the tool bar, like the File and Edit menus, looks up
// finished actions by object name. Both need the widgets and tool pictures the constructor
// prepares first. A null or empty shortcut text gives an empty key list, so that command has no
// key.
QList<QKeySequence> Keys(const char* key) { return key && *key ? QList<QKeySequence>{QKeySequence(key)} : QList<QKeySequence>{}; }

// The View menu's steps: Ctrl moves the offset, Ctrl+Shift by fixed amounts,
// Alt changes the size; none of these keys is taken by the list or another
// command.
struct StepRow {
  // The object name that Action() searches for among the window's direct children, so it has to
  // differ from every other action's name.
  const char* name;
  const char* caption;
  const char* shortcut;
  ViewStep step;
  // Left out in most rows and so false. WidthMoreAction sets it, which divides the steps that move
  // the offset from those that change the size or depth.
  bool separatorBefore = false;
};

// The rows appear in the View menu in this order. Each carries only a ViewStep value; StepView
// does the work, so a new step needs its enum value handled there as well as a row here.
constexpr StepRow kSteps[] = {
    {"OffsetOnAction", "Next byte", "Ctrl+Right", ViewStep::kOffsetOn},
    {"OffsetBackAction", "Previous byte", "Ctrl+Left", ViewStep::kOffsetBack},
    {"RowOnAction", "Next row", "Ctrl+Down", ViewStep::kRowOn},
    {"RowBackAction", "Previous row", "Ctrl+Up", ViewStep::kRowBack},
    {"TextureOnAction", "Next texture", "Ctrl+PgDown", ViewStep::kTextureOn},
    {"TextureBackAction", "Previous texture", "Ctrl+PgUp", ViewStep::kTextureBack},
    {"PageOnAction", "Forward h100", "Ctrl+Shift+Right", ViewStep::kPageOn},
    {"PageBackAction", "Back h100", "Ctrl+Shift+Left", ViewStep::kPageBack},
    {"BlockOnAction", "Forward h800", "Ctrl+Shift+Down", ViewStep::kBlockOn},
    {"BlockBackAction", "Back h800", "Ctrl+Shift+Up", ViewStep::kBlockBack},
    {"WidthMoreAction", "Width + 16", "Alt+Right", ViewStep::kWidthMore, true},
    {"WidthLessAction", "Width - 16", "Alt+Left", ViewStep::kWidthLess},
    {"WidthDoubleAction", "Width x 2", "Alt+Shift+Right", ViewStep::kWidthDouble},
    {"WidthHalveAction", "Width / 2", "Alt+Shift+Left", ViewStep::kWidthHalve},
    {"HeightDoubleAction", "Height x 2", "Alt+Shift+Down", ViewStep::kHeightDouble},
    {"HeightHalveAction", "Height / 2", "Alt+Shift+Up", ViewStep::kHeightHalve},
    {"DepthAction", "Other depth (4 / 8 bpp)", "Ctrl+D", ViewStep::kOtherDepth},
};

}  // namespace

// The order of calls matters twice: an action must exist before a menu can look it up by name, and
// the menus stand in the menu bar in the order they are added, which is File, Edit, History, View,
// Find, Image.
void TMainForm::CreateCommands() {
  // Run empties the status note before a command unless keepNote is set, turns exceptions into
  // message boxes and calls UpdateActions at the end. A handler called around this route would get
  // none of that.
  const CommandRoute route = [this](const std::function<void()>& handler, bool keepNote) { Run(handler, keepNote); };
  // Wraps a member function without arguments as a closure. The method pointer is copied into it,
  // so the closure stays valid after CreateCommands returns.
  auto handler = [this](void (TMainForm::*method)()) { return [this, method] { (this->*method)(); }; };
  using F = TMainForm;

  // The 17 actions of the action list, in its order. The eight bookmark
  // actions live on the tool bar, the rest in the File and Edit menus. The
  // hint of Save bookmark list ends in one backslash; it is not a typo.
  const QList<CommandRow> actionList = {
      {"AddAction", "Add bookmark", Keys("Ctrl+A"), handler(&F::AddActionExecute), 0, "Add bookmark"},
      {"UpdateAction", "Update bookmark", Keys("F5"), handler(&F::UpdateActionExecute), 7, "Update bookmark"},
      {"OpenAction", "Open bookmark list", Keys("Ctrl+O"), handler(&F::OpenActionExecute), 1, "Open bookmark list"},
      {"SaveAction", "Save bookmark list", Keys("Ctrl+S"), handler(&F::SaveActionExecute), 2, "Save bookmark list\\"},
      {"MoveUpAction", "Move bookmark up", {}, handler(&F::MoveUpActionExecute), 3, "Move bookmark up"},
      {"MoveDownAction", "Move bookmark down", {}, handler(&F::MoveDownActionExecute), 4, "Move bookmark down"},
      {"RemoveAction", "Delete bookmark", {}, handler(&F::RemoveActionExecute), 5, "Delete bookmark"},
      {"ClearAction", "Clear all", {}, handler(&F::ClearActionExecute), 6, "Clear all"},
      {"OpenBMP", "Open BMP...", Keys("F3"), handler(&F::OpenBmpButtonClick)},
      {"SaveBMP", "Save BMP...", {}, handler(&F::SaveBmpButtonClick)},
      {"GotoAction", "Go to...", Keys("Ctrl+G"), handler(&F::GotoButtonClick)},
      {"GetPalette", "Get palette...", Keys("F8"), handler(&F::GetPalButtonClick)},
      {"OpenTXDAction", "Open TXD...", {}, handler(&F::OpenButtonClick)},
      {"SaveTXDAction", "Save TXD...", {}, handler(&F::SaveButtonClick)},
      {"OpenActAction", "Open ACT...", {}, handler(&F::OpenActButtonClick)},
      {"FileExitAction", "E&xit", {}, [this] { close(); }, -1, "Exit|Quits the application"},
      {"OpenTM2Action", "Open TM2...", Keys("Ctrl+T"), handler(&F::OpenTM2ActionExecute)},
  };
  // No menu is passed here: these actions are only made, and are placed later by menuOf and
  // CreateToolBar. The numbers 0 to 7 in the rows pick pictures from imageList_, which must be
  // filled by now.
  MakeCommands(*this, actionList, imageList_, route);

  // The File and Edit menus hold actions of the list, as they always did.
  auto menuOf = [this](const char* caption, const char* name, const QStringList& items) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    for (const QString& item : items) {
      // A leading dash marks a separator and the rest is its object name: "-N1" adds a separator
      // called N1. Any other item must be the exact name of an action made above, since Action()
      // gives null for an unknown one.
      if (item.startsWith('-'))
        menu->addSeparator()->setObjectName(item.mid(1));
      else
        menu->addAction(Action(item));
    }
  };
  menuOf("File", "File1", {"OpenTXDAction", "SaveTXDAction", "-N1", "FileExitAction"});
  menuOf("Edit", "Edit1",
         {"GotoAction", "-N3", "OpenActAction", "GetPalette", "-N2", "OpenBMP", "SaveBMP", "-N4", "OpenTM2Action"});

  // Commands beyond the File and Edit menus live in menus of their own,
  // with shortcuts that none of the 17 actions use.
  auto newMenu = [this](const char* caption, const char* name) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    return menu;
  };
  // Redo has two shortcuts, so its key list is written out; Keys takes a single one.
  MakeCommands(*this,
               {
                   {"UndoAction", "&Undo", Keys("Ctrl+Z"), [this] { PutBack(true); }},
                   {"RedoAction", "&Redo", {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")},
                    [this] { PutBack(false); }},
                   {"RestoreWorkAction", "Restore unsaved work", Keys("Ctrl+Alt+R"), handler(&F::RestoreUnsavedWork),
                    -1, "Reopen the archive and do again the work a closed window or a crash left unsaved", true},
                   {"DiscardWorkAction", "Discard unsaved work", {}, handler(&F::DiscardUnsavedWork), -1,
                    "Remove the unsaved work that is kept; Undo brings it back"},
               },
               imageList_, route, newMenu("&History", "HistoryMenu"));

  // All rows of the View menu are gathered in one list first, so steps, snapping, palettes and
  // zoom come out in the order they are pushed.
  QList<CommandRow> view;
  for (const StepRow& s : kSteps) {
    // The closure keeps its own copy of the step, as it runs long after the loop variable is gone.
    const ViewStep step = s.step;
    view.push_back({s.name, s.caption, Keys(s.shortcut), [this, step] { StepView(step); }, -1, {}, s.separatorBefore});
  }
  view.push_back({"SnapAction", "Snap to texture", Keys("Ctrl+K"), [this] { SnapToTexture(); }, -1,
                  "Move the view to the start and width nearby that look most like a picture", true});
  // Beside Get palette's F8.
  view.push_back({"PaletteOnAction", "Next palette", Keys("F9"), [this] { StepPalette(true); }, -1, {}, true});
  view.push_back({"PaletteBackAction", "Previous palette", Keys("F7"), [this] { StepPalette(false); }});
  // The palette finder's candidates for the view, best first.
  view.push_back({"CandidateOnAction", "Next palette candidate", Keys("Shift+F9"), [this] { StepCandidate(true); }});
  view.push_back(
      {"CandidateBackAction", "Previous palette candidate", Keys("Shift+F7"), [this] { StepCandidate(false); }});
  // Zoom in and out take the platform's standard keys, which can be several for one command. The
  // closures read image_ when they run, not now.
  CommandRow zoom[] = {
      {"ZoomInAction", "Zoom in", QKeySequence::keyBindings(QKeySequence::ZoomIn), [this] { image_->ZoomIn(); }},
      {"ZoomOutAction", "Zoom out", QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { image_->ZoomOut(); }},
      {"ZoomFitAction", "Fit", Keys("Ctrl+0"), [this] { image_->SetZoom(PictureArea::kFit); }},
      {"ZoomActualAction", "Actual pixels", Keys("Ctrl+1"), [this] { image_->SetZoom(1); }},
  };
  zoom[0].separatorBefore = true;
  for (CommandRow& row : zoom) {
    // Without this, Run would wipe the note of the last real command at each zoom.
    row.keepNote = true;
    view.push_back(row);
  }
  QMenu* viewMenu = newMenu("&View", "ViewMenu");
  MakeCommands(*this, view, imageList_, route, viewMenu);

  // How the pixels lie in the bytes: one of them at a time, those that do
  // not fit the depth greyed out.
  viewMenu->addSeparator();
  QMenu* layouts = viewMenu->addMenu("&Layout");
  layouts->setObjectName("LayoutMenu");
  QList<CommandRow> layoutRows;
  for (const auto& [name, caption, layout] :
       {std::tuple{"LayoutSwizzledAction", "Swizzled", TextureLayout::kSwizzled},
        std::tuple{"LayoutLinearAction", "Linear", TextureLayout::kLinear},
        std::tuple{"LayoutLinearHighAction", "Linear, high nibble first", TextureLayout::kLinearHighFirst},
        std::tuple{"LayoutNative4Action", "Native 4-bit", TextureLayout::kNative4}}) {
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const TextureLayout chosen = layout;
    layoutRows.push_back({name, caption, {}, [this, chosen] { SetLayout(chosen); }});
  }
  // An action group is exclusive by default, so checking one layout unchecks the one before.
  // UpdateActions calls ShowLayout after each command, which keeps the mark in step with the view.
  auto* group = new QActionGroup(this);
  for (QAction* action : MakeCommands(*this, layoutRows, imageList_, route, layouts)) {
    action->setCheckable(true);
    group->addAction(action);
  }
  // Made in a call of its own so that it stays out of the group: it is a plain command, not a
  // layout to be checked.
  CommandRow next{"NextLayoutAction", "Next layout", Keys("Ctrl+L"), [this] { NextLayout(); }};
  next.separatorBefore = true;
  MakeCommands(*this, {next}, imageList_, route, layouts);

  MakeCommands(*this,
               {
                   {"FindPalettesAction", "Find palettes...", Keys("Ctrl+Shift+P"), handler(&F::FindPalettes)},
                   {"FindTim2Action", "Find TIM2 pictures...", Keys("Ctrl+Shift+T"), handler(&F::FindTim2Pictures)},
                   {"FindDictionariesAction", "Textures of dictionaries...", Keys("Ctrl+Shift+D"),
                    handler(&F::FindDictionaryTextures)},
                   {"FindRawTexturesAction", "Find textures...", Keys("Ctrl+Shift+X"), handler(&F::FindTextures)},
               },
               imageList_, route, newMenu("F&ind", "FindMenu"));

  // Qt flips a checkable action before it reports the trigger, so isChecked already gives the new
  // state. The action is looked up when the command runs, since it does not exist yet while its
  // row is built.
  CommandRow reimport{"ReimportAction", "Re-import on save", Keys("Ctrl+Shift+R"),
                      [this] { SetReimport(Action("ReimportAction")->isChecked()); }, -1,
                      "After an export, put the picture back each time a paint program saves it"};
  reimport.separatorBefore = reimport.checkable = reimport.keepNote = true;
  CommandRow levels{"RebuildLevelsAction", "Mip levels on import", {},
                    [this] { document_.SetRebuildsLevels(Action("RebuildLevelsAction")->isChecked()); }, -1,
                    "A picture put into the first level of a dictionary texture makes its further levels again"};
  levels.checkable = levels.keepNote = true;
  MakeCommands(*this,
               {
                   {"ExportPngAction", "Export PNG...", Keys("Ctrl+E"), handler(&F::ExportPng)},
                   {"ImportPngAction", "Import PNG...", Keys("Ctrl+I"), handler(&F::ImportPng)},
                   {"ExportTm2Action", "Export TM2...", Keys("Ctrl+Shift+E"), handler(&F::ExportTm2), -1, {}, true},
                   reimport,
                   levels,
               },
               imageList_, route, newMenu("&Image", "ImageMenu"));
  // The document holds this setting, so the first check mark is taken from it; from then on the
  // user's choice goes the other way, through SetRebuildsLevels.
  Action("RebuildLevelsAction")->setChecked(document_.RebuildsLevels());
}

// The bookmark actions live only on the tool bar: 23-pixel buttons, an
// 8-pixel gap after the two file buttons.
void TMainForm::CreateToolBar() {
  auto addButton = [this](const char* name) {
    QAction* action = Action(name);
    toolBar_->addAction(action);
    // The tool bar makes the button itself in addAction, so it can be fetched and sized only after
    // that call.
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
      button->setFixedSize(23, 22);
      button->setAutoRaise(true);
    }
  };
  addButton("OpenAction");
  addButton("SaveAction");
  // The widths fill the bar exactly: eight buttons of 23 pixels are 184, and the gap of 8 makes
  // 192, which is the panel's 194 less 2 as set in CreateLayout. A further button or a wider gap
  // needs more room there.
  auto* gap = new QWidget(toolBar_);
  gap->setObjectName("ToolButton9");
  gap->setFixedSize(8, 22);
  toolBar_->addWidget(gap);
  for (const char* name :
       {"AddAction", "UpdateAction", "MoveUpAction", "MoveDownAction", "RemoveAction", "ClearAction"})
    addButton(name);
}

}  // namespace rastik
