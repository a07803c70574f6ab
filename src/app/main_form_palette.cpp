// Palette commands: Open ACT, Get palette and the palette finder's
// candidates. They change colours only; the pixels are not decoded again.
#include <QFileInfo>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/palette_candidates.h"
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

void TMainForm::ApplyCandidate(const PaletteCandidate& candidate) {
  if (candidate.form == PaletteEntryForm::k32) return ReadPaletteAt(candidate.offset);
  state_.PaletteOffset = candidate.offset;
  document_.SetPalette(CandidatePalette(state_.Buffer.Bytes(), candidate, state_.View.bpp),
                       "16-bit palette " + QString::fromStdString(FormatHexOffset(candidate.offset)));
  ShowSurface();
}

void TMainForm::StepCandidate(bool on) { candidates_->Step(on); }

// The steps' results come later than their command, when the list had to
// be found first; they go through the same error route.
void TMainForm::ConnectCandidates() {
  candidates_ = new PaletteCandidates(document_, this);
  connect(candidates_, &PaletteCandidates::Searching, this,
          [this] { ShowStatus("Finding the palette candidates for this view..."); });
  connect(candidates_, &PaletteCandidates::NoneFound, this,
          [this] { ShowStatus("No palette candidates for this view"); });
  connect(candidates_, &PaletteCandidates::Stepped, this,
          [this](const PaletteCandidate& candidate, int number, int count) {
            Run(
                [=, this] {
                  ApplyCandidate(candidate);
                  QString note = QString("palette candidate %1 of %2 at %3")
                                     .arg(number)
                                     .arg(count)
                                     .arg(QString::fromStdString(FormatHexOffset(candidate.offset)));
                  if (candidate.form == PaletteEntryForm::k16) note += " (16-bit entries)";
                  ShowStatus(note);
                },
                true);
          });
}

}  // namespace rastik
