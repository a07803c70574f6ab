#pragma once

#include <memory>

namespace rastik {

struct AppState;
class Prompts;
class TMainForm;
class TGotoDialog;

// The windows of a running program, made in start-up order: the main window
// (its creation ends with FormCreate), then the hidden options dialog.
struct MainWindows {
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TGotoDialog> gotoDialog;
  MainWindows();
  MainWindows(MainWindows&&) noexcept;
  ~MainWindows();
};

MainWindows CreateMainWindows(AppState& state, Prompts& prompts);

}  // namespace rastik
