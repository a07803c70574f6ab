#pragma once

#include <memory>

#include "app/prompts.h"

class QWidget;

namespace rastik {

class FolderMemory;
class TGotoDialog;

// Prompts with Qt's own dialogs, parented to the main window.
class QtPrompts : public Prompts {
 public:
  // Folders remembered across restarts in the user's settings, or in the
  // file a test names.
  explicit QtPrompts(const QString& settingsFile = QString());
  ~QtPrompts() override;

  void SetParent(QWidget* parent) { parent_ = parent; }
  // The options dialog lives as long as the program; Go to shows it.
  void SetGotoDialog(TGotoDialog* dialog) { gotoDialog_ = dialog; }

  bool Execute(FileDialog& dialog) override;
  QString InputBox(const QString& caption, const QString& label, const QString& text,
                   int maxLength) override;
  std::optional<ViewState> ShowOptions(const ViewState& view) override;
  void ShowMessage(const QString& text) override;
  void ShowError(const QString& text) override;

 private:
  QWidget* parent_ = nullptr;
  TGotoDialog* gotoDialog_ = nullptr;
  std::unique_ptr<FolderMemory> folders_;
};

// "A (*.a)|*.a|B|*.b" to Qt's "A (*.a);;B (*.b)". The description is kept as
// it stands; Qt reads the pattern from its parentheses, so a description
// without them gets the pattern appended.
QString QtNameFilters(const QString& filter);

}  // namespace rastik
