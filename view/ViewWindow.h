// SPDX-License-Identifier: MIT
#pragma once
// The RAW inspector's window: any file opened as RAW, its width, format,
// byte order and offset chosen with controls that redraw at once, its
// likeliest sizes and formats listed (the guess applied on opening), and
// the picture exported as the converter writes it. A picture file (a BMP,
// PNG, ...) opens as itself, with what the panel shows of it in the format
// chosen beside it.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

#include <vector>

#include "conversion/Open.h"
#include "conversion/PictureTypes.h"
#include "formats/PixelFormats.h"
#include "formats/RAWGuess.h"
#include "rtl/HeapBlock.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;

namespace view {

class RawCanvas;

class ViewWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit ViewWindow(QWidget* parent = nullptr);

  // Opens `path` as RAW and applies the guess where there is one; raises
  // rtl::Error for a file that cannot be read.
  void Open(const QString& path);
  // Writes the picture shown to `path` as the converter writes it, by its
  // ending: a PNG or a BMP as it writes RAW inputs; a RAW file (.raw,
  // .bin) or a C header (.h) in `layout`, as it writes pictures. Raises
  // rtl::Error.
  void Export(const QString& path, std::optional<formats::RAWLayout> layout = std::nullopt) const;
  // Whether the file open is a picture, shown as itself and as the panel
  // shows it.
  bool ShowsAPicture() const noexcept { return picture_.has_value(); }
  RawCanvas& Source() const noexcept { return *source_; }

  // What the controls hold, for the tests.
  std::int32_t PictureWidth() const;
  std::int32_t PictureHeight() const noexcept { return height_; }
  formats::RAWLayout Layout() const;
  std::int64_t Offset() const;
  RawCanvas& Canvas() const noexcept { return *canvas_; }
  QListWidget& Candidates() const noexcept { return *candidates_; }
  // Sets the controls as one change, redrawing once.
  void Choose(std::int32_t width, formats::RAWLayout layout, std::int64_t offset = 0);

 private:
  void Redraw();
  void OpenPicture(const QString& path, conversion::PictureType type, rtl::HeapBlock file);
  void OpenChosen();
  void ExportChosen();
  void FlipByteOrder(bool little);
  void Guarded(void (ViewWindow::*action)());

  rtl::HeapBlock file_;
  QString path_;
  std::optional<conversion::OpenedPicture> picture_;  // a picture file's pixels
  std::vector<std::uint8_t> own_;                     // as 8-bit RGBA, shown beside
  std::vector<std::uint8_t> panel_;                   // in the format chosen, shown
  formats::RAWGuess guess_;
  std::int64_t header_ = 0;  // the bytes before the guessed picture
  std::int32_t height_ = 0;
  bool choosing_ = false;  // the controls being set together: one redraw after
  RawCanvas* canvas_;
  RawCanvas* source_;
  QSpinBox* width_;
  QSlider* widthSlider_;
  QComboBox* format_;
  QCheckBox* littleEndian_;
  QSpinBox* offset_;
  QComboBox* zoom_;
  QLabel* size_;
  QListWidget* candidates_;
};

}  // namespace view
