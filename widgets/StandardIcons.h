// SPDX-License-Identifier: MIT
#pragma once
// The style's standard icons, decoded only at the sizes they are drawn at.
// The style builds each icon from every size it has (16 to 128 pixels) and
// decodes them all up front: a file dialog asks for a dozen and draws most at
// 16 pixels, so building them cost more than converting a small picture. The
// icons drawn here are the style's own, pixel for pixel. A full icon is built
// once: the file dialog's icon namers each ask for the folders' and the
// computer's, the one that lists a folder on a thread of its own.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

#include <mutex>

namespace widgets {

class StandardIconStyle : public QProxyStyle {
 public:
  // Over a new instance of the style named `baseKey` ("fusion", ...).
  explicit StandardIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  // The style's own icon at every size it has, built once where no widget
  // is named.
  QIcon FullIcon(StandardPixmap icon, const QWidget* widget) const;

 private:
  mutable std::mutex fullIconsLock_;
  mutable QHash<int, QIcon> fullIcons_;
};

}  // namespace widgets
