// SPDX-License-Identifier: MIT
// The open command: choose a file, read it whole, size it, decode it, and
// only then show it. A file that cannot be opened, sized or decoded leaves
// everything as it was: the input box shows the picture on show again, so
// that a save does not propose the refused file's name for its pixels.

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <string>

#include "conversion/Conversion.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"
#include "formats/BmpProbe.h"
#include "formats/Raw.h"
#include "rtl/FileNames.h"
#include "rtl/HeapBlock.h"
#include "widgets/Placer.h"
#include "widgets/PictureLoader.h"

namespace {

constexpr int kBMP = static_cast<int>(conversion::PictureType::kBMP);
constexpr int kRAW = static_cast<int>(conversion::PictureType::kRAW);
// Below the picture: the group box's caption row and borders, and Panel1.
constexpr int kClientBesidesPicture = 138;
// The filter entry "All files (*.*)".
constexpr int kAllFilesFilter = 4;

}  // namespace

void TfmMain::Open1Click() {
  // A blank type box (a picture of another type on show) opens the dialog
  // on "All files", where that picture was found.
  OpDia.FilterIndex = CB1->currentIndex() >= 0 ? CB1->currentIndex() + 1 : kAllFilesFilter;
  if (!OpDia.Execute(this)) return;
  OpenChosen();
}

void TfmMain::OpenNamed(const QString& path) {
  // The dialog keeps the path for its next showing, as if it had been chosen.
  OpDia.FileName = QFileInfo(path).absoluteFilePath();
  OpenChosen();
}

namespace {

// Puts the input box back as it was unless the open succeeds.
class InputBoxRestorer {
 public:
  InputBoxRestorer(QLineEdit* box, QString shown) : box_(box), shown_(std::move(shown)) {}
  ~InputBoxRestorer() {
    if (!opened_) box_->setText(shown_);
  }
  InputBoxRestorer(const InputBoxRestorer&) = delete;
  InputBoxRestorer& operator=(const InputBoxRestorer&) = delete;
  void Opened() { opened_ = true; }

 private:
  QLineEdit* box_;
  QString shown_;
  bool opened_ = false;
};

}  // namespace

void TfmMain::OpenChosen() {
  // Before any open, the box goes back to whatever it held.
  InputBoxRestorer restorer(Edit1, shownPath_.isEmpty() ? Edit1->text() : shownPath_);
  Edit1->setText(OpDia.FileName);
  const std::string path = QFile::encodeName(OpDia.FileName).toStdString();

  // The type comes from the extension alone, in any letter case: BMP and
  // RAW from the type box, the pictures that libraries decode (PNG, JPEG,
  // ...) from the converter's list of names, shown with a blank type box.
  const QString ext = QString::fromStdString(rtl::FileExtension(path)).mid(1);
  const int type = ext.isEmpty() ? -1 : CB1->findText(ext, Qt::MatchFixedString);
  std::optional<conversion::PictureType> libraryType;
  if (type != kBMP && type != kRAW) {
    libraryType = conversion::TypeOfName(path);
    if (!libraryType) conversion::RefuseName(path);
  }

  rtl::HeapBlock file = conversion::ReadWholeFile(path);

  std::int32_t width, height;
  std::unique_ptr<widgets::TBitmap> bitmap;
  if (libraryType) {
    // Transparent pixels are shown, and saved, over black.
    bitmap = std::make_unique<widgets::TBitmap>(
        conversion::DecodeLibraryPicture(path, *libraryType, file, formats::MakeColor(0, 0, 0)));
    width = bitmap->Width();
    height = bitmap->Height();
  } else if (type == kBMP) {
    const formats::PictureDims dims = conversion::SizeOfBMP(file);
    width = dims.width;
    height = dims.height;
    bitmap = widgets::LoadBitmap(path, file.Data(), file.Size());
  } else {
    fmRAWBounds->ShowModal();
    width = fmRAWBounds->SpinEdit1->Value();
    height = fmRAWBounds->SpinEdit2->Value();
    conversion::CheckRAWSize(file, width, height);
    // The picture is held as its words, 2 bytes a pixel: every colour a RAW
    // file holds reads back from them exactly.
    bitmap = std::make_unique<widgets::TBitmap>(formats::Surface565::ForEveryPixelSet(width, height));
    widgets::TCanvas& canvas = bitmap->Canvas();
    canvas.Lock();
    canvas.Visit([&](auto& surface) { formats::DrawRAW(file.Data(), file.Size(), width, height, surface); });
    canvas.Unlock();
  }

  // Everything is read, sized and decoded: the new file replaces the old.
  restorer.Opened();
  shownPath_ = QFileInfo(OpDia.FileName).absoluteFilePath();
  FreeBuf();
  FileBuf = std::move(file);
  FileBufSize = static_cast<std::int32_t>(FileBuf.Size());
  FBufAllocated = true;
  CB1->setCurrentIndex(type);
  ImgWidth = width;
  ImgHeight = height;

  // Once a picture is open, the save button stays in reach however small
  // the window is made.
  SetMinimumClientHeight(kClientBesidesPicture);
  SetClientHeight(ImgHeight + kClientBesidesPicture);
  const QRect area((GB1->width() - ImgWidth) / 2, (Panel2->height() - ImgHeight) / 2, ImgWidth, ImgHeight);
  widgets::Placer::For(Panel2)->Place(Image, area);

  // The other type of the pair, BMP and RAW; any other picture is saved as RAW.
  Button2->Tag =
      static_cast<int>(conversion::TargetOf(libraryType.value_or(static_cast<conversion::PictureType>(type))));
  Button2->setText("Save as " + CB1->itemText(Button2->Tag));

  Image->Picture().Assign(std::move(bitmap));
  Image->PictureChanged();
}
