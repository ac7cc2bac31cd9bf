// The save command: propose a name, ask for the file, and write the picture
// on show in the target type. The file appears, or is replaced, only when it
// has been written whole.

#include <QFile>
#include <string>

#include "forms/Main.h"
#include "formats/BmpWriter.h"
#include "formats/MemorySurface.h"
#include "formats/Raw.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ReplacingFile.h"

namespace {

template <formats::PixelSurface S>
void Write(int target, const S& surface, rtl::File& out) {
  if (target == 0)
    formats::SaveAsBMP(ImgWidth, ImgHeight, surface, out);
  else
    formats::SaveAsRAW(ImgWidth, ImgHeight, surface, out);
}

}  // namespace

void TfmMain::Button2Click() {
  const int target = Button2->Tag;
  const QString ext = "." + CB1->itemText(target);
  SavDia.DefaultExt = ext;
  SavDia.FileName =
      QString::fromStdString(rtl::ReplaceExtension(rtl::FileNamePart(Edit1->text().toStdString()), ext.toStdString()));
  SavDia.FilterIndex = target + 1;
  if (!SavDia.Execute(this)) return;

  // Sizes that cannot be written are refused before the file is touched.
  const std::int32_t bytes =
      target == 0 ? formats::BMPFileSize(ImgWidth, ImgHeight) : formats::RAWByteCount(ImgWidth, ImgHeight);

  rtl::ReplacingFile out(QFile::encodeName(SavDia.FileName).toStdString(), static_cast<std::uint64_t>(bytes));
  if (vcl::TBitmap* bitmap = Image->Picture().Bitmap())
    Write(target, bitmap->Canvas(), out.Out());
  else
    Write(target, formats::MemorySurface(), out.Out());  // nothing opened yet: a 0 x 0 picture
  out.Commit();
}
