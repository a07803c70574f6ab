#include "dialogs/goto_dialog.h"

namespace rastik {

TGotoDialog::TGotoDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Options");
}

}  // namespace rastik
