#include "scripted_prompts.h"

#include <QFileInfo>

namespace rastik::testing {

bool ScriptedPrompts::Execute(FileDialog& dialog) {
  fileAsks << FileAsk{dialog.title, dialog.filter, dialog.defaultExt, dialog.fileName,
                      dialog.kind == FileDialog::Kind::Save, dialog.overwritePrompt};
  if (files_.isEmpty()) return false;
  std::optional<QString> choice = files_.takeFirst();
  if (!choice) return false;
  QString path = *choice;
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

}  // namespace rastik::testing
