#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <functional>
#include <optional>
#include <vector>

#include "app/archive_document.h"
#include "app/command_table.h"
#include "app/file_dialogs.h"
#include "palette/palette_finder.h"
#include "pictures/export_format.h"
#include "texture/view_step.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace rastik {

class BookmarkTree;
class PaletteCandidates;
class PaletteFinderWindow;
class PictureArea;
class Prompts;
class StatusArea;
class Tim2FinderWindow;
class DictionaryFinderWindow;
class RawTextureFinderWindow;

// "256 KiB", "3.5 MiB", "12 bytes".
QString SizeText(std::int64_t bytes);

// The main window: the picture area, the status bar, the bookmark panel, and
// the commands with their menus and tool bar. It shows the archive document
// and forwards commands to it: a handler asks the user through Prompts,
// calls the document or the core, and lets their errors go to Run, which
// shows them. Every command is a row of a table (main_form_commands.cpp).
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainForm(ArchiveDocument& document, Prompts& prompts, QWidget* parent = nullptr);
  ~TMainForm() override;

  ArchiveDocument& Document() { return document_; }
  BookmarkListModel& Bookmarks() { return document_.Bookmarks(); }
  PictureArea* Image() const { return image_; }
  // What Add of a finder does: the bookmarks appended in one step of the history.
  void AddFoundBookmarks(const std::vector<TBookmarkNode>& found);
  BookmarkTree* Tree() const { return tree_; }
  StatusArea* Status() const { return status_; }
  PaletteFinderWindow* PaletteFinder() const { return paletteFinder_; }
  PaletteCandidates* Candidates() const { return candidates_; }
  Tim2FinderWindow* Tim2Finder() const { return tim2Finder_; }
  DictionaryFinderWindow* DictionaryFinder() const { return dictionaryFinder_; }
  RawTextureFinderWindow* RawTextureFinder() const { return rawTextureFinder_; }
  // The action with this object name, for tests and scripts.
  QAction* Action(const QString& objectName) const;
  // The file dialog with this key ("OpenDialog", ...), for tests and scripts.
  FileDialog* Dialog(const QString& key) { return dialogs_.Find(key); }
  QString PanelText(int panel) const;  // 0 to 3
  QString StatusText() const;
  // The entry the list's selection event reported last, or none. It goes
  // invalid by itself when that entry is deleted.
  QModelIndex ClickedNode() const { return clickedNode_; }

  // Decodes the texture at the view into Surface and hands Surface over.
  void RenderView();
  void ShowViewInfo(std::int32_t width, std::int32_t height, std::int32_t bpp);
  // Hands Surface to the picture area.
  void ShowSurface();
  // Appends a bookmark; unless noSelect, selects its entry, which applies it.
  QModelIndex AddBookmark(const std::string& name, std::int32_t offset, std::int32_t width,
                          std::int32_t height, std::int32_t bpp, const Palette& palette,
                          bool noSelect);
  // The same for a whole bookmark, its layout included.
  QModelIndex AddBookmark(TBookmarkNode bookmark, bool noSelect);
  // Brings the view back to the selected bookmark after other commands moved it.
  void TreeDblClick();
  // The files named on the command line (names relative to the current
  // folder), opened as if dropped together.
  void OpenFilesGivenAtStart(const QStringList& arguments);
  // At start: the status note tells of unsaved work a journal keeps.
  void OfferKeptWork();

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Building the window.
  void CreateLayout();
  void CreateCommands();
  void CreateToolBar();
  void FormCreate();
  void ConnectDocument();
  void ConnectTree();
  void ConnectPictureArea();
  // Runs a command; an error it does not catch goes to the user here.
  void Run(const std::function<void()>& command, bool keepNote = false);

  // The view.
  void SetView(const ViewState& view, const Palette* palette = nullptr);
  // What the pixel inspector says of texture pixel (x, y).
  QString Inspect(std::int32_t x, std::int32_t y) const;
  void ShowStatus(const QString& text);
  void StepView(ViewStep step);
  void StepPalette(bool on);
  // The View menu's layouts: the view in another layout, the next one that
  // fits its depth, and the menu and status area following the view.
  void SetLayout(TextureLayout layout);
  void NextLayout();
  void ShowLayout();
  // Snap to the texture: the start and width near the view that look most
  // like a picture, or the view as it is, as the status note tells.
  void SnapToTexture();

  // The File and Edit menus' commands.
  void OpenButtonClick();
  void SaveButtonClick();
  void OpenActButtonClick();
  void GotoButtonClick();
  void SaveBmpButtonClick();
  void OpenBmpButtonClick();
  void GetPalButtonClick();
  void OpenTM2ActionExecute();
  void ReadPaletteAt(std::int32_t offset);
  // A candidate of the palette finder: Get palette at its offset, or the
  // colours of its 16-bit entries.
  void ApplyCandidate(const PaletteCandidate& candidate);
  // The View menu's palette candidate steps.
  void StepCandidate(bool on);
  void ConnectCandidates();
  // Their work once a file is chosen: the file name their dialog holds.
  // Dropped files take the same way.
  void OpenChosenArchive();
  void OpenChosenBookmarkList();
  void OpenChosenPalette();
  void ImportChosenBmp();
  void ImportChosenTim2();
  void ImportChosenPng();
  // Opens or imports each file by its kind, one after another, archives
  // first, as the matching command would once its dialog chose the file.
  void OpenDroppedFiles(const QStringList& paths);

  // The bookmark list's commands, their enabled states and its events.
  void AddActionExecute();
  void OpenActionExecute();
  void SaveActionExecute();
  void MoveUpActionExecute();
  void MoveDownActionExecute();
  void RemoveActionExecute();
  void ClearActionExecute();
  void UpdateActionExecute();
  void UpdateActions();
  void TreeChange(const QModelIndex& entry);
  void TreeKeyDown(int key);
  // Appends bookmarks without selecting them, as one step of the history.

  // The Image, History and Find menus' commands.
  void ExportPng();
  void ImportPng();
  void ExportTm2();
  void SetReimport(bool on);
  void ExportView(FileDialog& dialog, const QString& extension, ExportFormat format);
  using PictureReader = std::size_t (*)(const std::string& path, const ViewState& view, const TDIB& surface,
                                        TextureBuffer& buffer);
  void ImportChosenPicture(const FileDialog& dialog, const QString& command, PictureReader read);
  // Applies the bookmark list's default name rule to a picture dialog.
  void SetDefaultPictureName(FileDialog& dialog, const QString& extension);
  void PutBack(bool undo);
  void UpdateHistoryActions();
  // Unsaved work kept in a journal: the one the History menu acts on (the
  // open archive's, or before one is opened the newest), and what the
  // status note says of it, empty when there is none.
  std::optional<JournalEntry> OfferedWork() const;
  QString KeptWorkNote() const;
  void RestoreUnsavedWork();
  void DiscardUnsavedWork();
  void FindPalettes();
  void FindTim2Pictures();
  void FindDictionaryTextures();
  void FindTextures();
  void ShowReimported(const PictureExport& picture, bool shown);
  // The journal of unsaved work could not be written: said after the note.
  void ShowJournalTrouble(const QString& error);

  ArchiveDocument& document_;
  AppState& state_;  // the document's
  Prompts& prompts_;
  FileDialogs dialogs_;
  QList<QIcon> imageList_;
  PictureArea* image_ = nullptr;
  QFrame* panel_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  BookmarkTree* tree_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* panels_[4] = {};
  StatusArea* status_ = nullptr;
  PaletteFinderWindow* paletteFinder_ = nullptr;
  PaletteCandidates* candidates_ = nullptr;
  Tim2FinderWindow* tim2Finder_ = nullptr;
  DictionaryFinderWindow* dictionaryFinder_ = nullptr;
  RawTextureFinderWindow* rawTextureFinder_ = nullptr;
  bool centred_ = false;
  bool running_ = false;     // a command runs in Run
  QString journalTrouble_;  // what kept the journal from being written, told when it ends
  QPersistentModelIndex clickedNode_;
};

}  // namespace rastik
