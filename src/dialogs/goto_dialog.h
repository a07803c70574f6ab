#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "texture/view_state.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rastik {

// The options dialog of Go to: where the texture lies and what shape it has.
// One instance lives for the whole program; ShowOptions fills every control
// anew each time, so nothing typed survives a Cancel.
class TGotoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TGotoDialog(QWidget* parent = nullptr);

  // Fills the controls and shows the dialog modally; true when closed with OK.
  bool ShowOptions(std::int32_t offset, std::int32_t width, std::int32_t height, std::int32_t bpp);
  // Shows the dialog filled with the view; on OK the view as read from it.
  std::optional<ViewState> Ask(const ViewState& view);
  // The number in each edit, or -1 when its text is not a signed number.
  std::int32_t ReadOffset() const;
  std::int32_t ReadWidth() const;
  std::int32_t ReadHeight() const;
  // 4 when "4 bpp" is checked, otherwise 8.
  std::int32_t ReadBpp() const;

  QLineEdit* GotoEdit = nullptr;
  QLineEdit* WidthEdit = nullptr;
  QLineEdit* HeightEdit = nullptr;
  QRadioButton* Radio4 = nullptr;
  QRadioButton* Radio8 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
};

}  // namespace rastik
