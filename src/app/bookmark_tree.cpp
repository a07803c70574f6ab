#include "app/bookmark_tree.h"

namespace rastik {

BookmarkTree::BookmarkTree(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(0);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
}

}  // namespace rastik
