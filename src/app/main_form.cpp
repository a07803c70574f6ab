#include "app/main_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <new>

#include "app/application.h"
#include "app/bookmark_tree.h"
#include "app/image_list.h"
#include "app/picture_area.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "common/error.h"

namespace rastik {

namespace {

constexpr int kClientWidth = 706;
constexpr int kClientHeight = 531;
constexpr int kPictureSize = 512;
constexpr int kPanelWidth = 194;
constexpr int kStatusHeight = 19;
constexpr int kToolBarHeight = 26;

}  // namespace

TMainForm::TMainForm(ArchiveDocument& document, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), document_(document), state_(document.State()), prompts_(prompts) {
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ApplicationIcon());
  // Fixed single border: minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);
  imageList_ = MakeImageList();
  CreateLayout();
  CreateCommands();
  CreateToolBar();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

// The view goes later, with the widget's children; it lets go of the list
// here, and the list stops telling this window of its events.
TMainForm::~TMainForm() {
  tree_->SetList(nullptr);
  Bookmarks().OnChange = nullptr;
  Bookmarks().OnUserEvent = nullptr;
}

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
  Bookmarks().SetIcon(imageList_.value(0));  // every entry shows picture 0
  tree_->SetList(&Bookmarks());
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

QAction* TMainForm::Action(const QString& objectName) const {
  return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

QString TMainForm::PanelText(int panel) const {
  return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

void TMainForm::FormCreate() {
  ConnectDocument();
  ConnectCandidates();
  ConnectTree();
  ConnectPictureArea();
  ShowViewInfo(state_.View.width, state_.View.height, state_.View.bpp);
  ShowSurface();
  UpdateActions();
  UpdateHistoryActions();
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
// the error box. What the last command did is told until the next one;
// zoom only changes how the picture is shown, and keeps it.
void TMainForm::Run(const std::function<void()>& command, bool keepNote) {
  if (!keepNote) status_->ShowNote(QString());
  running_ = true;
  try {
    command();
  } catch (const Refusal& refusal) {
    if (*refusal.what()) prompts_.ShowMessage(QString::fromStdString(refusal.what()));
  } catch (const std::bad_alloc&) {
    prompts_.ShowError(kOutOfMemory);
  } catch (const std::exception& e) {
    prompts_.ShowError(QString::fromStdString(e.what()));
  }
  running_ = false;
  // A journal that failed on the way is told after what the command did.
  if (!journalTrouble_.isEmpty()) ShowJournalTrouble(std::exchange(journalTrouble_, QString()));
  UpdateActions();
}

}  // namespace rastik
