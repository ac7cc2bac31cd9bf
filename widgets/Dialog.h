// SPDX-License-Identifier: MIT
#pragma once
// A modal dialog form: fixed size, a close box, a default button for Enter
// and a cancel button for Esc, and a place of its own the first time it is
// shown; later showings leave it where it was last closed.

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include "widgets/Controls.h"

namespace widgets {

class TDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TDialog(QWidget* parent = nullptr);

  // Shows the dialog modally and returns how it was closed: the button's
  // modal result, or kCancel for the close box.
  ModalResult ShowModal();

  void SetClientSize(int width, int height);
  // Enter presses `button`; Esc presses `cancel`.
  void SetDefaultButton(TButton* button);
  void SetCancelButton(TButton* cancel) { cancel_ = cancel; }
  // Pressing `button` closes the dialog with its modal result.
  void CloseOn(TButton* button);
  // `button` is both the default and the cancel button and closes the
  // dialog with "OK", so Enter, Esc and a click all keep what is shown.
  void SetOkButton(TButton* button);

  // The size of the dialog with its window frame, as the desktop will draw it.
  QSize OuterSize() const;
  // The top-left corner that centres the framed dialog on `area`, each
  // coordinate (outer - inner) div 2 from the area's and raised to 0.
  QPoint CentredOn(const QRect& area) const;

 protected:
  // Where the dialog first appears (its frame's top-left corner).
  virtual QPoint FirstPosition() const = 0;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Q_INVOKABLE void RestoreFromMinimised();

  TButton* cancel_ = nullptr;
  bool placed_ = false;
  QPointer<QWidget> lastFocus_;
};

// The frame the desktop draws around top-level windows, taken from a window
// already on show (none under the offscreen platform).
QMargins FrameMargins();

}  // namespace widgets
