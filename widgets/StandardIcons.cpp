// SPDX-License-Identifier: MIT
#include "widgets/StandardIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <mutex>

namespace widgets {
namespace {

// The icons a file dialog shows, for which the style's small pixmap is the
// very image its icon draws at that size.
bool HasExactSmallPixmap(QStyle::StandardPixmap icon) {
  switch (icon) {
    case QStyle::SP_ArrowBack:
    case QStyle::SP_ArrowForward:
    case QStyle::SP_FileDialogToParent:
    case QStyle::SP_FileDialogNewFolder:
    case QStyle::SP_FileDialogListView:
    case QStyle::SP_FileDialogDetailedView:
    case QStyle::SP_DirIcon:
    case QStyle::SP_FileIcon:
    case QStyle::SP_FileLinkIcon:
    case QStyle::SP_ComputerIcon:
    case QStyle::SP_DriveHDIcon:
      return true;
    // Icons not listed are served by the full icon from the start.
    default:
      return false;
  }
}

// Draws from the small pixmap whatever fits in it, and from the style's full
// icon, built on first need, everything larger.
class SmallFirstIconEngine : public QIconEngine {
 public:
  SmallFirstIconEngine(const StandardIconStyle* style, QStyle::StandardPixmap icon, const QPixmap& small)
      : style_(style), icon_(icon), small_(small), smallSide_(small.width()) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    // The choice between the two icons is made in device pixels: a 16-pixel rectangle on a device
    // of ratio 2 counts as 32, so a 16-pixel small pixmap is not stretched to fill it.
    const qreal ratio = device != nullptr ? device->devicePixelRatio() : qGuiApp->devicePixelRatio();
    For(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The ratio of 1.0 keeps `size` in device pixels, the unit For compares.
    return For(size).pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // `size` is already in device pixels, while QIcon::pixmap multiplies by the ratio it is given;
    // 32 at scale 2 is therefore requested as 16.
    return For(size).pixmap(size / scale, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size).actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    // Listing the sizes needs the full icon, so this call builds it even if nothing large is
    // drawn.
    return Full().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new SmallFirstIconEngine(*this); }
  QString key() const override { return QStringLiteral("SmallFirstIconEngine"); }

 private:
  const QIcon& Full() {
    // The null widget leads to the style's shared store, so engines for the same icon do not each
    // build it. If the style is already gone, the small icon stands in for good.
    if (full_.isNull()) full_ = style_ != nullptr ? style_->FullIcon(icon_, nullptr) : small_;
    return full_;
  }
  // `size` in device pixels.
  const QIcon& For(const QSize& size) {
    return size.width() <= smallSide_ && size.height() <= smallSide_ ? small_ : Full();
  }

  // Icons can outlive the style; QPointer turns null when the style is destroyed.
  QPointer<const StandardIconStyle> style_;
  QStyle::StandardPixmap icon_;
  QIcon small_;
  int smallSide_;
  QIcon full_;
};

}  // namespace

QIcon StandardIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (HasExactSmallPixmap(icon) && option == nullptr) {
    const QPixmap small = baseStyle()->standardPixmap(icon, nullptr, widget);
    // The engine takes the pixmap's width as a limit in device pixels, which holds as it stands
    // only at ratio 1; otherwise the full icon is used.
    if (!small.isNull() && small.devicePixelRatio() == 1.0) return QIcon(new SmallFirstIconEngine(this, icon, small));
  }
  return option == nullptr ? FullIcon(icon, widget) : QProxyStyle::standardIcon(icon, option, widget);
}

QIcon StandardIconStyle::FullIcon(StandardPixmap icon, const QWidget* widget) const {
  // An icon requested for a widget is neither looked up nor kept. The base style is asked
  // directly, since this class's own standardIcon could return another small-first icon.
  if (widget != nullptr) return baseStyle()->standardIcon(icon, nullptr, widget);
  // Held while the icon is built, so a second thread asking for the same icon waits and then finds
  // it kept.
  const std::lock_guard<std::mutex> guard(fullIconsLock_);
  const auto kept = fullIcons_.constFind(icon);
  if (kept != fullIcons_.constEnd()) return *kept;
  QIcon built = baseStyle()->standardIcon(icon);
  fullIcons_.insert(icon, built);
  return built;
}

}  // namespace widgets
