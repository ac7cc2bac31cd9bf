// SPDX-License-Identifier: MIT
#include "widgets/Placer.h"

#include <QEvent>
#include <cmath>

namespace widgets {

// Lays out a parent's children in two ways: aligned ones take strips of a shrinking inner area,
// anchored ones are computed axis by axis from a stored reference. Relayout runs on each resize of
// the parent, which the event filter catches, and after AlignChild; Place instead moves one child
// and renews its reference. Both end in the after-layout callback, if one is set. For example,
// start 10 and length 50 in a parent of 100 that grows to 150 give start 60 with the far anchor
// alone, and length 100 with both.
Span FollowAxis(bool nearAnchor, bool farAnchor, int start0, int length0, int size0, int size) {
  const int farDistance = size0 - (start0 + length0);
  if (nearAnchor && farAnchor) return {start0, size - start0 - farDistance};
  if (farAnchor) return {size - farDistance - length0, length0};
  if (nearAnchor || size0 <= 0) return {start0, length0};
  // Neither edge: the middle keeps its fraction of the parent, to the
  // nearest pixel.
  const int middle0 = start0 + length0 / 2;
  const auto middle = static_cast<int>(std::lround(static_cast<double>(middle0) * size / size0));
  return {middle - length0 / 2, length0};
}

Placer::Placer(QWidget* parent, QMargins inner) : QObject(parent), parent_(parent), inner_(inner) {
  parent->installEventFilter(this);
}

Placer* Placer::For(QWidget* parent, QMargins inner) {
  // An existing placer keeps its margins; `inner` counts only in the call that creates it.
  if (auto* existing = parent->findChild<Placer*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new Placer(parent, inner);
}

void Placer::AlignChild(QWidget* child, Align align) {
  aligned_.push_back({child, align});
  Relayout();
}

void Placer::AnchorChild(QWidget* child, unsigned anchors) {
  for (Anchored& a : anchored_)
    if (a.child == child) {
      a.anchors = anchors;
      Place(child, child->geometry());
      return;
    }
  anchored_.push_back({child, anchors, child->geometry(), parent_->size()});
}

void Placer::Place(QWidget* child, const QRect& rect) {
  child->setGeometry(rect);
  for (Anchored& a : anchored_)
    if (a.child == child) {
      a.reference = rect;
      a.parentAtReference = parent_->size();
    }
  if (after_) after_(true);
}

void Placer::Relayout() {
  // Top-aligned children first, then bottom-aligned, then the one that fills
  // what is left, each in the order it was aligned.
  QRect area = parent_->rect().marginsRemoved(inner_);
  for (const Aligned& a : aligned_)
    if (a.align == Align::kTop) {
      const int h = a.child->height();
      a.child->setGeometry(area.left(), area.top(), area.width(), h);
      area.setTop(area.top() + h);
    }
  for (const Aligned& a : aligned_)
    if (a.align == Align::kBottom) {
      const int h = a.child->height();
      // QRect's bottom() is top + height - 1, so the + 1 makes the child's last row the area's
      // last row.
      a.child->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
      area.setBottom(area.bottom() - h);
    }
  for (const Aligned& a : aligned_)
    if (a.align == Align::kClient)
      a.child->setGeometry(area.left(), area.top(), area.width(), std::max(0, area.height()));

  const QSize size = parent_->size();
  // Computed from the reference rather than from the last layout, so rounding does not add up over
  // many resizes.
  for (const Anchored& a : anchored_) {
    const Span x = FollowAxis(a.anchors & akLeft, a.anchors & akRight, a.reference.x(), a.reference.width(),
                              a.parentAtReference.width(), size.width());
    const Span y = FollowAxis(a.anchors & akTop, a.anchors & akBottom, a.reference.y(), a.reference.height(),
                              a.parentAtReference.height(), size.height());
    a.child->setGeometry(x.start, y.start, x.length, y.length);
  }
  if (after_) after_(false);
}

bool Placer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Relayout();
  // The event is not consumed, so the parent still handles its own resize.
  return false;
}

}  // namespace widgets
