#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/app_state.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "dialogs/goto_dialog.h"
#include "scripted_prompts.h"

namespace rastik::testing {

// A program as start-up leaves it: fresh state, the main window and the
// hidden options dialog, prompts answered from a script, and a folder for files.
struct GuiFixture {
  AppState state;
  ScriptedPrompts prompts;
  MainWindows windows = CreateMainWindows(state, prompts);
  TMainForm& form = *windows.form;
  QTemporaryDir dir;

  QString File(const QString& name) const { return dir.filePath(name); }
  void Trigger(const char* action) {
    QAction* a = form.Action(action);
    QVERIFY2(a, action);
    a->trigger();
  }
  QByteArray Archive() const {
    return QByteArray(reinterpret_cast<const char*>(state.Buffer.Data()), state.Buffer.Size());
  }
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace rastik::testing
