// SPDX-License-Identifier: MIT
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <limits>

namespace widgets {
namespace {

// Edits one integer whose only store is the line edit's text. Value parses that text on each call
// and limits the result; SetValue and Step write a limited number back as decimal text. The arrow
// buttons and the Up and Down keys both end in Step, while the event filter on the line edit turns
// away characters that typing may not enter. Pasted text does not pass that character check, so
// the parser has to cope with any string.
constexpr int kArrowWidth = 15;
constexpr int kRepeatDelay = 400;     // ms before a held arrow repeats
constexpr int kRepeatInterval = 100;  // ms between repeats

int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int v = -1;
  if (u >= '0' && u <= '9')
    v = u - '0';
  else if (u >= 'a' && u <= 'f')
    v = u - 'a' + 10;
  else if (u >= 'A' && u <= 'F')
    v = u - 'A' + 10;
  // The letters are decoded whatever the base and sorted out here: "a" gives 10, which is a digit
  // in base 16 but -1 in base 10.
  return v < base ? v : -1;
}

// A character key that typing may put into the field.
bool TypedKeyAllowed(QChar c) {
  if (c.isDigit() && c.unicode() < 128) return true;
  if (c == '+' || c == '-') return true;
  return QLocale().decimalPoint() == QString(c);
}

}  // namespace

std::optional<std::int32_t> ParseSpinText(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing after the spaces, sign or prefix, as in "", "-" or "$", is not a number.
  if (i == n) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checked after each digit, so the magnitude stays within 32 bits before the next
    // multiplication and the 64-bit sum cannot overflow, however long the text is.
    if (magnitude > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 16) {
    // Hexadecimal numbers name the 32 bits themselves: $FFFFFFFF is -1.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negated modulo 2^32: "-$1" becomes 0xFFFFFFFF, which reads as -1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative side reaches one further, to -2147483648; the negation below is done in 64 bits
  // because that magnitude does not fit a signed 32-bit integer.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  if (magnitude > limit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  edit_->setText("0");
  for (QToolButton* b : {up_, down_}) {
    // Clicking an arrow leaves the keyboard focus where it is.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(kRepeatDelay);
    b->setAutoRepeatInterval(kRepeatInterval);
    b->setIconSize(QSize(7, 4));
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

std::int32_t TSpinEdit::Clamped(std::int64_t value) const {
  if (!HasRange()) {
    // No range: a step past either end wraps around to the other.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, MinValue, MaxValue));
}

std::int32_t TSpinEdit::Value() const {
  const std::optional<std::int32_t> v = ParseSpinText(edit_->text());
  if (!v) return MinValue;
  return Clamped(*v);
}

void TSpinEdit::SetValue(std::int32_t value) { edit_->setText(QString::number(Clamped(value))); }

void TSpinEdit::Step(bool up) {
  // Added in 64 bits so that Clamped sees the true sum: without a range, 2147483647 plus 1 is
  // 2147483648, which wraps to -2147483648.
  const std::int64_t next = std::int64_t{Value()} + (up ? Increment : -std::int64_t{Increment});
  edit_->setText(QString::number(Clamped(next)));
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
    Step(key->key() == Qt::Key_Up);
    return true;
  }
  const QString text = key->text();
  const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Shortcuts and control characters such as Backspace pass on to the line edit.
  if (!command && text.size() == 1 && text[0].isPrint() && !TypedKeyAllowed(text[0])) {
    QApplication::beep();
    return true;
  }
  return false;
}

void TSpinEdit::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  edit_->setGeometry(0, 0, std::max(0, w - kArrowWidth), h);
  up_->setGeometry(w - kArrowWidth, 0, kArrowWidth, h / 2);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  down_->setGeometry(w - kArrowWidth, h / 2, kArrowWidth, h - h / 2);
}

}  // namespace widgets
