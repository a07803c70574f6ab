#pragma once

#include <QTreeView>

namespace rastik {

class BookmarkListModel;

// The view of the bookmark list: a flat list with one picture and one
// caption an entry, single selection, renaming in place. It shows the
// model's own selection and passes keys and double clicks on to the window;
// everything else about the list lives in the model.
class BookmarkTree : public QTreeView {
  Q_OBJECT

 public:
  explicit BookmarkTree(QWidget* parent = nullptr);

  // Shows the list and its selection.
  void SetList(BookmarkListModel* list);

  // A key pressed in the list (not while a caption is being edited).
  Q_SIGNAL void KeyDown(int key);
  Q_SIGNAL void DoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace rastik
