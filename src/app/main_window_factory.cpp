#include "app/main_window_factory.h"

#include "app/main_form.h"
#include "dialogs/goto_dialog.h"

namespace rastik {

MainWindows::MainWindows() = default;
MainWindows::MainWindows(MainWindows&&) noexcept = default;
MainWindows::~MainWindows() {
  // The dialog is parented to the form; let it go first.
  gotoDialog.reset();
  form.reset();
}

MainWindows CreateMainWindows(AppState& state, Prompts& prompts) {
  MainWindows w;
  w.form = std::make_unique<TMainForm>(state, prompts);
  w.gotoDialog = std::make_unique<TGotoDialog>(w.form.get());
  return w;
}

}  // namespace rastik
