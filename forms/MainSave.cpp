// SPDX-License-Identifier: MIT
// The save command: propose a name, ask for the file, and write the picture
// on show in the target type. The file appears, or is replaced, only when it
// has been written whole.

#include <QFile>
#include <QFileInfo>
#include <string>

#include "conversion/Save.h"
#include "formats/ColorSurface.h"
#include "formats/PictureSize.h"
#include "forms/Main.h"
#include "widgets/BusyCursor.h"

void TfmMain::Button2Click() {
  const int target = Button2->Tag;
  const auto type = static_cast<conversion::PictureType>(target);
  SavDia.DefaultExt = "." + CB1->itemText(target);
  // The proposed name in the folder of the picture on show, wherever the
  // program was started.
  SavDia.FileName = QString::fromStdString(conversion::ProposedName(Edit1->text().toStdString(), type));
  if (!shownPath_.isEmpty()) SavDia.FileName = QFileInfo(shownPath_).absolutePath() + "/" + SavDia.FileName;
  SavDia.FilterIndex = target + 1;
  if (!SavDia.Execute(this)) return;
  const widgets::BusyCursor busy;

  // Sizes that cannot be written are refused before the file is touched.
  const formats::PictureSize size = formats::PictureSize::Checked(ImgWidth, ImgHeight);
  const std::string path = QFile::encodeName(SavDia.FileName).toStdString();
  if (widgets::TBitmap* bitmap = Image->Picture().Bitmap())
    bitmap->Canvas().Visit([&](const auto& surface) { conversion::WritePicture(type, size, surface, path); });
  else
    conversion::WritePicture(type, size, formats::ColorSurface(), path);  // nothing opened yet
}
