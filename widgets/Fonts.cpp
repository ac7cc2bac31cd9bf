// SPDX-License-Identifier: MIT
#include "widgets/Fonts.h"

namespace widgets {

// Registers substitute families, which Qt tries in the order listed, and builds fonts sized in
// pixels rather than points.
void InstallFontSubstitutes() {
  QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Comic Sans MS", QStringList{"Comic Neue", "DejaVu Sans"});
}

QFont DesignFont(const QString& family, int pixelHeight, bool bold, bool italic, bool underline) {
  QFont f(family);
  // Qt rejects a size of 0 or less and keeps the old one.
  f.setPixelSize(pixelHeight);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  return f;
}

}  // namespace widgets
