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
  if (prompts_.Execute(OpenActDialog)) OpenChosenPalette();
}

void TMainForm::OpenChosenPalette() {
  state_.Surface.ColourTable() = LoadActPalette(LocalPath(OpenActDialog.fileName));
  state_.Surface.ApplyPalette();
  ShowSurface();
  SetPaletteSource("palette " + QFileInfo(OpenActDialog.fileName).fileName());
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
  state_.Surface.ColourTable() = ReadArchivePalette(state_.Buffer, state_.PaletteOffset, state_.View.bpp);
  state_.Surface.ApplyPalette();
  ShowSurface();
  SetPaletteSource("palette " + QString::fromStdString(FormatHexOffset(offset)));
}

}  // namespace rastik
