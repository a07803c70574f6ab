#pragma once

#include <QString>

#include "app/file_dialog.h"

namespace rastik {

// The window's file dialogs, each keeping the name last chosen in it.
struct FileDialogs {
  FileDialogs();

  // The dialog with this key (its member's name), or nullptr.
  FileDialog* Find(const QString& key);

  FileDialog OpenDialog;
  FileDialog SaveDialog;
  FileDialog OpenActDialog;
  FileDialog OpenBmpDialog;
  FileDialog SaveBmpDialog;
  FileDialog OpenBmkDialog;
  FileDialog SaveBmkDialog;
  FileDialog OpenTM2dialog;
  FileDialog ExportPngDialog;
  FileDialog ImportPngDialog;
  FileDialog ExportTm2Dialog;
};

}  // namespace rastik
