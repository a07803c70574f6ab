#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <functional>

#include "app/app_state.h"
#include "app/bookmark_list_model.h"
#include "app/edit_history.h"
#include "app/file_dialog.h"
#include "app/reimport_watcher.h"
#include "pictures/export_format.h"
#include "texture/view_step.h"

class QFrame;
class QMenu;
class QLabel;
class QStatusBar;
class QToolBar;

namespace rastik {

class BookmarkTree;
class PaletteFinderWindow;
class PictureArea;
class Tim2FinderWindow;
class StatusArea;
class Prompts;

// The main window: the picture area, the status bar, the bookmark panel, the
// actions with their menus and tool bar, and the commands' handlers. The
// handlers ask the user through Prompts, call the core and let its errors go
// to Run, which shows them.
// "256 KiB", "3.5 MiB", "12 bytes".
QString SizeText(std::int64_t bytes);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainForm(AppState& state, Prompts& prompts, QWidget* parent = nullptr);
  ~TMainForm() override;

  AppState& State() { return state_; }
  PictureArea* Image() const { return image_; }
  BookmarkTree* Tree() const { return tree_; }
  BookmarkListModel& Bookmarks() { return bookmarks_; }
  // The action with this object name, for tests and scripts.
  QAction* Action(const QString& objectName) const;
  QString PanelText(int panel) const;  // 0 to 3

  // Decodes the texture at the view into Surface and hands Surface over.
  void RenderView();
  void ShowViewInfo(std::int32_t width, std::int32_t height, std::int32_t bpp);
  // Hands Surface to the picture area.
  void ShowSurface();
  // Moves the view: the view state, the size of Surface, the palette when
  // one is given, the status bar, and the texture decoded there.
  void SetView(const ViewState& view, const Palette* palette = nullptr);
  // What the pixel inspector says of texture pixel (x, y).
  QString Inspect(std::int32_t x, std::int32_t y) const;
  // Where the palette of Surface came from, as the status area says it.
  void SetPaletteSource(const QString& source);
  const QString& PaletteSource() const { return paletteSource_; }
  // Get palette's work once the offset is known.
  void ReadPaletteAt(std::int32_t offset);
  // Enabled states of the bookmark actions.
  void UpdateActions();

  // Appends a bookmark; unless noSelect, selects its entry, which applies it.
  QModelIndex AddBookmark(const std::string& name, std::int32_t offset, std::int32_t width,
                          std::int32_t height, std::int32_t bpp, const Palette& palette,
                          bool noSelect);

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

  // The work of the open and import commands once a file is chosen: the
  // file name their dialog holds. Dropped files take the same way.
  void OpenChosenArchive();
  void OpenChosenBookmarkList();
  void OpenChosenPalette();
  void ImportChosenBmp();
  void ImportChosenTim2();
  // Opens or imports each file by its kind, one after another, archives
  // first, as the matching command would once its dialog chose the file.
  void OpenDroppedFiles(const QStringList& paths);
  // The files named on the command line (names relative to the current
  // folder), opened as if dropped together.
  void OpenFilesGivenAtStart(const QStringList& arguments);

  // Events of the bookmark list.
  void TreeChange(const QModelIndex& entry);
  void TreeDblClick();
  void TreeKeyDown(int key);

  // The dialogs' remembered state.
  FileDialog OpenDialog;
  FileDialog SaveDialog;
  FileDialog OpenActDialog;
  FileDialog OpenBmpDialog;
  FileDialog SaveBmpDialog;
  FileDialog OpenBmkDialog;
  FileDialog SaveBmkDialog;
  FileDialog OpenTM2dialog;
  FileDialog ExportPngDialog;
  FileDialog ImportPngDialog;
  FileDialog ExportTm2Dialog;

  // The 17 actions, in the order of the action list.
  QAction* AddAction = nullptr;
  QAction* UpdateAction = nullptr;
  QAction* OpenAction = nullptr;
  QAction* SaveAction = nullptr;
  QAction* MoveUpAction = nullptr;
  QAction* MoveDownAction = nullptr;
  QAction* RemoveAction = nullptr;
  QAction* ClearAction = nullptr;
  QAction* OpenBMP = nullptr;
  QAction* SaveBMP = nullptr;
  QAction* GotoAction = nullptr;
  QAction* GetPalette = nullptr;
  QAction* OpenTXDAction = nullptr;
  QAction* SaveTXDAction = nullptr;
  QAction* OpenActAction = nullptr;
  QAction* FileExitAction = nullptr;
  QAction* OpenTM2Action = nullptr;

