#pragma once

#include <QIcon>
#include <QImage>

namespace rastik {

// The caption of the main window and of every message and error box.
inline constexpr const char* kApplicationTitle = "Rastik";

// The application's own icon, for the window and the desktop: a block of
// coloured tiles, two of them trading places as the console's layout does.
QImage PaintApplicationIcon(int size);
QIcon ApplicationIcon();

// The application's name and icon. No display name is set: Qt would append
// it to the title of every dialog.
void ConfigureApplication();

}  // namespace rastik
