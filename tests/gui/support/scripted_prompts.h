#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/prompts.h"

namespace rastik {
class TGotoDialog;
}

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
  // The next Go to is answered with these texts and depth, read as the
  // options dialog reads its fields (std::nullopt: Cancel).
  struct Options {
    QString offset, width, height;
    int bpp = 8;
  };
  void AnswerOptions(std::optional<Options> options) { options_ << options; }
  // An unscripted Go to shows this dialog, when set (its own tests drive it);
  // otherwise it is cancelled.
  TGotoDialog* gotoDialog = nullptr;

  bool Execute(FileDialog& dialog) override;
  QString InputBox(const QString& caption, const QString& label, const QString& text,
                   int maxLength) override;
  std::optional<ViewState> ShowOptions(const ViewState& view) override;
  void ShowMessage(const QString& text) override { messages << text; }
  void ShowError(const QString& text) override { errors << ErrorBoxText(text); }

  QList<FileAsk> fileAsks;
  QList<InputAsk> inputAsks;
  QList<ViewState> optionsAsks;  // the view each Go to was filled with
  QStringList messages;
  QStringList errors;  // as the error box shows them

  bool Drained() const { return files_.isEmpty() && answers_.isEmpty() && options_.isEmpty(); }

 private:
  QList<std::optional<QString>> files_;
  QList<std::optional<QString>> answers_;
  QList<std::optional<Options>> options_;
};

}  // namespace rastik::testing
