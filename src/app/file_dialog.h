#pragma once

#include <QString>

namespace rastik {

// What the window needs of one of its file dialogs. The object outlives the
// dialog on screen: it keeps the file name last chosen in it (or set into it
// by a command) and opens with that name.
struct FileDialog {
  enum class Kind { Open, Save };

  Kind kind = Kind::Open;
  QString key;           // names the dialog where its folder is remembered
  QString title;         // empty: the toolkit's own title
  QString filter;        // description|pattern pairs, "|" separated
  QString defaultExt;    // with the dot, appended to a typed name without one
  bool overwritePrompt = false;
  bool picturePreview = false;
  QString fileName;
};

}  // namespace rastik
