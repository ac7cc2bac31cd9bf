// SPDX-License-Identifier: MIT
#pragma once
// Fonts as the windows were designed with them: a family and a character
// height in pixels. Families missing on Linux are stood in for by look-alikes.

#include <QFont>
#include <QString>
#include <QStringList>

namespace widgets {

// Registers the stand-ins; the application object does it when it starts.
void InstallFontSubstitutes();

// A font of `family` whose characters are `pixelHeight` pixels high.
QFont DesignFont(const QString& family, int pixelHeight, bool bold = false, bool italic = false,
                 bool underline = false);

}  // namespace widgets
