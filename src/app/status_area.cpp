#include "app/status_area.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "dialogs/hex_unit.h"

namespace rastik {

StatusArea::StatusArea(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 2, 0);
  layout->setSpacing(8);
  where_ = new QLabel(this);
  where_->setObjectName("StatusWhere");
  what_ = new QLabel(this);
  what_->setObjectName("StatusWhat");
  for (QLabel* label : {where_, what_}) {
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  layout->addWidget(where_, 5);
  layout->addWidget(what_, 6);
  Refresh();
}

void StatusArea::SetArchive(const QString& fileName) {
  archive_ = fileName;
  Refresh();
}

void StatusArea::SetUnsaved(bool unsaved) {
  unsaved_ = unsaved;
  Refresh();
}

void StatusArea::SetOffset(std::int32_t offset) {
  offset_ = offset;
  Refresh();
}

void StatusArea::SetPaletteSource(const QString& source) {
  palette_ = source;
  Refresh();
}

void StatusArea::SetZoom(const QString& zoom) {
  zoom_ = zoom;
  Refresh();
}

void StatusArea::ShowNote(const QString& note) {
  note_ = note;
  Refresh();
}

void StatusArea::ShowHover(const QString& hover) {
  hover_ = hover;
  Refresh();
}

QString StatusArea::Where() const {
  QStringList parts;
  if (!archive_.isEmpty()) parts << archive_ + (unsaved_ ? " *" : "");
  parts << QString::fromStdString(FormatHexOffset(offset_)) << palette_;
  if (!zoom_.isEmpty()) parts << zoom_;
  return parts.join("  ");
}

QString StatusArea::Shown() const { return hover_.isEmpty() ? note_ : hover_; }

// Long texts are cut to the room there is; the tooltip holds them whole.
void StatusArea::Refresh() {
  const QString where = Where();
  const QString shown = Shown();
  where_->setText(where);
  where_->setToolTip(where);
  what_->setText(shown);
  what_->setToolTip(shown);
}

}  // namespace rastik
