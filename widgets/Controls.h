// SPDX-License-Identifier: MIT
#pragma once
// The few controls that need more than Qt's own: a button with a Tag and a
// modal result, a label that can be clicked, a panel with a raised bevel.

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace widgets {

enum class ModalResult { kNone, kOK, kCancel };

class TButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TButton(QWidget* parent = nullptr);

  int Tag = 0;
  // A button with a modal result closes its dialog with that result.
  ModalResult Result = ModalResult::kNone;
};

class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr) : QLabel(parent) {}

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);
};

// Sizes every label of `form` to its text, as labels size themselves in the
// designed windows.
void AutoSizeLabels(QWidget* form);

}  // namespace widgets
