/*
 * Sets up the window's file dialogs with their titles, filters and extensions, and finds one by
 * its key. The settings are plain data; nothing is shown on screen here.
 */
#include "app/file_dialogs.h"

namespace rastik {
namespace {

// The overwrite question and the picture preview are off unless asked for; fileName stays empty
// until a name is chosen or set.
FileDialog MakeDialog(const char* key, FileDialog::Kind kind, const QString& title, const QString& ext,
                      const QString& filter, bool overwrite = false, bool preview = false) {
  FileDialog d;
  d.key = key;
  d.kind = kind;
  d.title = title;
  d.defaultExt = ext;
  d.filter = filter;
  d.overwritePrompt = overwrite;
  d.picturePreview = preview;
  return d;
}

}  // namespace

FileDialogs::FileDialogs() {
  using K = FileDialog::Kind;
  // Description and pattern alternate, so this string holds two pairs: TXD files, then all files.
  const QString txd = "TXD Files (*.txd)|*.txd|All Files (*.*)|*.*";
  const QString bmp = "Windows Bitmap (*.bmp)|*.bmp";
  const QString bml = "Bookmark List (*.bml)|*.bml";
  const QString png = "PNG Image (*.png)|*.png";
  const QString tm2 = "TIM2 Image (*.tm2)|*.tm2";
  OpenDialog = MakeDialog("OpenDialog", K::Open, "Open TXD", ".txd", txd);
  SaveDialog = MakeDialog("SaveDialog", K::Save, "Save TXD", ".txd", txd, true);
  OpenActDialog = MakeDialog("OpenActDialog", K::Open, "Open ACT", ".act",
                             "Photoshop Palette (*.act)|*.act|All Files (*.*)|*.*");
  OpenBmpDialog = MakeDialog("OpenBmpDialog", K::Open, "Open BMP", ".bmp", bmp, false, true);
  SaveBmpDialog = MakeDialog("SaveBmpDialog", K::Save, "Save BMP", ".bmp", bmp, true, true);
  OpenBmkDialog = MakeDialog("OpenBmkDialog", K::Open, QString(), ".bml", bml);
  // Of the save dialogs, this one leaves the overwrite question off.
  SaveBmkDialog = MakeDialog("SaveBmkDialog", K::Save, QString(), ".bml", bml, false);
  OpenTM2dialog = MakeDialog("OpenTM2dialog", K::Open, "Open TM2", ".tm2", tm2);
  ExportPngDialog = MakeDialog("ExportPngDialog", K::Save, "Export PNG", ".png", png, true, true);
  ImportPngDialog = MakeDialog("ImportPngDialog", K::Open, "Import PNG", ".png", png, false, true);
  ExportTm2Dialog = MakeDialog("ExportTm2Dialog", K::Save, "Export TM2", ".tm2", tm2, true);
}

// The comparison is case sensitive, so "openDialog" finds nothing. A new dialog has to be added to
// this list as well as to the constructor. The pointer is to a member and is valid as long as this
// object.
FileDialog* FileDialogs::Find(const QString& key) {
  for (FileDialog* d : {&OpenDialog, &SaveDialog, &OpenActDialog, &OpenBmpDialog, &SaveBmpDialog, &OpenBmkDialog,
                        &SaveBmkDialog, &OpenTM2dialog, &ExportPngDialog, &ImportPngDialog, &ExportTm2Dialog})
    if (d->key == key) return d;
  return nullptr;
}

}  // namespace rastik
