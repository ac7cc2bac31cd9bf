// SPDX-License-Identifier: MIT
// The open command: choose a file, read it whole, size it, decode it, and
// only then show it. A file that cannot be opened, sized or decoded leaves
// everything as it was: the input box shows the picture on show again, so
// that a save does not propose the refused file's name for its pixels.

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>
#include <variant>

#include "conversion/Open.h"
#include "formats/BMPProbe.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"
#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/HeapBlock.h"
#include "rtl/System.h"
#include "widgets/BusyCursor.h"
#include "widgets/Image.h"
#include "widgets/Placer.h"

namespace {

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
  const widgets::BusyCursor busy;  // gone before a refusal's box shows
  Edit1->setText(OpDia.FileName);
  const std::string path = QFile::encodeName(OpDia.FileName).toStdString();

  // A folder typed or dropped is refused as one, as the command line does,
  // not for its name's missing extension.
  if (const auto facts = rtl::sys::FactsOf(path); facts && facts->folder) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    throw rtl::Error(rtl::AsFolderName(rtl::FileNamePart(folder)) + ": a folder, not a file");
  }
  // The type comes from the file's name alone, in any letter case; the type
  // box shows BMP and RAW as its entries and any other type as a blank.
  const conversion::PictureType opened = conversion::TypeToOpen(path);
  const int type =
      conversion::IsLibraryDecoded(opened) ? -1 : CB1->findText(conversion::TypeName(opened), Qt::MatchFixedString);

  rtl::HeapBlock file = conversion::ReadWholeFile(path);
  // Transparent pixels are shown, and saved, over black. A RAW file's words
  // and a BMP's plain rows are shown and saved from where they lie in the
  // file buffer, which holds them as long as the picture is on show.
  conversion::OpenedPicture picture = conversion::OpenPicture(
      path, opened, file,
      [] {
        const widgets::UsualCursor asking;
        fmRAWBounds->ShowModal();
        return formats::PictureDims{fmRAWBounds->SpinEdit1->Value(), fmRAWBounds->SpinEdit2->Value()};
      },
      {.inFile = true});
  auto bitmap =
      std::visit([](auto& pixels) { return std::make_unique<widgets::TBitmap>(std::move(pixels)); }, picture.pixels);

  // Everything is read, sized and decoded: the new file replaces the old.
  // The old picture goes before the buffer it may lie in; moving the block
  // into the buffer keeps its bytes where the new picture reads them.
  restorer.Opened();
  shownPath_ = QFileInfo(OpDia.FileName).absoluteFilePath();
  Image->Picture().Assign(std::move(bitmap));
  FreeBuf();
  FileBuf = std::move(file);
  FileBufSize = static_cast<std::int32_t>(FileBuf.Size());
  FBufAllocated = true;
  CB1->setCurrentIndex(type);
  ImgWidth = picture.size.Width();
  ImgHeight = picture.size.Height();

  // Once a picture is open, the save button stays in reach however small
  // the window is made.
  SetMinimumClientHeight(kClientBesidesPicture);
  SetClientHeight(ImgHeight + kClientBesidesPicture);
  const QRect area((GB1->width() - ImgWidth) / 2, (Panel2->height() - ImgHeight) / 2, ImgWidth, ImgHeight);
  widgets::Placer::For(Panel2)->Place(Image, area);

  // The other type of the pair, BMP and RAW; any other picture is saved as RAW.
  Button2->Tag = static_cast<int>(conversion::TargetOf(opened));
  Button2->setText("Save as " + CB1->itemText(Button2->Tag));

  Image->PictureChanged();
}
