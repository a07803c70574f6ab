#include "app/finder_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/hex_unit.h"
#include "import/tim2_finder.h"
#include "palette/archive_palette.h"
#include "palette/palette_finder.h"

namespace rastik {
namespace {

QColor EntryColour(const Palette& palette, int i) {
  return QColor(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
}

QString Hex(std::int32_t offset) { return QString::fromStdString(FormatHexOffset(offset)); }

}  // namespace

QImage PaletteSwatch(const Palette& palette, int entries, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::black);
  const int side = entries > 16 ? 16 : 4;  // 16 x 16 entries, or 4 x 4
  QPainter painter(&image);
  for (int i = 0; i < entries; ++i) {
    const int x0 = (i % side) * size / side, x1 = (i % side + 1) * size / side;
    const int y0 = (i / side) * size / side, y1 = (i / side + 1) * size / side;
    painter.fillRect(x0, y0, x1 - x0, y1 - y0, EntryColour(palette, i));
  }
  return image;
}

QImage TextureThumbnail(const TDIB& texture, const Palette& palette, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::darkGray);
  if (texture.IsEmpty()) return image;
  const int w = texture.Width(), h = texture.Height();
  const int tw = w >= h ? size : std::max(1, int(std::int64_t{size} * w / h));
  const int th = h >= w ? size : std::max(1, int(std::int64_t{size} * h / w));
  const int left = (size - tw) / 2, top = (size - th) / 2;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const std::uint32_t index =
          texture.ReadPixel(int(std::int64_t{x} * w / tw), int(std::int64_t{y} * h / th)) & 0xFF;
      image.setPixel(left + x, top + y, EntryColour(palette, int(index)).rgb());
    }
  return image;
}

FinderWindow::FinderWindow(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName("FinderCaption");
  list_ = new QTreeWidget(this);
  list_->setObjectName("FinderResults");
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* row = new QHBoxLayout;
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  stopButton_ = new QPushButton("Stop", this);
  stopButton_->setObjectName("FinderStop");
  connect(stopButton_, &QPushButton::clicked, this, &FinderWindow::Stop);
  row->addWidget(progress_, 1);
  row->addWidget(stopButton_);
  layout->addWidget(caption_);
  layout->addWidget(list_, 1);
  layout->addLayout(row);
  resize(460, 520);
}

FinderWindow::~FinderWindow() { Stop(); }

void FinderWindow::Start(std::vector<std::uint8_t> archive, Scanner scanner) {
  Stop();
  list_->clear();
  archive_ = std::move(archive);
  running_ = true;
  progress_->setValue(0);
  stopButton_->setEnabled(true);
  caption_->setText("Searching...");
  // The worker reads its own copy of the archive, which no command changes;
  // what it finds comes back through the event loop.
  worker_ = std::jthread([this, scanner = std::move(scanner)](std::stop_token stop) {
    ScanControl control{stop, [this](double fraction) {
                          QMetaObject::invokeMethod(this, [this, fraction] {
                            progress_->setValue(int(fraction * 1000));
                            emit Progressed(fraction);
                          }, Qt::QueuedConnection);
                        }};
    bool complete = true;
    Fill fill = scanner(archive_, control, complete);
    QMetaObject::invokeMethod(this, [this, fill = std::move(fill), complete] { Done(fill, complete); },
                              Qt::QueuedConnection);
  });
}

void FinderWindow::Stop() {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

void FinderWindow::Done(const Fill& fill, bool complete) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  stopButton_->setEnabled(false);
  fill();
  const QString found = QString("%1 found").arg(list_->topLevelItemCount());
  caption_->setText(complete ? found : found + " before the search was stopped");
  if (complete) progress_->setValue(1000);
  emit Finished(complete);
}

PaletteFinderWindow::PaletteFinderWindow(QWidget* parent) : FinderWindow(parent) {
  setObjectName("PaletteFinder");
  setWindowTitle("Find palettes");
  list_->setHeaderLabels({"Palette", "Offset", "Score", "Texture"});
  list_->setIconSize(QSize(48, 48));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto apply = [this](QTreeWidgetItem* item) {
    if (item) emit Apply(item->data(1, Qt::UserRole).toInt());
  };
  connect(list_, &QTreeWidget::itemActivated, this, apply);  // double click or Enter
}

