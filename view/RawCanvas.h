// SPDX-License-Identifier: MIT
#pragma once
// The inspector's picture: a file's bytes read as a RAW picture of a width,
// format and offset, drawn at a zoom; only the part on screen is decoded,
// so that a large file redraws at once when a setting changes.

#include <QAbstractScrollArea>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/FileSurfaces.h"
#include "formats/PictureSize.h"
#include "formats/PixelFormats.h"

namespace view {

class RawCanvas final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit RawCanvas(QWidget* parent = nullptr);

  // The bytes to read (kept by the caller while shown), and how.
  void Show(const std::uint8_t* data, std::size_t size, formats::PictureSize picture, formats::RAWLayout layout);
  void Clear();
  void SetZoom(int zoom);
  int Zoom() const noexcept { return zoom_; }
  // The picture shown, if any.
  const std::optional<formats::RAWFileSurface>& Surface() const noexcept { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollBars();
  std::optional<formats::RAWFileSurface> surface_;
  int zoom_ = 1;
};

}  // namespace view
