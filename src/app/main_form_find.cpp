// The Find menu: palettes, TIM2 pictures, the textures of dictionaries and
// textures without headers inside the archive, searched in the background
// on a snapshot of its bytes.
#include "app/finder_window.h"
#include "app/main_form.h"
#include "app/picture_area.h"

namespace rastik {

void TMainForm::FindPalettes() {
  // The window is made on the first call and reused. Connecting inside this test keeps one
  // connection; outside it, after a third call one Apply would run ApplyCandidate three times.
  if (!paletteFinder_) {
    paletteFinder_ = new PaletteFinderWindow(document_, this);
    connect(paletteFinder_, &PaletteFinderWindow::Apply, this,
            [this](const PaletteCandidate& candidate) { Run([this, candidate] { ApplyCandidate(candidate); }); });
  }
  // Runs on every call, so a reused window searches again for the picture and depth shown now.
  paletteFinder_->Find(image_->Picture(), state_.View.bpp);
  paletteFinder_->show();
  paletteFinder_->raise();
}

void TMainForm::FindTim2Pictures() {
  if (!tim2Finder_) {
    tim2Finder_ = new Tim2FinderWindow(document_, this);
    // The inner lambda has its own copy of the list, so Run does not depend on the signal's
    // argument staying alive.
    connect(tim2Finder_, &Tim2FinderWindow::Add, this,
            [this](const std::vector<TBookmarkNode>& found) { Run([this, found] { AddFoundBookmarks(found); }); });
  }
  tim2Finder_->Find();
  tim2Finder_->show();
  tim2Finder_->raise();
}

void TMainForm::FindDictionaryTextures() {
  if (!dictionaryFinder_) {
    dictionaryFinder_ = new DictionaryFinderWindow(document_, this);
    connect(dictionaryFinder_, &DictionaryFinderWindow::Add, this,
            [this](const std::vector<TBookmarkNode>& found) { Run([this, found] { AddFoundBookmarks(found); }); });
  }
  // Takes nothing from the view, so moving or resizing it first makes no difference to what is
  // asked for.
  dictionaryFinder_->Find();
  dictionaryFinder_->show();
  dictionaryFinder_->raise();
}

void TMainForm::FindTextures() {
  if (!rawTextureFinder_) {
    rawTextureFinder_ = new RawTextureFinderWindow(document_, this);
    connect(rawTextureFinder_, &RawTextureFinderWindow::Add, this,
            [this](const std::vector<TBookmarkNode>& found) { Run([this, found] { AddFoundBookmarks(found); }); });
  }
  // Depth and layout come from the current view, so both must be set before the command; its
  // offset and size are not passed.
  rawTextureFinder_->Find(state_.View.bpp, state_.View.layout);
  rawTextureFinder_->show();
  rawTextureFinder_->raise();
}

}  // namespace rastik
