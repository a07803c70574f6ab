// Palette commands: Open ACT and Get palette. They change colours only; the
// pixels are not decoded again.
#include <QFileInfo>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "common/hex_unit.h"
#include "palette/act_file.h"
#include "palette/archive_palette.h"

namespace rastik {

void TMainForm::OpenActButtonClick() {
  if (prompts_.Execute(dialogs_.OpenActDialog)) OpenChosenPalette();
}

void TMainForm::OpenChosenPalette() {
  const QString& path = dialogs_.OpenActDialog.fileName;
  document_.SetPalette(LoadActPalette(LocalPath(path)), "palette " + QFileInfo(path).fileName());
  ShowSurface();
}

void TMainForm::GetPalButtonClick() {
  // Cancel gives the prefilled text back, so it reads again from the last offset.
  const QString text = prompts_.InputBox("Get palette", "Offset:",
                                         QString::fromStdString(FormatHexOffset(state_.PaletteOffset)), 255);
  const std::string number = text.toStdString();
  if (!IsUnsignedNumber(number)) return;
  ReadPaletteAt(StrToNum(number));
}

void TMainForm::ReadPaletteAt(std::int32_t offset) {
  state_.PaletteOffset = offset;
  document_.SetPalette(ReadArchivePalette(state_.Buffer, offset, state_.View.bpp),
                       "palette " + QString::fromStdString(FormatHexOffset(offset)));
  ShowSurface();
}

}  // namespace rastik
