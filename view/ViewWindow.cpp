// SPDX-License-Identifier: MIT
#include "view/ViewWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include <QInputDialog>

#include "conversion/Containers.h"
#include "conversion/Open.h"
#include "conversion/Road.h"
#include "conversion/RowSinks.h"
#include "conversion/RowSources.h"
#include "formats/CArray.h"
#include "formats/RAWLayout.h"
#include "rtl/ByteSink.h"
#include "rtl/Errors.h"
#include "rtl/ReplacingFile.h"
#include "view/RawCanvas.h"

namespace view {
namespace {

// The format whose name is `layout`'s with its byte order the other way
// round ("rgb565be" and "rgb565le"), if the table has one.
std::optional<formats::RAWLayout> OtherByteOrder(formats::RAWLayout layout) {
  // Works on the name alone: "rgb565be" becomes "rgb565le" and is looked up again. A name without
  // either ending, or whose twin is not found, gives nullopt, which callers take to mean that the
  // byte order cannot be switched.
  std::string name = formats::RAWLayoutName(layout);
  if (name.size() < 2) return std::nullopt;
  const std::string end = name.substr(name.size() - 2);
  if (end != "be" && end != "le") return std::nullopt;
  name.replace(name.size() - 2, 2, end == "be" ? "le" : "be");
  return formats::RAWLayoutNamed(name);
}

// The most rows of `width` pixels in `layout` that `bytes` hold.
std::int64_t RowsHeld(const formats::PixelFormat& format, std::int32_t width, std::uint64_t bytes) {
  // A binary search that asks only PictureBytes for sizes, and needs them not to shrink as rows
  // are added. The answer stays within low to high throughout; low starts at 0, so 0 is returned
  // when not even one row fits. If a row takes 200 bytes, 1000 bytes give 5.
  std::int64_t low = 0, high = std::numeric_limits<std::int32_t>::max();
  while (low < high) {
    // Rounded up, or the search would not end: with low 4 and high 5, rounding down gives 4 again
    // and low = mid changes nothing.
    const std::int64_t mid = low + (high - low + 1) / 2;
    if (format.PictureBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(mid)) <= bytes)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// The picture's bytes in `layout`, as the converter writes them.
std::vector<std::uint8_t> PictureIn(const conversion::OpenedPicture& picture, formats::RAWLayout layout) {
  rtl::MemorySink out;
  conversion::RAWEncoding encoding;
  encoding.layout = layout;
  const std::unique_ptr<conversion::RowSink> sink = conversion::SinkFor(conversion::PictureType::kRAW, encoding, out);
  // The pixels are a variant, so the generic lambda builds the SurfaceRows that matches whichever
  // surface type it holds.
  std::visit(
      [&](const auto& pixels) {
        conversion::SurfaceRows rows(picture.size, pixels);
        conversion::Convert(rows, *sink, {});
      },
      picture.pixels);
  return out.Bytes();
}

}  // namespace

ViewWindow::ViewWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Pixolet RAW inspector");
  auto* central = new QWidget(this);
  auto* controls = new QHBoxLayout;
  width_ = new QSpinBox;
  width_->setRange(1, 65535);
  width_->setObjectName("width");
  widthSlider_ = new QSlider(Qt::Horizontal);
  // Narrower than the width box's range, which the box's handler below has to allow for.
  widthSlider_->setRange(1, 4096);
  widthSlider_->setMinimumWidth(160);
  format_ = new QComboBox;
  format_->setObjectName("format");
  // Items are added in the table's order, so a combo index is also an index into kPixelFormats.
  // Layout, Choose and ExportChosen rely on this.
  for (const formats::PixelFormat& f : formats::kPixelFormats) format_->addItem(f.name);
  littleEndian_ = new QCheckBox("Little-endian");
  offset_ = new QSpinBox;
  offset_->setRange(0, std::numeric_limits<int>::max());
  offset_->setObjectName("offset");
  zoom_ = new QComboBox;
  // Item i stands for a zoom of 2 to the power i; the zoom handler computes it from the index and
  // doesn't read the text.
  for (const char* z : {"1x", "2x", "4x", "8x", "16x"}) zoom_->addItem(z);
  size_ = new QLabel;
  controls->addWidget(new QLabel("Width:"));
  controls->addWidget(width_);
  controls->addWidget(widthSlider_);
  controls->addWidget(new QLabel("Format:"));
  controls->addWidget(format_);
  controls->addWidget(littleEndian_);
  controls->addWidget(new QLabel("Offset:"));
  controls->addWidget(offset_);
  controls->addWidget(new QLabel("Zoom:"));
  controls->addWidget(zoom_);
  controls->addStretch();
  canvas_ = new RawCanvas;
  source_ = new RawCanvas;
  source_->hide();
  candidates_ = new QListWidget;
  candidates_->setObjectName("candidates");
  candidates_->setMinimumWidth(260);
  auto* split = new QSplitter;
  split->addWidget(source_);
  split->addWidget(canvas_);
  auto* side = new QWidget;
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(new QLabel("Likeliest sizes and formats:"));
  sideLayout->addWidget(candidates_);
  split->addWidget(side);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(controls);
  layout->addWidget(size_);
  layout->addWidget(split, 1);
  setCentralWidget(central);
  resize(1000, 700);

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open...", QKeySequence::Open, this, [this] { Guarded(&ViewWindow::OpenChosen); });
  file->addAction("&Export...", QKeySequence::Save, this, [this] { Guarded(&ViewWindow::ExportChosen); });
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);

