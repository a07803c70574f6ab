#include "app/main_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <new>

#include "app/bookmark_tree.h"
#include "app/application.h"
#include "app/image_list.h"
#include "app/picture_area.h"
#include "app/status_area.h"
#include "app/prompts.h"
#include "common/error.h"

namespace rastik {

namespace {

constexpr int kClientWidth = 706;
constexpr int kClientHeight = 531;
constexpr int kPictureSize = 512;
constexpr int kPanelWidth = 194;
constexpr int kStatusHeight = 19;
constexpr int kToolBarHeight = 26;

FileDialog MakeDialog(const char* key, FileDialog::Kind kind, const QString& title, const QString& ext,
                      const QString& filter, bool overwrite = false, bool preview = false) {
  FileDialog d;
  d.key = key;
  d.kind = kind;
  d.title = title;
  d.defaultExt = ext;
  d.filter = filter;
  d.overwritePrompt = overwrite;
  d.picturePreview = preview;
  return d;
}

}  // namespace

TMainForm::TMainForm(AppState& state, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), state_(state), prompts_(prompts) {
  using K = FileDialog::Kind;
  const QString txd = "TXD Files (*.txd)|*.txd|All Files (*.*)|*.*";
  const QString bmp = "Windows Bitmap (*.bmp)|*.bmp";
  const QString bml = "Bookmark List (*.bml)|*.bml";
  OpenDialog = MakeDialog("OpenDialog", K::Open, "Open TXD", ".txd", txd);
  SaveDialog = MakeDialog("SaveDialog", K::Save, "Save TXD", ".txd", txd, true);
  OpenActDialog = MakeDialog("OpenActDialog", K::Open, "Open ACT", ".act",
                             "Photoshop Palette (*.act)|*.act|All Files (*.*)|*.*");
  OpenBmpDialog = MakeDialog("OpenBmpDialog", K::Open, "Open BMP", ".bmp", bmp, false, true);
  SaveBmpDialog = MakeDialog("SaveBmpDialog", K::Save, "Save BMP", ".bmp", bmp, true, true);
  OpenBmkDialog = MakeDialog("OpenBmkDialog", K::Open, QString(), ".bml", bml);
  SaveBmkDialog = MakeDialog("SaveBmkDialog", K::Save, QString(), ".bml", bml, false);
  OpenTM2dialog = MakeDialog("OpenTM2dialog", K::Open, "Open TM2", ".tm2", "TIM2 Image (*.tm2)|*.tm2");
  const QString png = "PNG Image (*.png)|*.png";
  ExportPngDialog = MakeDialog("ExportPngDialog", K::Save, "Export PNG", ".png", png, true, true);
  ImportPngDialog = MakeDialog("ImportPngDialog", K::Open, "Import PNG", ".png", png, false, true);
  ExportTm2Dialog = MakeDialog("ExportTm2Dialog", K::Save, "Export TM2", ".tm2", "TIM2 Image (*.tm2)|*.tm2", true);

  setWindowTitle(kApplicationTitle);
  setWindowIcon(ApplicationIcon());
  // Fixed single border: minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);
  imageList_ = MakeImageList();
  CreateLayout();
  CreateActions();
  CreateMenus();
  CreateHistoryMenu();
  CreateViewMenu();
  CreateFindMenu();
  CreateImageMenu();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

// The view goes later, with the widget's children; it lets go of the list
// here, before the list and its bookmarks go with this window's members.
TMainForm::~TMainForm() { tree_->SetList(nullptr); }

void TMainForm::CreateLayout() {
  auto* client = new QWidget(this);
  client->setObjectName("MainForm");
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  image_ = new PictureArea(client);
  image_->setObjectName("Image");
  image_->setGeometry(0, 0, kPictureSize, kPictureSize);

  panel_ = new QFrame(client);
  panel_->setObjectName("Panel");
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setLineWidth(1);
  panel_->setGeometry(kPictureSize, 0, kPanelWidth, kPictureSize);

  toolBar_ = new QToolBar(panel_);
  toolBar_->setObjectName("ToolBar");
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setContentsMargins(0, 0, 0, 0);
  toolBar_->layout()->setSpacing(0);
  toolBar_->layout()->setContentsMargins(0, 0, 0, 0);
  toolBar_->setGeometry(1, 1, kPanelWidth - 2, kToolBarHeight);

  tree_ = new BookmarkTree(panel_);
  tree_->setObjectName("Tree");
  bookmarks_.SetIcon(imageList_.value(0));  // every entry shows picture 0
  tree_->SetList(&bookmarks_);
  tree_->setGeometry(1, 1 + kToolBarHeight, kPanelWidth - 2, kPictureSize - 2 - kToolBarHeight);

  statusBar_ = new QStatusBar(client);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->setGeometry(0, kPictureSize, kClientWidth, kStatusHeight);
  const int widths[4] = {80, 80, 50, 50};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(statusBar_);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
    panels_[i]->setFixedWidth(widths[i]);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar_->addWidget(panels_[i]);
  }
  // What the program has to say beyond the four panels.
  status_ = new StatusArea(statusBar_);
  status_->setObjectName("StatusArea");
  statusBar_->addWidget(status_, 1);
}

QAction* TMainForm::MakeAction(const QString& name, const QString& caption,
                               const QKeySequence& shortcut, int image, const QString& hint,
                               void (TMainForm::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  if (image >= 0) action->setIcon(imageList_.value(image));
  action->setToolTip(hint);
  action->setProperty("hint", hint);
  if (handler)
    connect(action, &QAction::triggered, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
  addAction(action);  // shortcuts act anywhere in the window, the list too
  return action;
}

void TMainForm::CreateActions() {
  using F = TMainForm;
  const QKeySequence none;
  // The category only groups actions: the eight bookmark actions have none,
  // Exit is "File" and the rest "Buttons".
  const QString buttons = "Buttons";
  AddAction = MakeAction("AddAction", "Add bookmark", QKeySequence("Ctrl+A"), 0, "Add bookmark", &F::AddActionExecute);
  UpdateAction = MakeAction("UpdateAction", "Update bookmark", QKeySequence("F5"), 7, "Update bookmark",
                            &F::UpdateActionExecute);
  OpenAction = MakeAction("OpenAction", "Open bookmark list", QKeySequence("Ctrl+O"), 1, "Open bookmark list",
                          &F::OpenActionExecute);
  // The hint of Save bookmark list ends in one backslash; it is not a typo.
  SaveAction = MakeAction("SaveAction", "Save bookmark list", QKeySequence("Ctrl+S"), 2, "Save bookmark list\\",
                          &F::SaveActionExecute);
  MoveUpAction = MakeAction("MoveUpAction", "Move bookmark up", none, 3, "Move bookmark up", &F::MoveUpActionExecute);
  MoveDownAction = MakeAction("MoveDownAction", "Move bookmark down", none, 4, "Move bookmark down",
                              &F::MoveDownActionExecute);
  RemoveAction = MakeAction("RemoveAction", "Delete bookmark", none, 5, "Delete bookmark", &F::RemoveActionExecute);
  ClearAction = MakeAction("ClearAction", "Clear all", none, 6, "Clear all", &F::ClearActionExecute);
  for (QAction* a : {AddAction, UpdateAction, OpenAction, SaveAction, MoveUpAction, MoveDownAction, RemoveAction,
                     ClearAction})
    a->setProperty("category", QString());
  OpenBMP = MakeAction("OpenBMP", "Open BMP...", QKeySequence("F3"), -1, QString(), &F::OpenBmpButtonClick);
  SaveBMP = MakeAction("SaveBMP", "Save BMP...", none, -1, QString(), &F::SaveBmpButtonClick);
  GotoAction = MakeAction("GotoAction", "Go to...", QKeySequence("Ctrl+G"), -1, QString(), &F::GotoButtonClick);
  GetPalette = MakeAction("GetPalette", "Get palette...", QKeySequence("F8"), -1, QString(), &F::GetPalButtonClick);
  OpenTXDAction = MakeAction("OpenTXDAction", "Open TXD...", none, -1, QString(), &F::OpenButtonClick);
  SaveTXDAction = MakeAction("SaveTXDAction", "Save TXD...", none, -1, QString(), &F::SaveButtonClick);
  OpenActAction = MakeAction("OpenActAction", "Open ACT...", none, -1, QString(), &F::OpenActButtonClick);
  FileExitAction = MakeAction("FileExitAction", "E&xit", none, -1, "Exit|Quits the application", nullptr);
  FileExitAction->setToolTip(QString());  // neither part of its hint is shown anywhere
  connect(FileExitAction, &QAction::triggered, this, &QWidget::close);
  OpenTM2Action = MakeAction("OpenTM2Action", "Open TM2...", QKeySequence("Ctrl+T"), -1, QString(),
                             &F::OpenTM2ActionExecute);
  for (QAction* a : {OpenBMP, SaveBMP, GotoAction, GetPalette, OpenTXDAction, SaveTXDAction, OpenActAction,
                     OpenTM2Action})
    a->setProperty("category", buttons);
  FileExitAction->setProperty("category", QString("File"));
}

// Commands beyond the File and Edit menus live in menus of their own, with
// shortcuts that none of the 17 actions use.
void TMainForm::CreateImageMenu() {
  auto command = [this](const char* name, const QString& caption, const QKeySequence& key,
                        void (TMainForm::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    addAction(action);
    return action;
  };
  ExportPngAction = command("ExportPngAction", "Export PNG...", QKeySequence("Ctrl+E"), &TMainForm::ExportPng);
  ImportPngAction = command("ImportPngAction", "Import PNG...", QKeySequence("Ctrl+I"), &TMainForm::ImportPng);
  ExportTm2Action =
      command("ExportTm2Action", "Export TM2...", QKeySequence("Ctrl+Shift+E"), &TMainForm::ExportTm2);
  ReimportAction = new QAction("Re-import on save", this);
  ReimportAction->setObjectName("ReimportAction");
  ReimportAction->setCheckable(true);
  ReimportAction->setShortcut(QKeySequence("Ctrl+Shift+R"));
  ReimportAction->setToolTip("After an export, put the picture back each time a paint program saves it");
  connect(ReimportAction, &QAction::toggled, this, [this](bool on) { reimport_.SetEnabled(on); });
  addAction(ReimportAction);

  QMenu* image = menuBar()->addMenu("&Image");
  image->setObjectName("ImageMenu");
  image->addAction(ExportPngAction);
  image->addAction(ImportPngAction);
  image->addSeparator();
  image->addAction(ExportTm2Action);
  image->addSeparator();
  image->addAction(ReimportAction);
}

void TMainForm::CreateMenus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("File1");
  file->addAction(OpenTXDAction);
  file->addAction(SaveTXDAction);
  file->addSeparator()->setObjectName("N1");
  file->addAction(FileExitAction);

  QMenu* edit = menuBar()->addMenu("Edit");
  edit->setObjectName("Edit1");
  edit->addAction(GotoAction);
  edit->addSeparator()->setObjectName("N3");
  edit->addAction(OpenActAction);
  edit->addAction(GetPalette);
  edit->addSeparator()->setObjectName("N2");
  edit->addAction(OpenBMP);
  edit->addAction(SaveBMP);
  edit->addSeparator()->setObjectName("N4");
  edit->addAction(OpenTM2Action);

  // The bookmark actions live only on the tool bar: 23-pixel buttons, an
  // 8-pixel gap after the two file buttons.
  auto addButton = [this](QAction* action) {
    toolBar_->addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
      button->setFixedSize(23, 22);
      button->setAutoRaise(true);
    }
  };
  addButton(OpenAction);
  addButton(SaveAction);
  auto* gap = new QWidget(toolBar_);
  gap->setObjectName("ToolButton9");
  gap->setFixedSize(8, 22);
  toolBar_->addWidget(gap);
  addButton(AddAction);
  addButton(UpdateAction);
  addButton(MoveUpAction);
  addButton(MoveDownAction);
  addButton(RemoveAction);
  addButton(ClearAction);
}

QAction* TMainForm::Action(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

QString TMainForm::PanelText(int panel) const {
  return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

void TMainForm::FormCreate() {
  ConnectTree();
  ConnectReimport();
  ConnectPictureArea();
  ShowViewInfo(state_.View.width, state_.View.height, state_.View.bpp);
  ShowSurface();
  UpdateActions();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_) return;
  centred_ = true;
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// The one place that decides how a failure reaches the user: a refusal in a
// plain message box (or not at all when it has no text), anything else in
// the error box.
void TMainForm::Run(const std::function<void()>& command) {
  status_->ShowNote(QString());  // what the last command did is told until the next one
  try {
    command();
  } catch (const Refusal& refusal) {
    if (*refusal.what()) prompts_.ShowMessage(QString::fromStdString(refusal.what()));
  } catch (const std::bad_alloc&) {
    prompts_.ShowError(kOutOfMemory);
  } catch (const std::exception& e) {
    prompts_.ShowError(QString::fromStdString(e.what()));
  }
  UpdateActions();
}

}  // namespace rastik
