#include "app/main_window_factory.h"

#include "app/archive_document.h"
#include "app/main_form.h"
#include "dialogs/goto_dialog.h"

namespace rastik {

MainWindows::MainWindows() = default;
MainWindows::MainWindows(MainWindows&&) noexcept = default;
MainWindows::~MainWindows() {
  // The dialog is parented to the form; let it go first.
  gotoDialog.reset();
  form.reset();
  document.reset();
}

MainWindows CreateMainWindows(AppState& state, Prompts& prompts) {
  MainWindows w;
  w.document = std::make_unique<ArchiveDocument>(state);
  w.form = std::make_unique<TMainForm>(*w.document, prompts);
  w.gotoDialog = std::make_unique<TGotoDialog>(w.form.get());
  return w;
}

}  // namespace rastik
