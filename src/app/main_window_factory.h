#pragma once

#include <memory>

namespace rastik {

struct AppState;
class ArchiveDocument;
class Prompts;
class TMainForm;
class TGotoDialog;

// The document and the windows of a running program, made in start-up
// order: the document of the archive, the main window (its creation ends
// with FormCreate), then the hidden options dialog. They go in the other
// order: the windows before the document they show.
struct MainWindows {
  std::unique_ptr<ArchiveDocument> document;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TGotoDialog> gotoDialog;
  MainWindows();
  MainWindows(MainWindows&&) noexcept;
  ~MainWindows();
};

MainWindows CreateMainWindows(AppState& state, Prompts& prompts);

}  // namespace rastik