  // The width box is the master and the slider follows with its signals blocked. For a width of
  // 5000 the slider stops at 4096; unblocked, it would send 4096 back and overwrite what was
  // typed.
  connect(width_, &QSpinBox::valueChanged, this, [this](int w) {
    if (widthSlider_->value() != w) {
      const QSignalBlocker block(widthSlider_);
      widthSlider_->setValue(w);
    }
    Redraw();
  });
  connect(widthSlider_, &QSlider::valueChanged, width_, &QSpinBox::setValue);
  // Runs inside Choose as well, since choosing_ holds back only Redraw; this keeps the byte order
  // box in step with every change of format. The box is blocked so that setting it here is not
  // taken for a click, and it is disabled for formats without a twin.
  connect(format_, &QComboBox::currentIndexChanged, this, [this] {
    const formats::RAWLayout layout = Layout();
    const QSignalBlocker block(littleEndian_);
    littleEndian_->setEnabled(OtherByteOrder(layout).has_value());
    littleEndian_->setChecked(!formats::FormatOf(layout).bigEndian && OtherByteOrder(layout).has_value());
    Redraw();
  });
  connect(littleEndian_, &QCheckBox::toggled, this, &ViewWindow::FlipByteOrder);
  connect(offset_, &QSpinBox::valueChanged, this, [this] { Redraw(); });
  // A picture and the panel's view of it scroll together.
  for (auto bar : {&QAbstractScrollArea::horizontalScrollBar, &QAbstractScrollArea::verticalScrollBar}) {
    // The two-way link settles because a scroll bar signals only when its value changes. While
    // source_ is empty its range is 0 to 0, so it stays at 0 and sends nothing back to hold
    // canvas_ in place.
    connect((source_->*bar)(), &QScrollBar::valueChanged, (canvas_->*bar)(), &QScrollBar::setValue);
    connect((canvas_->*bar)(), &QScrollBar::valueChanged, (source_->*bar)(), &QScrollBar::setValue);
  }
  connect(zoom_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Index 3, "8x", gives 1 << 3 = 8.
    canvas_->SetZoom(1 << i);
    source_->SetZoom(1 << i);
  });
  connect(candidates_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when nothing is selected. With a picture file open the list has one line of
    // text but guess_ is empty, so selecting that line does nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= guess_.candidates.size()) return;
    const formats::SizeCandidate& c = guess_.candidates[static_cast<std::size_t>(row)];
    Choose(c.width, c.layout, header_);
  });
  Redraw();
}

// Menu actions go through here so that their errors end in a message box and don't unwind into
// Qt's event loop. Open and Export called directly still raise to their caller.
void ViewWindow::Guarded(void (ViewWindow::*action)()) {
  try {
    (this->*action)();
  } catch (const rtl::Error& e) {
    QMessageBox::critical(this, "Pixolet RAW inspector", QString::fromStdString(rtl::WithFullStop(e.Message())));
  } catch (const std::bad_alloc&) {
    QMessageBox::critical(this, "Pixolet RAW inspector", QString::fromStdString(rtl::OutOfMemory().Message()));
  }
}

std::int32_t ViewWindow::PictureWidth() const { return width_->value(); }

formats::RAWLayout ViewWindow::Layout() const {
  // A combo box without a selection has the index -1, which is read as the first format.
  return formats::kPixelFormats[static_cast<std::size_t>(std::max(format_->currentIndex(), 0))].layout;
}

