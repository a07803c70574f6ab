// The History menu: undo and redo of every change to the archive and the
// bookmark list, as the document keeps them.
#include "app/main_form.h"
#include "app/status_area.h"

namespace rastik {

void TMainForm::PutBack(bool undo) {
  const QString what = undo ? document_.History().UndoText() : document_.History().RedoText();
  const StepOutcome outcome = undo ? document_.Undo() : document_.Redo();
  status_->ShowNote((undo ? "Undone: " : "Redone: ") + what);
  if (outcome.movedView) {
    // The view is where the step went; the panels and the picture follow
    // when it could be shown there, as after Go to.
    status_->SetOffset(state_.View.offset);
    if (!outcome.error) {
      ShowViewInfo(state_.View.width, state_.View.height, state_.View.bpp);
      ShowSurface();
    }
  }
  if (outcome.error) std::rethrow_exception(outcome.error);
}

void TMainForm::UpdateHistoryActions() {
  Action("UndoAction")->setEnabled(document_.History().CanUndo());
  Action("RedoAction")->setEnabled(document_.History().CanRedo());
  const bool kept = OfferedWork().has_value();
  Action("RestoreWorkAction")->setEnabled(kept);
  Action("DiscardWorkAction")->setEnabled(kept);
  status_->SetUnsaved(document_.Unsaved());
}

}  // namespace rastik
