// The Find menu: palettes and TIM2 pictures inside the archive, searched in
// the background.
#include <QMenuBar>

#include "app/finder_window.h"
#include "app/main_form.h"
#include "app/picture_area.h"

namespace rastik {
namespace {

std::vector<std::uint8_t> Bytes(const TextureBuffer& buffer) {
  return {buffer.Data(), buffer.Data() + buffer.Size()};
}

}  // namespace

void TMainForm::CreateFindMenu() {
  FindPalettesAction = new QAction("Find palettes...", this);
  FindPalettesAction->setObjectName("FindPalettesAction");
  FindPalettesAction->setShortcut(QKeySequence("Ctrl+Shift+P"));
  connect(FindPalettesAction, &QAction::triggered, this, [this] { Run([this] { FindPalettes(); }); });
  FindTim2Action = new QAction("Find TIM2 pictures...", this);
  FindTim2Action->setObjectName("FindTim2Action");
  FindTim2Action->setShortcut(QKeySequence("Ctrl+Shift+T"));
  connect(FindTim2Action, &QAction::triggered, this, [this] { Run([this] { FindTim2Pictures(); }); });
  for (QAction* a : {FindPalettesAction, FindTim2Action}) addAction(a);
  QMenu* menu = menuBar()->addMenu("F&ind");
  menu->setObjectName("FindMenu");
  menu->addAction(FindPalettesAction);
  menu->addAction(FindTim2Action);
}

void TMainForm::FindPalettes() {
  if (!paletteFinder_) {
    paletteFinder_ = new PaletteFinderWindow(this);
    connect(paletteFinder_, &PaletteFinderWindow::Apply, this,
            [this](std::int32_t offset) { Run([this, offset] { ReadPaletteAt(offset); }); });
  }
  paletteFinder_->Find(Bytes(state_.Buffer), image_->Picture(), state_.View.bpp);
  paletteFinder_->show();
  paletteFinder_->raise();
}

void TMainForm::FindTim2Pictures() {
  if (!tim2Finder_) {
    tim2Finder_ = new Tim2FinderWindow(this);
    connect(tim2Finder_, &Tim2FinderWindow::Add, this,
            [this](const std::vector<TBookmarkNode>& found) { Run([this, found] { AddFoundBookmarks(found); }); });
  }
  tim2Finder_->Find(Bytes(state_.Buffer));
  tim2Finder_->show();
  tim2Finder_->raise();
}

}  // namespace rastik
