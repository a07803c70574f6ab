#include "app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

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
    QImageReader reader(path);
    reader.setAllocationLimit(64);  // MiB: a preview is no place for huge pictures
    QImage image = QFileInfo(path).isFile() ? reader.read() : QImage();
    if (image.isNull()) {
      preview->setText(QFileInfo(path).isFile() ? QObject::tr("(no preview)") : QString());
      preview->setPixmap(QPixmap());
      return;
    }
    preview->setPixmap(QPixmap::fromImage(
        image.scaled(160, 160, Qt::KeepAspectRatio, Qt::FastTransformation)));
  });
}

}  // namespace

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
  if (!request.fileName.isEmpty()) {
    QFileInfo info(request.fileName);
    if (info.isAbsolute() || request.fileName.contains('/')) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (request.picturePreview) AddPicturePreview(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  request.fileName = files.first();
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

void QtPrompts::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent_);
  box.exec();
}

void QtPrompts::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), ErrorBoxText(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace rastik
