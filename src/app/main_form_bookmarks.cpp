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
  ListEdit(TMainForm& form, const char* text) : form_(form), text_(text) { form_.BeginListEdit(); }
  ~ListEdit() {
    try {
      form_.EndListEdit(text_);
    } catch (...) {
      // No memory for the step: the edit stays, without its undo.
    }
  }
  ListEdit(const ListEdit&) = delete;
  ListEdit& operator=(const ListEdit&) = delete;

 private:
  TMainForm& form_;
  const char* text_;
};

}  // namespace

void TMainForm::ConnectTree() {
  bookmarks_.OnChange = [this](const QModelIndex& entry) { TreeChange(entry); };
  bookmarks_.OnUserEvent = [this](const std::function<void()>& event) { Run(event); };
  connect(&bookmarks_, &BookmarkListModel::StateChanged, this, &TMainForm::UpdateActions);
  connect(tree_, &BookmarkTree::KeyDown, this, [this](int key) { Run([this, key] { TreeKeyDown(key); }); });
  connect(tree_, &BookmarkTree::DoubleClicked, this, [this] { Run([this] { TreeDblClick(); }); });
}

QModelIndex TMainForm::AddBookmark(const std::string& name, std::int32_t offset, std::int32_t width,
                                   std::int32_t height, std::int32_t bpp, const Palette& palette,
                                   bool noSelect) {
  TBookmarkNode bookmark(name, offset, width, height, bpp);
  bookmark.Palette = palette;
  const QModelIndex entry = bookmarks_.Append(std::move(bookmark));
  if (!noSelect) bookmarks_.Select(entry);
  return entry;
}

void TMainForm::AddActionExecute() {
  ListEdit edit(*this, "Add bookmark");
  const ViewState& v = state_.View;
  AddBookmark("Bookmark", v.offset, v.width, v.height, v.bpp, state_.Surface.ColourTable(), false);
  tree_->setFocus();
}

void TMainForm::AddFoundBookmarks(const std::vector<TBookmarkNode>& found) {
  ListEdit edit(*this, "Add found pictures");
  for (const TBookmarkNode& b : found) AddBookmark(b.Name, b.Offset, b.Width, b.Height, b.Bpp, b.Palette, true);
  status_->ShowNote(QString("Added %1 %2").arg(found.size()).arg(found.size() == 1 ? "bookmark" : "bookmarks"));
}

void TMainForm::UpdateActionExecute() {
  ListEdit edit(*this, "Update bookmark");
  TBookmarkNode* b = bookmarks_.Bookmark(bookmarks_.Selected());
  if (!b) return;
  b->Offset = state_.View.offset;
  b->Width = state_.View.width;
  b->Height = state_.View.height;
  b->Bpp = state_.View.bpp;
  b->Palette = state_.Surface.ColourTable();
}

void TMainForm::MoveUpActionExecute() {
  ListEdit edit(*this, "Move bookmark up");
  const QModelIndex entry = bookmarks_.Selected();
  bookmarks_.MoveBefore(entry, bookmarks_.Previous(entry));
}

void TMainForm::MoveDownActionExecute() {
  ListEdit edit(*this, "Move bookmark down");
  const QModelIndex entry = bookmarks_.Selected();
  bookmarks_.MoveAfter(entry, bookmarks_.Next(entry));
}

