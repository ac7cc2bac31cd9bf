// SPDX-License-Identifier: MIT
#pragma once
// Scroll bars for a picture control larger than the panel that holds it:
// each bar shows only while the picture does not fit in its direction, and
// the picture then starts at the panel's inner edge, moved by the bar. In a
// direction in which it fits, the picture stays where the panel's placer put
// it. The wheel over the picture scrolls it.

#include <QObject>
#include <QPoint>

class QScrollBar;
class QWidget;

namespace widgets {

class PictureScroller : public QObject {
 public:
  PictureScroller(QWidget* panel, QWidget* picture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // After the placer: `placedAnew` for a new picture, whose view starts at
  // its top-left corner.
  void Placed(bool placedAnew);
  // Shows the bars the picture needs and moves it by them.
  void Apply();

  QWidget* panel_;
  QWidget* picture_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  QWidget* corner_;  // between the two bars
  QPoint placed_;    // where the placer put the picture
  bool applying_ = false;
};

}  // namespace widgets
