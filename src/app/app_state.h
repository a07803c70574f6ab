#pragma once

#include "common/write_limit.h"
#include "texture/tdib.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

// The program-wide state every command works on. It lives from start-up to
// exit; the main window reaches it by reference.
struct AppState {
  TDIB Surface;                // the decoded picture with the current palette
  TextureBuffer Buffer;        // the whole archive
  ViewState View;              // offset 0, 512 x 512, 4 bits per pixel at start
  std::int32_t PaletteOffset = 0;  // last offset accepted by Get palette
  WriteLimit SaveLimit;            // none; a test sets one to fill the disk under a save

  // Start-up: Surface 8 bits, 512 x 512, all 0, grey ramp; empty archive.
  AppState() {
    Surface.SetChannelFormat(MakeChannelFormat(8, 8, 8));
    Surface.SetBitCount(8);
    Surface.ChangeWidth(512);
    Surface.ChangeHeight(512);
    Surface.FillPixels(0);
  }
};

}  // namespace rastik
