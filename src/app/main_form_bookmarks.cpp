// The bookmark list's commands.
#include "app/main_form.h"

namespace rastik {

void TMainForm::AddActionExecute() {}
void TMainForm::OpenActionExecute() {}
void TMainForm::SaveActionExecute() {}
void TMainForm::MoveUpActionExecute() {}
void TMainForm::MoveDownActionExecute() {}
void TMainForm::RemoveActionExecute() {}
void TMainForm::ClearActionExecute() {}
void TMainForm::UpdateActionExecute() {}
void TMainForm::UpdateActions() {}

}  // namespace rastik
