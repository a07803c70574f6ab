// The bookmark list: its commands, its events and the list files.
#include <QFileInfo>

#include "app/bookmark_tree.h"
#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "bookmarks/bookmark_file.h"
#include "bookmarks/cp1252.h"

namespace rastik {
namespace {

// Keeps what a command did to the list as one step of the history, also
// when the command ends with an error after it changed the list (showing
// the new bookmark can fail once it is in the list).
class ListEdit {
 public:
  ListEdit(ArchiveDocument& document, const char* text) : document_(document), text_(text) {
    document_.BeginListEdit();
  }
  ~ListEdit() {
    try {
      document_.EndListEdit(text_);
    } catch (...) {
      // No memory for the step: the edit stays, without its undo.
    }
  }
  ListEdit(const ListEdit&) = delete;
  ListEdit& operator=(const ListEdit&) = delete;

 private:
  ArchiveDocument& document_;
  const char* text_;
};

}  // namespace

void TMainForm::ConnectTree() {
  Bookmarks().OnChange = [this](const QModelIndex& entry) { TreeChange(entry); };
  Bookmarks().OnUserEvent = [this](const std::function<void()>& event) { Run(event); };
  connect(&Bookmarks(), &BookmarkListModel::StateChanged, this, &TMainForm::UpdateActions);
  connect(tree_, &BookmarkTree::KeyDown, this, [this](int key) { Run([this, key] { TreeKeyDown(key); }); });
  connect(tree_, &BookmarkTree::DoubleClicked, this, [this] { Run([this] { TreeDblClick(); }); });
}

QModelIndex TMainForm::AddBookmark(const std::string& name, std::int32_t offset, std::int32_t width,
                                   std::int32_t height, std::int32_t bpp, const Palette& palette,
                                   bool noSelect) {
  TBookmarkNode bookmark(name, offset, width, height, bpp);
  bookmark.Palette = palette;
  return AddBookmark(std::move(bookmark), noSelect);
}

QModelIndex TMainForm::AddBookmark(TBookmarkNode bookmark, bool noSelect) {
  const QModelIndex entry = Bookmarks().Append(std::move(bookmark));
  if (!noSelect) Bookmarks().Select(entry);
  return entry;
}

void TMainForm::AddActionExecute() {
  ListEdit edit(document_, "Add bookmark");
  const ViewState& v = state_.View;
  TBookmarkNode bookmark("Bookmark", v.offset, v.width, v.height, v.bpp);
  bookmark.Palette = state_.Surface.ColourTable();
  bookmark.Layout = v.layout;
  bookmark.StoredWidth = v.storedWidth;
  bookmark.StoredHeight = v.storedHeight;
  AddBookmark(std::move(bookmark), false);
  tree_->setFocus();
}

void TMainForm::AddFoundBookmarks(const std::vector<TBookmarkNode>& found) {
  ListEdit edit(document_, "Add found pictures");
  Bookmarks().AppendAll(found);
  status_->ShowNote(QString("Added %1 %2").arg(found.size()).arg(found.size() == 1 ? "bookmark" : "bookmarks"));
}

void TMainForm::UpdateActionExecute() {
  ListEdit edit(document_, "Update bookmark");
  TBookmarkNode* b = Bookmarks().Bookmark(Bookmarks().Selected());
  if (!b) return;
  b->Offset = state_.View.offset;
  b->Width = state_.View.width;
  b->Height = state_.View.height;
  b->Bpp = state_.View.bpp;
  b->Palette = state_.Surface.ColourTable();
  b->Layout = state_.View.layout;
  b->StoredWidth = state_.View.storedWidth;
  b->StoredHeight = state_.View.storedHeight;
}

void TMainForm::MoveUpActionExecute() {
  ListEdit edit(document_, "Move bookmark up");
  const QModelIndex entry = Bookmarks().Selected();
  Bookmarks().MoveBefore(entry, Bookmarks().Previous(entry));
}

void TMainForm::MoveDownActionExecute() {
  ListEdit edit(document_, "Move bookmark down");
  const QModelIndex entry = Bookmarks().Selected();
  Bookmarks().MoveAfter(entry, Bookmarks().Next(entry));
}

void TMainForm::RemoveActionExecute() {
  ListEdit edit(document_, "Delete bookmark");
  const QModelIndex entry = Bookmarks().Selected();
  QPersistentModelIndex next;
  std::exception_ptr failure;
  if (entry.isValid()) {
    next = Bookmarks().Next(entry);
    if (!next.isValid()) next = Bookmarks().Previous(entry);
    // The last showing of the entry may fail (a size the surface cannot
    // take); the entry is gone all the same, so the delete goes on to its
    // end and the error is told once, after it.
    try {
      Bookmarks().Delete(entry);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  TreeChange({});
  if (next.isValid()) Bookmarks().Select(next);
  if (failure) std::rethrow_exception(failure);
}

void TMainForm::ClearActionExecute() {
  ListEdit edit(document_, "Clear all");
  Bookmarks().Clear();
  clickedNode_ = QPersistentModelIndex();
}

// The enabled states of the bookmark actions and the layout the View menu
// checks, in one place: after every command and every change of the list.
void TMainForm::UpdateActions() {
  ShowLayout();
  const BookmarkListModel& list = Bookmarks();
  const bool any = list.Count() > 0;
  Action("UpdateAction")->setEnabled(any);
  Action("MoveUpAction")->setEnabled(any && list.Selected() != list.First());
  Action("MoveDownAction")->setEnabled(any && list.Selected() != list.Last());
  Action("RemoveAction")->setEnabled(any);
  Action("ClearAction")->setEnabled(any);
}


void TMainForm::TreeChange(const QModelIndex& entry) {
  clickedNode_ = entry;
  const TBookmarkNode* b = Bookmarks().Bookmark(entry);
  if (!b) return;
  const QString name = QString::fromStdString(Cp1252ToUtf8(b->Name));
  SetView(ViewOf(*b), &b->Palette);
  document_.SetPaletteSource("palette of " + name);
}

// Brings the view back to the selected bookmark after other commands moved it.
void TMainForm::TreeDblClick() {
  if (clickedNode_.isValid()) TreeChange(clickedNode_);
}

void TMainForm::TreeKeyDown(int key) {
  if (key == Qt::Key_Delete) RemoveActionExecute();
}

void TMainForm::OpenActionExecute() {
  if (prompts_.Execute(dialogs_.OpenBmkDialog)) OpenChosenBookmarkList();
}

void TMainForm::OpenChosenBookmarkList() {
  ListEdit edit(document_, "Open bookmark list");
  const QString& path = dialogs_.OpenBmkDialog.fileName;
  const Refusal cannotOpen("Cannot open \"" +
                           QFileInfo(path).absoluteFilePath().toStdString() + "\"");
  std::vector<TBookmarkNode> bookmarks;
  try {
    // The whole file is read and checked before the list is touched.
    bookmarks = ReadBookmarkFile(LocalPath(path));
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception&) {
    throw cannotOpen;
  }
  // From here on every failure, also that of showing the first bookmark,
  // is told in the same words; the list keeps what was loaded so far.
  try {
    Bookmarks().Clear();
    clickedNode_ = QPersistentModelIndex();
    for (const TBookmarkNode& b : bookmarks) AddBookmark(b, true);
    Bookmarks().Select(Bookmarks().First());
  } catch (const std::exception&) {
    throw cannotOpen;
  }
  document_.MarkListSaved();
  status_->ShowNote(QString("Opened %1: %2 bookmarks")
                        .arg(QFileInfo(path).fileName())
                        .arg(Bookmarks().Count()));
}

void TMainForm::SaveActionExecute() {
  dialogs_.SaveBmkDialog.fileName = dialogs_.OpenBmkDialog.fileName;
  if (!prompts_.Execute(dialogs_.SaveBmkDialog)) return;
  const QString& path = dialogs_.SaveBmkDialog.fileName;
  dialogs_.OpenBmkDialog.fileName = path;
  WriteBookmarkFile(LocalPath(path), Bookmarks().Bookmarks(), state_.SaveLimit);
  document_.MarkListSaved();
  status_->ShowNote(QString("Saved %1: %2 bookmarks")
                        .arg(QFileInfo(path).fileName())
                        .arg(Bookmarks().Count()));
}

}  // namespace rastik