std::int64_t ViewWindow::Offset() const { return offset_->value(); }

void ViewWindow::Choose(std::int32_t width, formats::RAWLayout layout, std::int64_t offset) {
  // Each setter below fires its change handler, and this flag makes their Redraw calls return at
  // once, so that a new width is never drawn with an old offset or format. The handlers' other
  // work, on the slider and the byte order box, still happens.
  choosing_ = true;
  width_->setValue(width);
  // Limited before the cast, because the spin box holds an int.
  offset_->setValue(static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max())));
  for (std::size_t i = 0; i < formats::kPixelFormats.size(); ++i)
    if (formats::kPixelFormats[i].layout == layout) format_->setCurrentIndex(static_cast<int>(i));
  choosing_ = false;
  // Called even if no control changed its value. Open depends on that: a new file may have the
  // same width, format and offset as the last one.
  Redraw();
}

void ViewWindow::FlipByteOrder(bool little) {
  const formats::RAWLayout layout = Layout();
  // Goes on only when the format and the box disagree: big-endian with the box just ticked, or
  // little-endian with it just cleared.
  if (formats::FormatOf(layout).bigEndian != little) return;
  if (const auto other = OtherByteOrder(layout)) Choose(PictureWidth(), *other, Offset());
}

void ViewWindow::Redraw() {
  if (choosing_) return;
  // picture_ decides the mode. When it is set, the size comes from the picture and the width and
  // offset controls are not read.
  if (picture_) {
    // The picture's own size; the panel's view of it in the format chosen.
    const formats::PixelFormat& format = formats::FormatOf(Layout());
    // canvas_ reads panel_'s bytes in place, so Show must follow each time panel_ is replaced,
    // before the next paint.
    panel_ = PictureIn(*picture_, Layout());
    height_ = picture_->size.Height();
    canvas_->Show(panel_.data(), panel_.size(), picture_->size, Layout());
    size_->setText(QString("%1 x %2 %3 picture; beside it, as a panel shows it in %4 (%5 bytes)")
                       .arg(picture_->size.Width())
                       .arg(picture_->size.Height())
                       .arg(conversion::TypeName(*conversion::TypeOfContent(file_.Data(), file_.Size())))
                       .arg(format.name)
                       .arg(panel_.size()));
    setWindowTitle(QString("%1 - as %2 - Pixolet RAW inspector").arg(QFileInfo(path_).fileName()).arg(format.name));
    return;
  }
  // An offset at or past the end leaves 0 bytes; subtracting regardless would wrap round to a huge
  // unsigned number.
  const std::uint64_t bytes = file_.Size() > static_cast<std::size_t>(Offset()) ? file_.Size() - Offset() : 0;
  const formats::PixelFormat& format = formats::FormatOf(Layout());
  // The cast loses nothing, since RowsHeld searches no higher than the largest int32.
  height_ = static_cast<std::int32_t>(RowsHeld(format, PictureWidth(), bytes));
  if (path_.isEmpty()) {
    size_->setText("Open a file (Ctrl+O) to read it as RAW.");
    canvas_->Clear();
    return;
  }
  // For example, 150 bytes when one row needs 200.
  if (height_ < 1) {
    size_->setText(QString("%1 bytes hold no row of %2 pixels in %3.").arg(bytes).arg(PictureWidth()).arg(format.name));
    canvas_->Clear();
    return;
  }
  // Caught here because Redraw mostly runs from control signals, which don't pass through Guarded.
  // A size that is refused is reported in the label, where the next change of a control replaces
  // it.
  try {
    const formats::PictureSize picture = formats::PictureSize::Checked(PictureWidth(), height_);
    canvas_->Show(file_.Data() + Offset(), static_cast<std::size_t>(bytes), picture, Layout());
  } catch (const rtl::Error& e) {
    size_->setText(QString::fromStdString(rtl::WithFullStop(e.Message())));
    canvas_->Clear();
    return;
  }
  const std::uint64_t used =
      format.PictureBytes(static_cast<std::uint64_t>(PictureWidth()), static_cast<std::uint64_t>(height_));
  QString text =
      QString("%1 x %2 %3: %4 of %5 bytes").arg(PictureWidth()).arg(height_).arg(format.name).arg(used).arg(bytes);
  // With rows of 300 bytes, 1000 bytes hold 3 rows: 900 used, 100 left over.
  if (used < bytes) text += QString(", %1 left over").arg(bytes - used);
  if (const char* panel = formats::PanelOfSize(PictureWidth(), height_)) text += QString(" (%1)").arg(panel);
  size_->setText(text);
  setWindowTitle(QString("%1 - %2 x %3 %4 - Pixolet RAW inspector")
                     .arg(QFileInfo(path_).fileName())
                     .arg(PictureWidth())
                     .arg(height_)
                     .arg(format.name));
}

