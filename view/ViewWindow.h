// SPDX-License-Identifier: MIT
#pragma once
// The RAW inspector's window: any file opened as RAW, its width, format,
// byte order and offset chosen with controls that redraw at once, its
// likeliest sizes and formats listed (the guess applied on opening), and
// the picture exported as the converter writes it.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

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
  // Writes the picture shown to `path`, a PNG or a BMP by its ending, as
  // the converter writes RAW inputs; raises rtl::Error.
  void Export(const QString& path) const;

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
  void OpenChosen();
  void ExportChosen();
  void FlipByteOrder(bool little);
  void Guarded(void (ViewWindow::*action)());

  rtl::HeapBlock file_;
  QString path_;
  formats::RAWGuess guess_;
  std::int32_t height_ = 0;
  bool choosing_ = false;  // the controls being set together: one redraw after
  RawCanvas* canvas_;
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
