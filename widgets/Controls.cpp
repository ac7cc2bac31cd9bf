// SPDX-License-Identifier: MIT
#include "widgets/Controls.h"

#include <QMouseEvent>

namespace widgets {

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  // Enter presses a focused button in any window, not only in dialogs.
  setAutoDefault(true);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void AutoSizeLabels(QWidget* form) {
  for (QLabel* label : form->findChildren<QLabel*>()) label->adjustSize();
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

}  // namespace widgets
