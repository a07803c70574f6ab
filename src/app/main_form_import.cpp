// Picture export and import: Save BMP, Open BMP, Open TM2.
#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "bookmarks/cp1252.h"
#include "import/bmp_import.h"
#include "import/bmp_reader.h"
#include "import/tim2_import.h"
#include "common/file_io.h"

namespace rastik {

// Both picture dialogs offer the selected bookmark's name; otherwise they keep
// the name they last held. The name is a plain file name, never a folder.
void TMainForm::SetDefaultBmpName(FileDialog& dialog) {
  const TBookmarkNode* bookmark = bookmarks_.Bookmark(bookmarks_.Selected());
  if (!bookmark) return;
  QString name = QString::fromStdString(Cp1252ToUtf8(bookmark->Name));
  name.replace('/', '_').replace(QChar(0), '_');
  dialog.fileName = name + ".bmp";
}

void TMainForm::SaveBmpButtonClick() {
  SetDefaultBmpName(SaveBmpDialog);
  if (!prompts_.Execute(SaveBmpDialog)) return;
  state_.Surface.WriteBmpFile(LocalPath(SaveBmpDialog.fileName));
}

void TMainForm::OpenBmpButtonClick() {
  SetDefaultBmpName(OpenBmpDialog);
  if (!prompts_.Execute(OpenBmpDialog)) return;
  const TrueColourPicture picture = ReadBmpFile(LocalPath(OpenBmpDialog.fileName));
  ImportPicture(picture, state_.Surface, state_.Buffer, state_.View);
  RenderView();
}

void TMainForm::OpenTM2ActionExecute() {
  if (!prompts_.Execute(OpenTM2dialog)) return;
  const std::vector<std::uint8_t> file = ReadWholeFile(LocalPath(OpenTM2dialog.fileName));
  ImportTim2File(file, state_.Buffer, state_.Surface, state_.View);
  RenderView();
}

}  // namespace rastik
