#include "app/status_area.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "common/hex_unit.h"

namespace rastik {
namespace {

// A one-line label that ends a text too long for it with "…" instead of
// cutting it off mid-letter; its tooltip holds the whole text.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect room = contentsRect();
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

}  // namespace

StatusArea::StatusArea(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 2, 0);
  layout->setSpacing(8);
  where_ = new ElidingLabel(this);
  where_->setObjectName("StatusWhere");
  what_ = new ElidingLabel(this);
  what_->setObjectName("StatusWhat");
  for (QLabel* label : {where_, what_}) {
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(1);
  }
  // Where the view is takes the room it needs, up to three fifths; the note
  // the rest.
  where_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  what_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(where_, 0);
  layout->addWidget(what_, 1);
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

void StatusArea::SetLayout(const QString& layout) {
  layout_ = layout;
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
  parts << QString::fromStdString(FormatHexOffset(offset_));
  if (!layout_.isEmpty()) parts << layout_;
  parts << palette_;
  if (!zoom_.isEmpty()) parts << zoom_;
  return parts.join("  ");
}

QString StatusArea::Shown() const { return hover_.isEmpty() ? note_ : hover_; }

void StatusArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Refresh();
}

// Long texts end in "…" where the room ends; the tooltip holds them whole.
void StatusArea::Refresh() {
  const QString where = Where();
  const QString shown = Shown();
  where_->setText(where);
  where_->setMaximumWidth(std::max(1, width() * 3 / 5));
  where_->setToolTip(where);
  what_->setText(shown);
  what_->setToolTip(shown);
}

}  // namespace rastik
