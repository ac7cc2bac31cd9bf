// SPDX-License-Identifier: MIT
#include "widgets/PictureScroller.h"

#include <QCoreApplication>
#include <QFrame>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include "widgets/Placer.h"

namespace widgets {

// Scrolls a picture inside a panel by moving and masking the picture widget, with the bars laid
// over the panel's right and bottom edges. Layout changes arrive through Placed and bar movements
// through valueChanged, and both lead to Apply, which works out bars, position and mask afresh.
// The event filter passes wheel turns to a bar, whose new value then takes the same path. The
// applying_ flag stops Apply's own changes from starting it again.
PictureScroller::PictureScroller(QWidget* panel, QWidget* picture)
    : QObject(panel),
      panel_(panel),
      picture_(picture),
      horizontal_(new QScrollBar(Qt::Horizontal, panel)),
      vertical_(new QScrollBar(Qt::Vertical, panel)),
      corner_(new QWidget(panel)) {
  corner_->hide();
  corner_->setAutoFillBackground(true);
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);  // the tab order stays the window's
    bar->setSingleStep(20);
    connect(bar, &QScrollBar::valueChanged, this, [this] { Apply(); });
  }
  picture_->installEventFilter(this);
  // The unscrolled position, which Apply uses in a direction that has no bar.
  placed_ = picture_->pos();
  Placer::For(panel)->AfterLayout([this](bool placedAnew) { Placed(placedAnew); });
}

void PictureScroller::Placed(bool placedAnew) {
  if (applying_) return;
  placed_ = picture_->pos();
  if (placedAnew) {
    horizontal_->setValue(0);
    vertical_->setValue(0);
  }
  // Still needed after the resets, because setValue emits nothing when a bar already stands at 0.
  Apply();
}

void PictureScroller::Apply() {
  if (applying_) return;
  // setRange below can clamp a bar's value and emit valueChanged, which would otherwise enter
  // Apply again halfway through.
  applying_ = true;
  const QSize picture = picture_->size();
  const auto* frame = qobject_cast<QFrame*>(panel_);
  const QRect inner = frame != nullptr ? frame->contentsRect() : panel_->rect();
  const int barWidth = vertical_->sizeHint().width();
  const int barHeight = horizontal_->sizeHint().height();
  // A bar in one direction takes room from the other.
  bool wide = picture.width() > inner.width();
  bool tall = picture.height() > inner.height();
  // With a 300 x 200 inner area and 16-pixel bars, a 290 x 400 picture is tall, which leaves 284
  // pixels of width, so it becomes wide too.
  if (tall && !wide) wide = picture.width() > inner.width() - barWidth;
  if (wide && !tall) tall = picture.height() > inner.height() - barHeight;
  QRect view = inner;
  if (tall) view.setRight(view.right() - barWidth);
  if (wide) view.setBottom(view.bottom() - barHeight);

  horizontal_->setVisible(wide);
  vertical_->setVisible(tall);
  if (wide) {
    // QRect's bottom() is the last row inside the view, so the bar starts one below it.
    horizontal_->setGeometry(view.left(), view.bottom() + 1, view.width(), barHeight);
    // A picture 500 wide in a view of 284 scrolls from 0 to 216, where its right edge meets the
    // view's.
    horizontal_->setRange(0, picture.width() - view.width());
    horizontal_->setPageStep(view.width());
    horizontal_->raise();
  }
  if (tall) {
    vertical_->setGeometry(view.right() + 1, view.top(), barWidth, view.height());
    vertical_->setRange(0, picture.height() - view.height());
    vertical_->setPageStep(view.height());
    vertical_->raise();
  }
  corner_->setVisible(wide && tall);
  if (wide && tall) {
    corner_->setGeometry(view.right() + 1, view.bottom() + 1, barWidth, barHeight);
    corner_->raise();
  }
  // A bar value of 216 puts the picture 216 pixels left of the view's edge. The mask is in the
  // picture's own coordinates, hence the shift by -at below.
  const QPoint at(wide ? view.left() - horizontal_->value() : placed_.x(),
                  tall ? view.top() - vertical_->value() : placed_.y());
  picture_->move(at);
  // A scrolled picture is cut at the view's edges, not at the panel's: it
  // leaves the panel's bevel and the bars' corner alone.
  if (wide || tall)
    picture_->setMask(QRegion(view.translated(-at)));
  else
    picture_->clearMask();
  applying_ = false;
}

bool PictureScroller::eventFilter(QObject* watched, QEvent* event) {
  if (watched != picture_ || event->type() != QEvent::Wheel) return false;
  const auto* wheel = static_cast<QWheelEvent*>(event);
  const bool sideways = wheel->angleDelta().x() != 0 || (wheel->modifiers() & Qt::ShiftModifier);
  QScrollBar* bar = sideways ? horizontal_ : vertical_;
  // With no bar on show in that direction, the event goes on to the picture unfiltered.
  if (!bar->isVisible()) return false;
  QCoreApplication::sendEvent(bar, event);
  return true;
}

}  // namespace widgets
