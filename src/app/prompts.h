#pragma once

#include <QString>
#include <optional>

#include "app/file_dialog.h"
#include "texture/view_state.h"

namespace rastik {

// Everything that asks or tells the user goes through this, so tests can
// answer without a person. The window owns no dialog of these kinds itself.
class Prompts {
 public:
  virtual ~Prompts() = default;

  // Shows the dialog; on OK stores the chosen path in dialog.fileName and
  // returns true. Cancel returns false and leaves the name as it was.
  virtual bool Execute(FileDialog& dialog) = 0;

  // A modal one-line prompt. OK returns the edited text; Cancel returns
  // `text` as it was given.
  virtual QString InputBox(const QString& caption, const QString& label, const QString& text,
                           int maxLength) = 0;

  // The options dialog of Go to, filled with the view. OK gives the four
  // values as read (-1 for a field whose text is not a number); Cancel none.
  virtual std::optional<ViewState> ShowOptions(const ViewState& view) = 0;

  // A plain message box with the application title as caption.
  virtual void ShowMessage(const QString& text) = 0;

  // The default error box: application title, error icon, OK.
  virtual void ShowError(const QString& text) = 0;
};

// The text of the error box: a full stop is added when the message's last
// character sorts after one.
QString ErrorBoxText(const QString& message);

}  // namespace rastik
