// SPDX-License-Identifier: MIT
#pragma once
// An edit box for one integer with up and down arrow buttons. When MinValue
// equals MaxValue no range is enforced: any signed 32-bit value can be typed
// or stepped to, and steps wrap around at the ends.

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace widgets {

// The integer a spin edit's text holds: optional leading spaces, at most one
// sign, then decimal digits, or hexadecimal ones after "$" or "0x"; nullopt
// for any other text and for decimal numbers outside the 32-bit range.
std::optional<std::int32_t> ParseSpinText(const QString& text);

class TSpinEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 0;
  std::int32_t Increment = 1;

  // The text read as a number; text that is none reads as MinValue.
  std::int32_t Value() const;
  void SetValue(std::int32_t value);

  // One arrow step from the value as it reads now; the text is rewritten.
  void Step(bool up);

  QLineEdit* Edit() const { return edit_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool HasRange() const { return MinValue != MaxValue; }
  std::int32_t Clamped(std::int64_t value) const;

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace widgets
