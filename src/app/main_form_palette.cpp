// Palette commands: Open ACT and Get palette.
#include "app/main_form.h"

namespace rastik {

void TMainForm::OpenActButtonClick() {}
void TMainForm::GetPalButtonClick() {}

}  // namespace rastik