void TMainForm::RemoveActionExecute() {
  ListEdit edit(*this, "Delete bookmark");
  const QModelIndex entry = bookmarks_.Selected();
  QPersistentModelIndex next;
  std::exception_ptr failure;
  if (entry.isValid()) {
    next = bookmarks_.Next(entry);
    if (!next.isValid()) next = bookmarks_.Previous(entry);
    // The last showing of the entry may fail (a size the surface cannot
    // take); the entry is gone all the same, so the delete goes on to its
    // end and the error is told once, after it.
    try {
      bookmarks_.Delete(entry);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  TreeChange({});
  if (next.isValid()) bookmarks_.Select(next);
  if (failure) std::rethrow_exception(failure);
}

void TMainForm::ClearActionExecute() {
  ListEdit edit(*this, "Clear all");
  bookmarks_.Clear();
  ClickedNode = QPersistentModelIndex();
}

void TMainForm::UpdateActions() {
  UpdateActionUpdate();
  MoveUpActionUpdate();
  MoveDownActionUpdate();
  RemoveActionUpdate();
  ClearActionUpdate();
}

void TMainForm::UpdateActionUpdate() { UpdateAction->setEnabled(bookmarks_.Count() > 0); }

void TMainForm::MoveUpActionUpdate() {
  MoveUpAction->setEnabled(bookmarks_.Count() > 0 && bookmarks_.Selected() != bookmarks_.First());
}

void TMainForm::MoveDownActionUpdate() {
  MoveDownAction->setEnabled(bookmarks_.Count() > 0 && bookmarks_.Selected() != bookmarks_.Last());
}

void TMainForm::RemoveActionUpdate() { RemoveAction->setEnabled(bookmarks_.Count() > 0); }
void TMainForm::ClearActionUpdate() { ClearAction->setEnabled(bookmarks_.Count() > 0); }

void TMainForm::TreeChange(const QModelIndex& entry) {
  ClickedNode = entry;
  const TBookmarkNode* b = bookmarks_.Bookmark(entry);
  if (!b) return;
  const QString name = QString::fromStdString(Cp1252ToUtf8(b->Name));
  SetView(ViewOf(*b), &b->Palette);
  SetPaletteSource("palette of " + name);
}

// Brings the view back to the selected bookmark after other commands moved it.
void TMainForm::TreeDblClick() {
  if (ClickedNode.isValid()) TreeChange(ClickedNode);
}

void TMainForm::TreeKeyDown(int key) {
  if (key == Qt::Key_Delete) RemoveActionExecute();
}

void TMainForm::OpenActionExecute() {
  if (prompts_.Execute(OpenBmkDialog)) OpenChosenBookmarkList();
}

void TMainForm::OpenChosenBookmarkList() {
  ListEdit edit(*this, "Open bookmark list");
  const Refusal cannotOpen("Cannot open \"" +
                           QFileInfo(OpenBmkDialog.fileName).absoluteFilePath().toStdString() + "\"");
  std::vector<TBookmarkNode> bookmarks;
  try {
    // The whole file is read and checked before the list is touched.
    bookmarks = ReadBookmarkFile(LocalPath(OpenBmkDialog.fileName));
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception&) {
    throw cannotOpen;
  }
  // From here on every failure, also that of showing the first bookmark,
  // is told in the same words; the list keeps what was loaded so far.
  try {
    bookmarks_.Clear();
    ClickedNode = QPersistentModelIndex();
    for (const TBookmarkNode& b : bookmarks)
      AddBookmark(b.Name, b.Offset, b.Width, b.Height, b.Bpp, b.Palette, true);
    bookmarks_.Select(bookmarks_.First());
  } catch (const std::exception&) {
    throw cannotOpen;
  }
  status_->ShowNote(QString("Opened %1: %2 bookmarks")
                        .arg(QFileInfo(OpenBmkDialog.fileName).fileName())
                        .arg(bookmarks_.Count()));
}

void TMainForm::SaveActionExecute() {
  SaveBmkDialog.fileName = OpenBmkDialog.fileName;
  if (!prompts_.Execute(SaveBmkDialog)) return;
  OpenBmkDialog.fileName = SaveBmkDialog.fileName;
  WriteBookmarkFile(LocalPath(SaveBmkDialog.fileName), bookmarks_.Bookmarks(), state_.SaveLimit);
  status_->ShowNote(QString("Saved %1: %2 bookmarks")
                        .arg(QFileInfo(SaveBmkDialog.fileName).fileName())
                        .arg(bookmarks_.Count()));
}

}  // namespace rastik
