// The view: decoding, the status bar and Go to.
#include "app/main_form.h"

#include <QLabel>

#include "app/picture_area.h"
#include "dialogs/goto_dialog.h"
#include "texture/texture_codec.h"

namespace rastik {

void TMainForm::RenderView() {
  DecodeView(state_.Buffer, state_.View, state_.Surface);
  ShowSurface();
}

void TMainForm::ShowSurface() { image_->SetPicture(state_.Surface); }

void TMainForm::ShowViewInfo(std::int32_t width, std::int32_t height, std::int32_t bpp) {
  if (width < 1 || height < 1 || bpp < 1) {
    for (int i = 0; i < 3; ++i) panels_[i]->clear();
    return;
  }
  panels_[0]->setText(QString("Width: %1").arg(width));
  panels_[1]->setText(QString("Height: %1").arg(height));
  panels_[2]->setText(QString("%1 bpp").arg(bpp));
}

void TMainForm::GotoButtonClick() {
  ViewState& view = state_.View;
  if (!gotoDialog_->ShowOptions(view.offset, view.width, view.height, view.bpp)) return;
  // Stored as read, -1 for a text that is not a number.
  view.offset = gotoDialog_->ReadOffset();
  view.width = gotoDialog_->ReadWidth();
  view.height = gotoDialog_->ReadHeight();
  view.bpp = gotoDialog_->ReadBpp();
  // A size the surface cannot take ends the command here, with its error.
  state_.Surface.ChangeWidth(view.width);
  state_.Surface.ChangeHeight(view.height);
  ShowViewInfo(view.width, view.height, view.bpp);
  RenderView();
}

}  // namespace rastik
