#include "app/qt_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "app/application.h"
#include "app/folder_memory.h"
#include "dialogs/goto_dialog.h"

namespace rastik {

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
  return message;
}

QString QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    if (!description.contains('(')) description += " (" + patterns + ")";
    out << description;
  }
  return out.join(";;");
}

namespace {

// A small preview of the picture under the cursor, beside the file list.
void AddPicturePreview(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  auto* preview = new QLabel(&dialog);
  preview->setObjectName("PicturePreview");
  preview->setFixedSize(164, 164);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    // A preview is no place for huge pictures. The size is checked here, not
    // with QImageReader's allocation limit, which would bind every reader
    // of the process.
    constexpr qint64 kMaxPreviewPixels = 16 * 1024 * 1024;
    QImageReader reader(path);
    const QSize size = reader.size();
    const bool small = size.isValid() && qint64(size.width()) * size.height() <= kMaxPreviewPixels;
    QImage image = QFileInfo(path).isFile() && small ? reader.read() : QImage();
    if (image.isNull()) {
      preview->setText(QFileInfo(path).isFile() ? QObject::tr("(no preview)") : QString());
      preview->setPixmap(QPixmap());
      return;
    }
    preview->setPixmap(QPixmap::fromImage(
        image.scaled(160, 160, Qt::KeepAspectRatio, Qt::FastTransformation)));
  });
}

// "*.*" is meant as every file, but Qt's pattern wants a dot in the name and
// hides files without one. The caption stays as it is; only the file list
// of a "(*.*)" filter is told to show everything.
void ShowEveryFileForStarDotStar(QFileDialog& dialog) {
  auto apply = [&dialog](const QString& filter) {
    if (!filter.endsWith("(*.*)")) return;
    if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters({"*"});
  };
  // Qt applies a chosen filter to its file list before it tells of the choice.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, apply);
  apply(dialog.selectedNameFilter());
}

}  // namespace

QtPrompts::QtPrompts(const QString& settingsFile)
    : folders_(std::make_unique<FolderMemory>(settingsFile)) {}

QtPrompts::~QtPrompts() = default;

bool QtPrompts::Execute(FileDialog& request) {
  QFileDialog dialog(parent_, request.title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                            : QFileDialog::AcceptOpen);
  // An open dialog takes a typed name that does not exist; opening it then fails.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtNameFilters(request.filter));
  QString ext = request.defaultExt;
  if (ext.startsWith('.')) ext.remove(0, 1);
  dialog.setDefaultSuffix(ext);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  // A name with a folder opens there; otherwise the dialog starts where it
  // was last used, also in an earlier run.
  QFileInfo info(request.fileName);
  const bool hasFolder = info.isAbsolute() || request.fileName.contains('/');
  dialog.setDirectory(hasFolder ? info.absolutePath() : folders_->StartFolder(request.key));
  if (!request.fileName.isEmpty()) dialog.selectFile(info.fileName());
  ShowEveryFileForStarDotStar(dialog);
  if (request.picturePreview) AddPicturePreview(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  request.fileName = files.first();
  folders_->Remember(request.key, QFileInfo(request.fileName).absolutePath());
  return true;
}

QString QtPrompts::InputBox(const QString& caption, const QString& label, const QString& text,
                            int maxLength) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  if (auto* edit = dialog.findChild<QLineEdit*>()) {
    edit->setMaxLength(maxLength);
    edit->selectAll();
  }
  return dialog.exec() == QDialog::Accepted ? dialog.textValue() : text;
}

std::optional<ViewState> QtPrompts::ShowOptions(const ViewState& view) {
  if (!gotoDialog_) return std::nullopt;
  return gotoDialog_->Ask(view);
}

void QtPrompts::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(kApplicationTitle), text,
                  QMessageBox::Ok, parent_);
  box.exec();
}

void QtPrompts::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString(kApplicationTitle), ErrorBoxText(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace rastik
