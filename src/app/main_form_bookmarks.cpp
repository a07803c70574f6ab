// The bookmark list: its commands, its events and the list files.
#include <QFileInfo>

#include "app/bookmark_tree.h"
#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "bookmarks/bookmark_file.h"
#include "bookmarks/cp1252.h"

namespace rastik {

void TMainForm::ConnectTree() {
  tree_->OnChange = [this](TreeEntry* node) { TreeChange(node); };
  tree_->OnFreeNode = [this](TreeEntry* node) { TreeFreeNode(node); };
  tree_->OnGetText = [this](const TreeEntry* node) { return TreeGetText(node); };
  tree_->OnGetImageIndex = [this](const TreeEntry* node) { return TreeGetImageIndex(node); };
  tree_->OnNewText = [this](TreeEntry* node, const QString& text) { TreeNewText(node, text); };
  tree_->OnKeyDown = [this](int key) { TreeKeyDown(key); };
  tree_->OnDblClick = [this] { TreeDblClick(); };
  tree_->OnUserEvent = [this](const std::function<void()>& event) { Run(event); };
  connect(tree_, &BookmarkTree::StateChanged, this, &TMainForm::UpdateActions);
}

void TMainForm::DisconnectTree() {
  tree_->disconnect(this);
  tree_->OnChange = nullptr;
  tree_->OnFreeNode = nullptr;
  tree_->OnGetText = nullptr;
  tree_->OnGetImageIndex = nullptr;
  tree_->OnNewText = nullptr;
  tree_->OnKeyDown = nullptr;
  tree_->OnDblClick = nullptr;
  tree_->OnUserEvent = nullptr;
}

TBookmarkNode* TMainForm::AddBookmark(const std::string& name, std::int32_t offset,
                                      std::int32_t width, std::int32_t height, std::int32_t bpp,
                                      const Palette& palette, bool noSelect) {
  auto bookmark = std::make_unique<TBookmarkNode>(name, offset, width, height, bpp);
  bookmark->Palette = palette;
  TBookmarkNode* raw = bookmark.get();
  TreeEntry* node = tree_->Append(std::move(bookmark));
  if (!noSelect) tree_->Select(node);
  return raw;
}

void TMainForm::AddActionExecute() {
  const ViewState& v = state_.View;
  AddBookmark("Bookmark", v.offset, v.width, v.height, v.bpp, state_.Surface.ColourTable(), false);
  tree_->setFocus();
}

void TMainForm::UpdateActionExecute() {
  TreeEntry* node = tree_->Selected();
  if (!node || !node->bookmark) return;
  TBookmarkNode& b = *node->bookmark;
  b.Offset = state_.View.offset;
  b.Width = state_.View.width;
  b.Height = state_.View.height;
  b.Bpp = state_.View.bpp;
  b.Palette = state_.Surface.ColourTable();
}

void TMainForm::MoveUpActionExecute() {
  TreeEntry* node = tree_->Selected();
  if (TreeEntry* before = node ? tree_->Previous(node) : nullptr) tree_->MoveBefore(node, before);
}

void TMainForm::MoveDownActionExecute() {
  TreeEntry* node = tree_->Selected();
  if (TreeEntry* after = node ? tree_->Next(node) : nullptr) tree_->MoveAfter(node, after);
}

void TMainForm::RemoveActionExecute() {
  TreeEntry* node = tree_->Selected();
  TreeEntry* next = nullptr;
  std::exception_ptr failure;
  if (node) {
    next = tree_->Next(node);
    if (!next) next = tree_->Previous(node);
    // The last showing of the entry may fail (a size the surface cannot
    // take); the entry is gone all the same, so the delete goes on to its
    // end and the error is told once, after it.
    try {
      tree_->Delete(node);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  TreeChange(nullptr);
  if (next) tree_->Select(next);
  if (failure) std::rethrow_exception(failure);
}

void TMainForm::ClearActionExecute() {
  tree_->Clear();
  ClickedNode = nullptr;
}

void TMainForm::UpdateActions() {
  UpdateActionUpdate();
  MoveUpActionUpdate();
  MoveDownActionUpdate();
  RemoveActionUpdate();
  ClearActionUpdate();
}

void TMainForm::UpdateActionUpdate() { Action("UpdateAction")->setEnabled(tree_->Count() > 0); }

void TMainForm::MoveUpActionUpdate() {
  Action("MoveUpAction")->setEnabled(tree_->Count() > 0 && tree_->Selected() != tree_->First());
}

void TMainForm::MoveDownActionUpdate() {
  Action("MoveDownAction")->setEnabled(tree_->Count() > 0 && tree_->Selected() != tree_->Last());
}

void TMainForm::RemoveActionUpdate() { Action("RemoveAction")->setEnabled(tree_->Count() > 0); }
void TMainForm::ClearActionUpdate() { Action("ClearAction")->setEnabled(tree_->Count() > 0); }

void TMainForm::TreeChange(TreeEntry* node) {
  ClickedNode = node;
  if (!node || !node->bookmark) return;
  const TBookmarkNode& b = *node->bookmark;
  state_.View = {b.Offset, b.Width, b.Height, b.Bpp};
  state_.Surface.ChangeWidth(state_.View.width);
  state_.Surface.ChangeHeight(state_.View.height);
  state_.Surface.ColourTable() = b.Palette;
  state_.Surface.ApplyPalette();
  ShowViewInfo(state_.View.width, state_.View.height, state_.View.bpp);
  RenderView();
}

// Brings the view back to the selected bookmark after other commands moved it.
void TMainForm::TreeDblClick() {
  if (ClickedNode) TreeChange(ClickedNode);
}

void TMainForm::TreeFreeNode(TreeEntry* node) { node->bookmark.reset(); }

QString TMainForm::TreeGetText(const TreeEntry* node) const {
  if (!node || !node->bookmark) return {};
  return QString::fromStdString(Cp1252ToUtf8(node->bookmark->Name));
}

int TMainForm::TreeGetImageIndex(const TreeEntry*) const { return 0; }

void TMainForm::TreeKeyDown(int key) {
  if (key == Qt::Key_Delete) RemoveActionExecute();
}

void TMainForm::TreeNewText(TreeEntry* node, const QString& text) {
  if (node && node->bookmark) node->bookmark->Name = Utf8ToCp1252(text.toStdString());
}

void TMainForm::OpenActionExecute() {
  if (!prompts_.Execute(OpenBmkDialog)) return;
  const QString cannotOpen = "Cannot open \"" + QFileInfo(OpenBmkDialog.fileName).absoluteFilePath() + "\"";
  std::vector<TBookmarkNode> bookmarks;
  try {
    // The whole file is read and checked before the list is touched.
    bookmarks = ReadBookmarkFile(LocalPath(OpenBmkDialog.fileName));
  } catch (const BookmarkFileError& e) {
    prompts_.ShowMessage(QString::fromStdString(e.what()));
    return;
  } catch (const std::exception&) {
    prompts_.ShowMessage(cannotOpen);
    return;
  }
  try {
    tree_->Clear();
    ClickedNode = nullptr;
    for (const TBookmarkNode& b : bookmarks)
      AddBookmark(b.Name, b.Offset, b.Width, b.Height, b.Bpp, b.Palette, true);
    if (TreeEntry* first = tree_->First()) tree_->Select(first);
  } catch (const std::exception&) {
    prompts_.ShowMessage(cannotOpen);
  }
}

void TMainForm::SaveActionExecute() {
  SaveBmkDialog.fileName = OpenBmkDialog.fileName;
  if (!prompts_.Execute(SaveBmkDialog)) return;
  OpenBmkDialog.fileName = SaveBmkDialog.fileName;
  std::vector<TBookmarkNode> bookmarks;
  for (TreeEntry* node = tree_->First(); node; node = tree_->Next(node))
    if (node->bookmark) bookmarks.push_back(*node->bookmark);
  try {
    WriteBookmarkFile(LocalPath(SaveBmkDialog.fileName), bookmarks);
  } catch (const BookmarkFileError& e) {
    prompts_.ShowMessage(QString::fromStdString(e.what()));
  }
}

}  // namespace rastik
