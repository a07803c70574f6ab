/*
 * Builds a fixed-size options dialog and carries a view into its controls and back out. Ask fills
 * them through ShowOptions, which blocks in exec until the dialog closes, and reads them again
 * only after OK. Nothing is checked on the way out: a field whose text is not a number does not
 * keep the dialog open but arrives in the returned view as -1.
 */
#include "dialogs/goto_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/hex_unit.h"

namespace rastik {
namespace {

// The text is passed on as UTF-8, so a character outside ASCII becomes bytes that fail the digit
// tests and the result is -1.
std::int32_t ReadNumber(const QLineEdit* edit) {
  return SignedNumberOrMinusOne(edit->text().toStdString());
}

// The given top is that of the edit; the caption sits in the 16 pixels above it. Both widgets
// belong to the parent, which deletes them.
QLineEdit* LabelledEdit(QWidget* parent, const char* name, const QString& label, int top) {
  auto* caption = new QLabel(label, parent);
  caption->setGeometry(16, top - 16, 217, 15);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(16, top, 217, 21);
  caption->setBuddy(edit);
  return edit;
}

}  // namespace

TGotoDialog::TGotoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("GotoDialog");
  setWindowTitle("Options");
  // With CustomizeWindowHint the title bar gets only the parts named here, the title and the close
  // button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(249, 200);

  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel");
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(8, 8, 235, 153);

  GotoEdit = LabelledEdit(this, "GotoEdit", "Go to:", 32);
  WidthEdit = LabelledEdit(this, "WidthEdit", "Width:", 72);
  HeightEdit = LabelledEdit(this, "HeightEdit", "Height:", 112);

  Radio4 = new QRadioButton("4 bpp", this);
  Radio4->setObjectName("Radio4");
  Radio4->setGeometry(56, 136, 49, 17);
  Radio8 = new QRadioButton("8 bpp", this);
  Radio8->setObjectName("Radio8");
  Radio8->setGeometry(128, 136, 49, 17);
  // 49 pixels wide, or as wide as this system's font needs to show the caption.
  for (QRadioButton* radio : {Radio4, Radio8})
    radio->resize(std::max(49, radio->sizeHint().width()), 17);
  // The group keeps one button checked at a time, so checking one in ShowOptions clears the other
  // and ReadBpp needs to look at Radio4 only.
  auto* group = new QButtonGroup(this);
  group->addButton(Radio4);
  group->addButton(Radio8);

  OkButton = new QPushButton("OK", this);
  OkButton->setObjectName("OkButton");
  OkButton->setGeometry(8, 168, 75, 25);
  // Enter in one of the edits presses this button.
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(168, 168, 75, 25);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);  // Esc as well

  // Each call places its second widget right after its first, so the calls have to follow the
  // chain from start to end.
  setTabOrder(OkButton, CancelButton);
  setTabOrder(CancelButton, GotoEdit);
  setTabOrder(GotoEdit, WidthEdit);
  setTabOrder(WidthEdit, HeightEdit);
  setTabOrder(HeightEdit, Radio4);
  setTabOrder(Radio4, Radio8);
}

// The offset is shown in hexadecimal and the sizes in decimal; the reading methods take both
// forms, so an untouched field reads back as the same value. A bpp other than 4 checks the 8 bpp
// button and so comes back as 8.
bool TGotoDialog::ShowOptions(std::int32_t offset, std::int32_t width, std::int32_t height,
                              std::int32_t bpp) {
  GotoEdit->setText(QString::fromStdString(FormatHexOffset(offset)));
  WidthEdit->setText(QString::number(width));
  HeightEdit->setText(QString::number(height));
  (bpp == 4 ? Radio4 : Radio8)->setChecked(true);
  return exec() == QDialog::Accepted;
}

std::optional<ViewState> TGotoDialog::Ask(const ViewState& view) {
  if (!ShowOptions(view.offset, view.width, view.height, view.bpp)) return std::nullopt;
  // The values are matched to the members of ViewState by position, so their order here matters.
  return ViewState{ReadOffset(), ReadWidth(), ReadHeight(), ReadBpp()};
}

std::int32_t TGotoDialog::ReadOffset() const { return ReadNumber(GotoEdit); }
std::int32_t TGotoDialog::ReadWidth() const { return ReadNumber(WidthEdit); }
std::int32_t TGotoDialog::ReadHeight() const { return ReadNumber(HeightEdit); }
std::int32_t TGotoDialog::ReadBpp() const { return Radio4->isChecked() ? 4 : 8; }

// This runs at each showing, so the focus and selection are set afresh although the dialog object
// is reused.
void TGotoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Typing replaces the offset at once.
void TGotoDialog::FormShow() {
  GotoEdit->setFocus();
  GotoEdit->selectAll();
}

}  // namespace rastik
