#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <functional>

#include "app/app_state.h"
#include "app/file_dialog.h"

class QFrame;
class QLabel;
class QStatusBar;
class QToolBar;

namespace rastik {

class BookmarkTree;
class PictureArea;
struct TBookmarkNode;
struct TreeEntry;
class Prompts;
class TGotoDialog;

// The main window: the picture area, the status bar, the bookmark panel, the
// actions with their menus and tool bar, and the commands' handlers. The
// handlers ask the user through Prompts, call the core and show its errors.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainForm(AppState& state, Prompts& prompts, QWidget* parent = nullptr);
  ~TMainForm() override;

  void SetGotoDialog(TGotoDialog* dialog) { gotoDialog_ = dialog; }
  TGotoDialog* GotoDialog() const { return gotoDialog_; }

  AppState& State() { return state_; }
  PictureArea* Image() const { return image_; }
  BookmarkTree* Tree() const { return tree_; }
  QAction* Action(const QString& objectName) const;
  QString PanelText(int panel) const;  // 0 to 3

  // Decodes the texture at the view into Surface and hands Surface over.
  void RenderView();
  void ShowViewInfo(std::int32_t width, std::int32_t height, std::int32_t bpp);
  // Hands Surface to the picture area.
  void ShowSurface();
  // Enabled states of the bookmark actions.
  void UpdateActions();

  // Appends a bookmark entry; unless noSelect, selects it, which applies it.
  TBookmarkNode* AddBookmark(const std::string& name, std::int32_t offset, std::int32_t width,
                             std::int32_t height, std::int32_t bpp, const Palette& palette,
                             bool noSelect);
  // The entry the list's selection event reported last, or none.
  TreeEntry* ClickedNode = nullptr;

  // Command handlers, one per action.
  void OpenButtonClick();
  void SaveButtonClick();
  void OpenActButtonClick();
  void GotoButtonClick();
  void SaveBmpButtonClick();
  void OpenBmpButtonClick();
  void GetPalButtonClick();
  void OpenTM2ActionExecute();
  void AddActionExecute();
  void OpenActionExecute();
  void SaveActionExecute();
  void MoveUpActionExecute();
  void MoveDownActionExecute();
  void RemoveActionExecute();
  void ClearActionExecute();
  void UpdateActionExecute();

  // Update handlers of the bookmark actions.
  void UpdateActionUpdate();
  void MoveUpActionUpdate();
  void MoveDownActionUpdate();
  void RemoveActionUpdate();
  void ClearActionUpdate();

  // Events of the bookmark list.
  void TreeChange(TreeEntry* node);
  void TreeDblClick();
  void TreeFreeNode(TreeEntry* node);
  QString TreeGetText(const TreeEntry* node) const;
  int TreeGetImageIndex(const TreeEntry* node) const;
  void TreeKeyDown(int key);
  void TreeNewText(TreeEntry* node, const QString& text);

  // The dialogs' remembered state.
  FileDialog OpenDialog;
  FileDialog SaveDialog;
  FileDialog OpenActDialog;
  FileDialog OpenBmpDialog;
  FileDialog SaveBmpDialog;
  FileDialog OpenBmkDialog;
  FileDialog SaveBmkDialog;
  FileDialog OpenTM2dialog;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void ConnectTree();
  void DisconnectTree();
  void CreateActions();
  void CreateMenus();
  void CreateLayout();
  QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     int image, const QString& hint, void (TMainForm::*handler)());
  // Runs a command; an error it does not catch goes to the error box.
  void Run(const std::function<void()>& command);
  // Applies the bookmark list's default name rule to a picture dialog.
  void SetDefaultBmpName(FileDialog& dialog);

  AppState& state_;
  Prompts& prompts_;
  TGotoDialog* gotoDialog_ = nullptr;
  QList<QIcon> imageList_;
  QList<QAction*> actions_;
  PictureArea* image_ = nullptr;
  QFrame* panel_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  BookmarkTree* tree_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* panels_[4] = {};
  bool centred_ = false;
};

}  // namespace rastik