  // Find menu.
  QAction* FindPalettesAction = nullptr;
  QAction* FindTim2Action = nullptr;
  void FindPalettes();
  void FindTim2Pictures();
  PaletteFinderWindow* PaletteFinder() const { return paletteFinder_; }
  Tim2FinderWindow* Tim2Finder() const { return tim2Finder_; }
  // Appends bookmarks without selecting them, as one step of the history.
  void AddFoundBookmarks(const std::vector<TBookmarkNode>& found);

  // Image menu.
  QAction* ExportPngAction = nullptr;
  QAction* ImportPngAction = nullptr;
  QAction* ExportTm2Action = nullptr;
  QAction* ReimportAction = nullptr;
  void ExportPng();
  void ImportPng();
  void ExportTm2();
  void ImportChosenPng();
  // History menu.
  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  EditHistory& History() { return history_; }
  // Keeps an edit of the bookmark list as one step, if the list changed.
  void RecordListChange(const QString& text);
  // A command is editing the list: its selections on the way are not the
  // user's, and the step is recorded when it ends.
  void BeginListEdit() { ++listEdits_; }
  void EndListEdit(const QString& text) {
    --listEdits_;
    RecordListChange(text);
  }

  // The status area to the right of the four panels, and what the last
  // command said there.
  StatusArea* Status() const { return status_; }
  QString StatusText() const;
  void ShowStatus(const QString& text);
  ReimportWatcher& Reimport() { return reimport_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void ConnectTree();
  void CreateActions();
  void CreateMenus();
  void CreateImageMenu();
  void CreateViewMenu();
  void CreateFindMenu();
  void StepView(ViewStep step);
  void StepPalette(bool on);
  void ConnectPictureArea();
  void CreateHistoryMenu();
  void UpdateHistoryActions();
  // Runs an import that may write `ranges` of the archive and keeps it as
  // one step of the history, unless it changed nothing.
  // Returns what the import changed in the archive.
  ArchiveChange::Difference RecordImport(const QString& text, const std::vector<ArchiveRange>& ranges,
                                         const ViewState& view, const std::function<void()>& import);
  // "Imported tower.bmp: 800 bytes changed (h9542 to hA3BD)", and how many
  // of the picture's colours took the nearest entry when any did.
  static QString ImportNote(const QString& file, const ArchiveChange::Difference& changed,
                            std::size_t nearestColours = 0);
  static QString ChangeNote(const QString& file, const ArchiveChange::Difference& changed);
  ListStep::List CurrentList() const;
  void ApplyArchiveStep(const ArchiveChange& change, bool undo, const ArchiveStep::State& state,
                        bool paletteChanged);
  void ApplyListStep(const ListStep::List& list);
  // Brings a changed export back into the place it came from; false when the
  // file cannot be read as a whole picture yet.
  bool ReimportChanged(const PictureExport& picture);
  void ConnectReimport();
  // Remembers a file just written from the view, for re-import on save.
  void Exported(const QString& path);
  void CreateLayout();
  QAction* MakeAction(const QString& name, const QString& caption, const QKeySequence& shortcut,
                      int image, const QString& hint, void (TMainForm::*handler)());
  // Runs a command; an error it does not catch goes to the user here.
  void Run(const std::function<void()>& command);
  // Applies the bookmark list's default name rule to a picture dialog.
  void SetDefaultPictureName(FileDialog& dialog, const QString& extension);
  void ExportView(FileDialog& dialog, const QString& extension, ExportFormat format);
  using PictureReader = std::size_t (*)(const std::string& path, const ViewState& view, const TDIB& surface,
                                        TextureBuffer& buffer);
  void ImportChosenPicture(const FileDialog& dialog, const QString& command, PictureReader read);

  AppState& state_;
  Prompts& prompts_;
  QList<QIcon> imageList_;
  PictureArea* image_ = nullptr;
  QFrame* panel_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  BookmarkTree* tree_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* panels_[4] = {};
  StatusArea* status_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  PaletteFinderWindow* paletteFinder_ = nullptr;
  Tim2FinderWindow* tim2Finder_ = nullptr;
  ReimportWatcher reimport_;
  EditHistory history_;
  ListStep::List listSnapshot_;  // the list as the history last saw it
  int listEdits_ = 0;            // > 0 while a command edits the list
  QString historyError_;         // what went wrong while a step was put back
  QString paletteSource_ = "grey";
  QString reimportError_;
  bool centred_ = false;
  BookmarkListModel bookmarks_;

 public:
  // The entry the list's selection event reported last, or none. It goes
  // invalid by itself when that entry is deleted. Declared after the model,
  // so that it goes first.
  QPersistentModelIndex ClickedNode;
};

}  // namespace rastik
