// SPDX-License-Identifier: MIT
#include "widgets/Dialog.h"

#include "widgets/WindowManagerHints.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

namespace widgets {
namespace {

int CentredStart(int origin, int outer, int inner) { return std::max(0, origin + (outer - inner) / 2); }

}  // namespace

QMargins FrameMargins() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow()) {
      const QRect frame = w->frameGeometry(), inner = w->geometry();
      return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
              frame.bottom() - inner.bottom()};
    }
  return {};
}

TDialog::TDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void TDialog::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TDialog::SetDefaultButton(TButton* button) { button->setDefault(true); }

void TDialog::CloseOn(TButton* button) {
  connect(button, &QPushButton::clicked, this,
          [this, button] { done(button->Result == ModalResult::kOK ? QDialog::Accepted : QDialog::Rejected); });
}

void TDialog::SetOkButton(TButton* button) {
  button->Result = ModalResult::kOK;
  SetDefaultButton(button);
  SetCancelButton(button);
  CloseOn(button);
}

QSize TDialog::OuterSize() const { return size().grownBy(FrameMargins()); }

QPoint TDialog::CentredOn(const QRect& area) const {
  const QSize outer = OuterSize();
  return {CentredStart(area.x(), area.width(), outer.width()), CentredStart(area.y(), area.height(), outer.height())};
}

ModalResult TDialog::ShowModal() {
  if (!placed_) {
    move(FirstPosition());
    placed_ = true;
  }
  // The focus returns to the control that held it when the dialog closed.
  if (lastFocus_) lastFocus_->setFocus();
  OfferCloseOnly(*this);
  const int result = exec();
  lastFocus_ = focusWidget();
  return result == QDialog::Accepted ? ModalResult::kOK : ModalResult::kCancel;
}

// A window manager that minimises the dialog anyway gets it back at once:
// the program waits on it, so it must stay where the user can see it.
void TDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isVisible() || !(windowState() & Qt::WindowMinimized)) return;
  // Once the window manager has finished minimising it.
  QMetaObject::invokeMethod(this, "RestoreFromMinimised", Qt::QueuedConnection);
}

void TDialog::RestoreFromMinimised() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void TDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && cancel_ != nullptr) {
    cancel_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace widgets
