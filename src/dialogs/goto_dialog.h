#pragma once

#include <QDialog>

namespace rastik {

// The options dialog of Go to: offset, width, height and depth of the view.
class TGotoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TGotoDialog(QWidget* parent = nullptr);
};

}  // namespace rastik
