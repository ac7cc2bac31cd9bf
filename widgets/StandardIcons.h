// SPDX-License-Identifier: MIT
#pragma once
// The style's standard icons, decoded only at the sizes they are drawn at.
// The style builds each icon from every size it has (16 to 128 pixels) and
// decodes them all up front: a file dialog asks for a dozen and draws most at
// 16 pixels, so building them cost more than converting a small picture. The
// icons drawn here are the style's own, pixel for pixel.

#include <QProxyStyle>

namespace widgets {

class StandardIconStyle : public QProxyStyle {
 public:
  // Over a new instance of the style named `baseKey` ("fusion", ...).
  explicit StandardIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace widgets
