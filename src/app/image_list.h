#pragma once

#include <QIcon>
#include <QList>

namespace rastik {

// The eight 16 x 16 tool pictures, painted on a transparent ground:
// 0 ruled sheet, 1 open folder, 2 floppy disk, 3 up arrow, 4 down arrow,
// 5 cross, 6 red square, 7 two green up arrows.
QList<QIcon> MakeImageList();

}  // namespace rastik