void ViewWindow::Open(const QString& path) {
  // Read into a local before any member changes, so a file that cannot be read leaves the window
  // as it was.
  rtl::HeapBlock file = conversion::ReadWholeFile(path.toStdString());
  const std::optional<conversion::PictureType> type = conversion::TypeOfContent(file.Data(), file.Size());
  // Judged by content, so a picture under a misleading file ending still opens as a picture.
  if (type && *type != conversion::PictureType::kRAW) return OpenPicture(path, *type, std::move(file));
  // Must be reset before Choose runs below, or Redraw would go on showing the old picture. The
  // controls are enabled again because OpenPicture disables them.
  picture_.reset();
  source_->Clear();
  source_->hide();
  width_->setEnabled(true);
  widthSlider_->setEnabled(true);
  offset_->setEnabled(true);
  // Points into file's block, so the guessing has to be done before file is moved from.
  const std::span<const std::uint8_t> bytes(file.Data(), file.Size());
  guess_ = formats::GuessRAW(bytes, file.Size(), formats::SizeInName(path.toStdString()));
  // A panel's picture after a header reads smoother than any size of the
  // whole file: opened at the header's end.
  header_ = 0;
  if (std::optional<formats::HeaderGuess> after = formats::GuessAfterHeader(bytes, file.Size(), guess_)) {
    // Kept apart from the guess because every candidate is read from this offset, including one
    // picked from the list later.
    header_ = static_cast<std::int64_t>(after->header);
    guess_ = std::move(after->guess);
  }
  // canvas_ may still point into the old block until Choose redraws, so both have to happen before
  // control returns to the event loop.
  file_ = std::move(file);
  path_ = path;
  // Lasts to the end of the function, so neither clear nor setCurrentRow reaches the row handler;
  // the file is drawn once, by the explicit Choose.
  const QSignalBlocker block(candidates_);
  candidates_->clear();
  // Rows are added in the order of guess_.candidates, as the row handler uses the row number as an
  // index into it.
  for (std::size_t i = 0; i < std::min<std::size_t>(guess_.candidates.size(), 24); ++i) {
    const formats::SizeCandidate& c = guess_.candidates[i];
    candidates_->addItem(QString("%1 x %2  %3  %4%5")
                             .arg(c.width)
                             .arg(c.height)
                             .arg(formats::RAWLayoutName(c.layout))
                             .arg(c.roughness, 0, 'f', 3)
                             .arg(c.named ? "  (its name)" : ""));
  }
  if (guess_.candidates.empty()) {
    // Without candidates the width is half the file's size, kept within 1 to 256: 100 bytes give
    // 50, an empty file gives 1. The min comes before the cast, so a very large size cannot turn
    // negative.
    Choose(std::clamp<std::int32_t>(static_cast<std::int32_t>(std::min<std::size_t>(file_.Size() / 2, 256)), 1, 256),
           formats::kDefaultRAWLayout);
  } else {
    candidates_->setCurrentRow(0);
    Choose(guess_.candidates.front().width, guess_.candidates.front().layout, header_);
  }
  const QString after = header_ == 0 ? QString() : QString("Read after a header of %1 bytes. ").arg(header_);
  statusBar()->showMessage(
      after + (guess_.clear ? QString("Guessed: the next candidate is %1 times as rough.").arg(guess_.margin, 0, 'f', 2)
                            : QString::fromStdString("No clear guess: " + guess_.doubt + ".")));
}

