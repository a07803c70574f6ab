#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/prompts.h"

namespace rastik::testing {

// Answers the window's questions from a script and records what it was
// asked and told. An unscripted file dialog is cancelled; an unscripted
// text prompt is cancelled (returns the prefilled text).
class ScriptedPrompts : public Prompts {
 public:
  struct FileAsk {
    QString title;
    QString filter;
    QString defaultExt;
    QString initialName;
    bool save = false;
    bool overwritePrompt = false;
  };
  struct InputAsk {
    QString caption;
    QString label;
    QString text;
    int maxLength = 0;
  };

  // The next file dialog chooses this path (std::nullopt: Cancel). A name
  // without an extension gets the dialog's default one, as a typed name does.
  void ChooseFile(std::optional<QString> path) { files_ << path; }
  // The next text prompt returns this text (std::nullopt: Cancel).
  void Answer(std::optional<QString> text) { answers_ << text; }

  bool Execute(FileDialog& dialog) override;
  QString InputBox(const QString& caption, const QString& label, const QString& text,
                   int maxLength) override;
  void ShowMessage(const QString& text) override { messages << text; }
  void ShowError(const QString& text) override { errors << ErrorBoxText(text); }

  QList<FileAsk> fileAsks;
  QList<InputAsk> inputAsks;
  QStringList messages;
  QStringList errors;  // as the error box shows them

  bool Drained() const { return files_.isEmpty() && answers_.isEmpty(); }

 private:
  QList<std::optional<QString>> files_;
  QList<std::optional<QString>> answers_;
};

}  // namespace rastik::testing