void PaletteFinderWindow::Find(std::vector<std::uint8_t> archive, const TDIB& texture, std::int32_t viewBpp) {
  setWindowTitle(QString("Find palettes (%1 bits)").arg(viewBpp == 4 ? 4 : 8));
  TDIB shown;
  shown.CopySurface(texture);
  Start(std::move(archive), [this, shown = std::move(shown), viewBpp](std::span<const std::uint8_t> bytes,
                                                                      const ScanControl& control, bool& complete) {
    const PaletteScan scan = FindPaletteCandidates(bytes, viewBpp, control);
    complete = scan.complete;
    struct Row {
      std::int32_t offset;
      double score;
      QImage swatch, thumbnail;
    };
    std::vector<Row> rows;
    const int entries = viewBpp == 4 ? 16 : 256;
    for (const PaletteCandidate& c : scan.candidates) {
      if (control.stop.stop_requested()) break;
      const Palette palette = ArchivePaletteAt(bytes, c.offset, viewBpp);
      rows.push_back({c.offset, c.score, PaletteSwatch(palette, entries, 48), TextureThumbnail(shown, palette, 48)});
    }
    return [this, rows = std::move(rows)] {
      for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(list_);
        item->setIcon(0, QIcon(QPixmap::fromImage(r.swatch)));
        item->setText(1, Hex(r.offset));
        item->setData(1, Qt::UserRole, r.offset);
        item->setText(2, QString::number(r.score, 'f', 3));
        item->setIcon(3, QIcon(QPixmap::fromImage(r.thumbnail)));
      }
    };
  });
}

Tim2FinderWindow::Tim2FinderWindow(QWidget* parent) : FinderWindow(parent) {
  setObjectName("Tim2Finder");
  setWindowTitle("Find TIM2 pictures");
  list_->setHeaderLabels({"Name", "Pixels at", "Size", "Depth"});
  auto* addSelected = new QPushButton("Add selected as bookmarks", this);
  addSelected->setObjectName("Tim2AddSelected");
  auto* addAll = new QPushButton("Add all", this);
  addAll->setObjectName("Tim2AddAll");
  connect(addSelected, &QPushButton::clicked, this, [this] { emit Add(Found(true)); });
  connect(addAll, &QPushButton::clicked, this, [this] { emit Add(Found(false)); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { emit Add(Found(true)); });
  auto* row = new QHBoxLayout;
  row->addWidget(addSelected);
  row->addWidget(addAll);
  row->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->insertLayout(2, row);
}

void Tim2FinderWindow::Find(std::vector<std::uint8_t> archive) {
  found_.clear();
  Start(std::move(archive), [this](std::span<const std::uint8_t> bytes, const ScanControl& control,
                                   bool& complete) {
    const Tim2Scan scan = FindTim2Pictures(bytes, control);
    complete = scan.complete;
    std::vector<TBookmarkNode> found;
    for (const FoundTim2& f : scan.pictures) found.push_back(f.bookmark);
    return [this, found = std::move(found)] {
      found_ = found;
      for (std::size_t i = 0; i < found_.size(); ++i) {
        const TBookmarkNode& b = found_[i];
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(b.Name));
        item->setText(1, Hex(b.Offset));
        item->setText(2, QString("%1 x %2").arg(b.Width).arg(b.Height));
        item->setText(3, QString("%1 bpp").arg(b.Bpp));
        item->setData(0, Qt::UserRole, int(i));
        item->setIcon(0, QIcon(QPixmap::fromImage(PaletteSwatch(b.Palette, b.Bpp == 4 ? 16 : 256, 16))));
      }
    };
  });
}

std::vector<TBookmarkNode> Tim2FinderWindow::Found(bool selectedOnly) const {
  std::vector<TBookmarkNode> chosen;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (selectedOnly && !item->isSelected()) continue;
    chosen.push_back(found_[std::size_t(item->data(0, Qt::UserRole).toInt())]);
  }
  return chosen;
}

}  // namespace rastik
