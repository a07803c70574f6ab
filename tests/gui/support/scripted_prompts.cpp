/*
 * Plays the user's part in the GUI tests. Each question is first recorded, then answered from the
 * head of its own queue, so answers have to be queued before the action that asks. With the queue
 * empty, the question falls back to a cancel, or for Go to, to the real dialog if one is set.
 */
#include "scripted_prompts.h"

#include <QFileInfo>

#include "dialogs/goto_dialog.h"
#include "common/hex_unit.h"

namespace rastik::testing {

bool ScriptedPrompts::Execute(FileDialog& dialog) {
  fileAsks << FileAsk{dialog.title, dialog.filter, dialog.defaultExt, dialog.fileName,
                      dialog.kind == FileDialog::Kind::Save, dialog.overwritePrompt};
  if (files_.isEmpty()) return false;
  std::optional<QString> choice = files_.takeFirst();
  if (!choice) return false;
  QString path = *choice;
  // With the default ".bmp", "t" becomes "t.bmp" and "t.bmp" stays.
  if (QFileInfo(path).suffix().isEmpty()) path += dialog.defaultExt;
  dialog.fileName = path;
  return true;
}

QString ScriptedPrompts::InputBox(const QString& caption, const QString& label,
                                  const QString& text, int maxLength) {
  inputAsks << InputAsk{caption, label, text, maxLength};
  if (answers_.isEmpty()) return text;
  std::optional<QString> answer = answers_.takeFirst();
  return answer ? answer->left(maxLength) : text;
}

std::optional<ViewState> ScriptedPrompts::ShowOptions(const ViewState& view) {
  optionsAsks << view;
  if (options_.isEmpty()) return gotoDialog ? gotoDialog->Ask(view) : std::nullopt;
  const std::optional<Options> options = options_.takeFirst();
  if (!options) return std::nullopt;
  auto read = [](const QString& text) { return SignedNumberOrMinusOne(text.toStdString()); };
  // A depth other than 4 becomes 8.
  return ViewState{read(options->offset), read(options->width), read(options->height),
                   options->bpp == 4 ? 4 : 8};
}

}  // namespace rastik::testing
