// Picture export and import: Save BMP, Open BMP, Open TM2.
#include "app/main_form.h"

namespace rastik {

void TMainForm::SaveBmpButtonClick() {}
void TMainForm::OpenBmpButtonClick() {}
void TMainForm::OpenTM2ActionExecute() {}
void TMainForm::SetDefaultBmpName(FileDialog&) {}

}  // namespace rastik
