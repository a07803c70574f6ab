#pragma once

#include <QTreeView>

namespace rastik {

// The bookmark list beside the picture: a flat list, one bookmark an entry.
class BookmarkTree : public QTreeView {
  Q_OBJECT

 public:
  explicit BookmarkTree(QWidget* parent = nullptr);
};

}  // namespace rastik