void ViewWindow::OpenPicture(const QString& path, conversion::PictureType type, rtl::HeapBlock file) {
  // Decoding and converting come before picture_ and file_ are replaced, so an error in either
  // leaves the earlier file in place.
  conversion::OpenedPicture picture = conversion::OpenPicture(path.toStdString(), type, file, {});
  own_ = PictureIn(picture, formats::RAWLayout::kRGBA8888);
  picture_ = std::move(picture);
  file_ = std::move(file);
  path_ = path;
  // Emptied so that the row handler finds no candidate behind the line of text added below.
  guess_ = {};
  {
    const QSignalBlocker block(candidates_);
    candidates_->clear();
    candidates_->addItem(QString("A %1 picture holds its size.").arg(conversion::TypeName(type)));
  }
  // The layout has to match the one own_ was converted to above; source_ reads those bytes in
  // place.
  source_->Show(own_.data(), own_.size(), picture_->size, formats::RAWLayout::kRGBA8888);
  source_->show();
  // The size belongs to the picture, so only the format and byte order stay open to change.
  width_->setEnabled(false);
  widthSlider_->setEnabled(false);
  offset_->setEnabled(false);
  header_ = 0;
  // Set by hand to leave the format alone: a picture opens in the format last chosen. The values
  // only inform the user, as Redraw takes the size from picture_.
  choosing_ = true;
  width_->setValue(picture_->size.Width());
  offset_->setValue(0);
  choosing_ = false;
  Redraw();
  statusBar()->showMessage(
      QString("A %1 picture: the format chosen shows what a panel shows of it.").arg(conversion::TypeName(type)));
}

void ViewWindow::Export(const QString& path, std::optional<formats::RAWLayout> layout) const {
  // Exports what canvas_ shows. For a picture file that is the panel's view in the chosen format,
  // not the original beside it.
  const auto& surface = canvas_->Surface();
  if (!surface) throw rtl::Error("There is no picture to export");
  const QFileInfo info(path);
  // Lower case, so that ".PNG" works like ".png".
  const QString suffix = info.suffix().toLower();
  conversion::PictureType target = conversion::PictureType::kRAW;
  conversion::RAWEncoding encoding;
  encoding.layout = layout.value_or(Layout());
  if (suffix == "png") {
    target = conversion::PictureType::kPNG;
  } else if (suffix == "bmp") {
    target = conversion::PictureType::kBMP;
  } else if (suffix == "h") {
    // A header is still a RAW target; only the container around the bytes differs. For "logo.v2.h"
    // the array name is made from "logo.v2".
    encoding.container = conversion::Container::kC;
    encoding.arrayName = formats::ArrayNameFor(info.completeBaseName().toStdString());
  } else if (suffix != "raw" && suffix != "bin") {
    throw rtl::Error("Export writes a .png, .bmp, .raw, .bin or .h file");
  }
  const formats::PictureSize size = formats::PictureSize::Checked(surface->Width(), surface->Height());
  // Opened only after the ending and the size have been accepted, so a refused export doesn't get
  // as far as the output file.
  rtl::ReplacingFile out(path.toStdString());
  conversion::SurfaceRows<formats::RAWFileSurface> rows(size, *surface);
  const std::unique_ptr<conversion::RowSink> sink = conversion::SinkFor(target, encoding, out.Out());
  conversion::Convert(rows, *sink, {});
  // Last, once all rows are converted; an exception before this point skips it.
  out.Commit();
}

void ViewWindow::OpenChosen() {
  const QString path = QFileDialog::getOpenFileName(this, "Open a file as RAW");
  // A cancelled dialog returns an empty path.
  if (!path.isEmpty()) Open(path);
}

void ViewWindow::ExportChosen() {
  const QString path = QFileDialog::getSaveFileName(
      this, "Export the picture", QString(),
      "PNG pictures (*.png);;BMP pictures (*.bmp);;RAW files (*.raw *.bin);;C headers (*.h)");
  if (path.isEmpty()) return;
  const QString suffix = QFileInfo(path).suffix().toLower();
  std::optional<formats::RAWLayout> layout;
  // Only these endings store pixels in a format of the user's choosing. For the others layout
  // stays empty and Export falls back to the one shown.
  if (suffix == "raw" || suffix == "bin" || suffix == "h") {
    // The pixel format to write, the one shown first.
    QStringList names;
    for (const formats::PixelFormat& f : formats::kPixelFormats) names << f.name;
    bool chosen = false;
    // The names are in table order, so the combo's index preselects the format shown. The false
    // makes the list read-only, so the name returned is one from the table.
    const QString name = QInputDialog::getItem(this, "Export format", "Write the pixels as:", names,
                                               format_->currentIndex(), false, &chosen);
    // Cancelling the format question cancels the whole export; nothing has been written yet.
    if (!chosen) return;
    layout = formats::RAWLayoutNamed(name.toStdString());
  }
  Export(path, layout);
}

}  // namespace view
