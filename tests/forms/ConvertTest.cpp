// SPDX-License-Identifier: MIT
// Whole conversions through the real window, its dialogs answered as a user
// answers them, and every refusal and failure shown with the state kept.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>

#include "cli/Batch.h"
#include "formats/BMPHeader.h"
#include "formats/BMPWriter.h"
#include "formats/ByteOrder.h"
#include "formats/RAW.h"
#include "tests/TempDir.h"
#include "tests/formats/BMPFixtures.h"
#include "tests/forms/Harness.h"
#include "widgets/FileDialogParts.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A RAW picture whose words all differ (up to 65,536 pixels), so a moved
// pixel shows: an odd multiplier permutes the 16-bit words.
std::string RAWPicture(int w, int h) {
  std::string bytes(static_cast<std::size_t>(2 * w * h), '\0');
  for (std::size_t i = 0; i < bytes.size() / 2; ++i)
    formats::StoreBE16(reinterpret_cast<std::uint8_t*>(&bytes[2 * i]), static_cast<std::uint16_t>(i * 40503u));
  return bytes;
}

// The reader tests' 3 x 2 bottom-up 24-bit BMP with padded rows.
std::string SmallBMP() {
  const Bytes b = TwentyFourBitBMP();
  return {b.begin(), b.end()};
}

// What an open must leave alone when it fails.
struct Shown {
  std::int32_t width, height;
  int clientHeight, type, tag;
  QString caption;
  const widgets::TBitmap* bitmap;
  const std::uint8_t* buffer;
  QRect image;
  static Shown Now() {
    return {ImgWidth,
            ImgHeight,
            fmMain->ClientHeight(),
            fmMain->CB1->currentIndex(),
            fmMain->Button2->Tag,
            fmMain->Button2->text(),
            fmMain->Image->Picture().Bitmap(),
            FileBuf.Data(),
            fmMain->Image->geometry()};
  }
  bool operator==(const Shown& o) const {
    return width == o.width && height == o.height && clientHeight == o.clientHeight && type == o.type && tag == o.tag &&
           caption == o.caption && bitmap == o.bitmap && buffer == o.buffer && image == o.image;
  }
};

}  // namespace

class ConvertTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    folder_ = dir_->Path().string();
  }
  void cleanup() { dir_.reset(); }

  void rawToBMPAndBackAsInTheRoadOfOneConversion();
  void twentyFourBitBMPToRAW();
  void targetFollowsTheOpenedTypeAlone();
  void saveReplacesWithoutQuestionAndCancelCreatesNothing();
  void readOnlyInputConverts();
  void bufferReplacedOnlyAfterTheNewFileIsRead();
  void refusalsKeepTheState_data();
  void refusalsKeepTheState();
  void failedSavesLeaveNoHalfFile();
  void namedPipesAreRefusedWithoutWaiting();
  void typedFolderIsRefusedAsAFolder();
  void busyCursorWhileAFileIsOpened();
  void saveBeforeAnyOpen();
  void pictureTallerThanTheScreen();
  void fileTypesFilterTheListing();
  void commandLineWritesWhatTheWindowWrites();
  void droppedFileOpens();
  void onePixelPictureIsPainted();
  void drawingLeavesTheFileBufferAsTheFile();
  void picturesOfOtherFormatsOpenToBeSavedAsRAW();

 private:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // Each returns whether every dialog came and was answered; callers check
  // it with QVERIFY, which ends the test itself on a failure.
  [[nodiscard]] bool Open(const std::string& file, const char* w = nullptr, const char* h = nullptr) {
    ModalScript script;
    script.ChooseFile(Q(file));
    if (w != nullptr) script.EnterSize(w, h);
    fmMain->Button1->click();
    return script.Pending() == 0 && !QTest::currentTestFailed();
  }
  [[nodiscard]] bool Save(const std::string& file, FileDialogSeen* seen = nullptr) {
    ModalScript script;
    script.ChooseFile(Q(file), seen);
    fmMain->Button2->click();
    return script.Pending() == 0 && !QTest::currentTestFailed();
  }
  std::unique_ptr<TempDir> dir_;
  std::string folder_;
};

void ConvertTest::rawToBMPAndBackAsInTheRoadOfOneConversion() {
  Program p;
  const std::string raw = RAWPicture(176, 220);
  WriteFile(Path("logo.raw"), raw);
  QVERIFY(Open(Path("logo.raw"), "176", "220"));
  QCOMPARE(fmMain->ClientHeight(), 220 + 138);
  QCOMPARE(fmMain->Image->geometry(), QRect(177, 3, 176, 220));
  QCOMPARE(fmMain->Button2->text(), QString("Save as BMP"));
  QCOMPARE(fmMain->CB1->currentIndex(), 1);
  QCOMPARE(fmMain->Edit1->text(), Q(Path("logo.raw")));

  FileDialogSeen seen;
  QVERIFY(Save(Path("logo.bmp"), &seen));
  QCOMPARE(seen.fileName, QString("logo.BMP"));
  QCOMPARE(seen.filter, QString("BMP files (*.bmp)"));
  const std::string bmp = ReadFile(Path("logo.bmp"));
  QCOMPARE(bmp.size(), std::size_t{54 + 4 * 176 * 220});

  QVERIFY(Open(Path("logo.bmp")));
  QCOMPARE(fmMain->Button2->text(), QString("Save as RAW"));
  QCOMPARE(fmMain->CB1->currentIndex(), 0);
  QVERIFY(Save(Path("back.raw"), &seen));
  QCOMPARE(seen.fileName, QString("logo.RAW"));
  QCOMPARE(seen.filter, QString("Pixolet fils (*.raw)"));
  QVERIFY(ReadFile(Path("back.raw")) == raw);
}

void ConvertTest::twentyFourBitBMPToRAW() {
  Program p;
  WriteFile(Path("small.BMP"), SmallBMP());
  QVERIFY(Open(Path("small.BMP")));
  QCOMPARE(ImgWidth, 3);
  QCOMPARE(ImgHeight, 2);
  QVERIFY(Save(Path("small.raw")));
  const std::string raw = ReadFile(Path("small.raw"));
  QCOMPARE(raw.size(), std::size_t{12});
  // Each word is the truncation of its pixel, top row first, worked out by
  // hand: (0x33, 0x22, 0x11) keeps 6, 8, 2 of its red, green and blue bits.
  QCOMPARE(QByteArray::fromStdString(raw).toHex(' '), QByteArray("31 02 f8 00 00 1f 07 e0 ff ff 31 02"));
}

void ConvertTest::targetFollowsTheOpenedTypeAlone() {
  Program p;
  WriteFile(Path("small.bmp"), SmallBMP());
  QVERIFY(Open(Path("small.bmp")));
  // A name typed with .bmp still gets RAW data.
  QVERIFY(Save(Path("typed.bmp")));
  QCOMPARE(ReadFile(Path("typed.bmp")).size(), std::size_t{12});
}

void ConvertTest::saveReplacesWithoutQuestionAndCancelCreatesNothing() {
  Program p;
  WriteFile(Path("in.raw"), RAWPicture(4, 3));
  QVERIFY(Open(Path("in.raw"), "4", "3"));
  WriteFile(Path("old.bmp"), std::string(1000, 'x'));
  QVERIFY(Save(Path("old.bmp")));  // the script would fail on a question box
  QCOMPARE(ReadFile(Path("old.bmp")).size(), std::size_t{54 + 48});

  ModalScript script;
  script.CancelFileDialog();
  fmMain->Button2->click();
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

void ConvertTest::readOnlyInputConverts() {
  Program p;
  WriteFile(Path("ro.raw"), RAWPicture(2, 2));
  ::chmod(Path("ro.raw").c_str(), 0444);
  QVERIFY(Open(Path("ro.raw"), "2", "2"));
  QVERIFY(Save(Path("ro.bmp")));
  QCOMPARE(ReadFile(Path("ro.bmp")).size(), std::size_t{54 + 16});
}

void ConvertTest::bufferReplacedOnlyAfterTheNewFileIsRead() {
  Program p;
  WriteFile(Path("a.raw"), RAWPicture(2, 2));
  WriteFile(Path("b.raw"), RAWPicture(3, 3));
  QVERIFY(Open(Path("a.raw"), "2", "2"));
  const std::uint8_t* first = FileBuf.Data();
  QVERIFY(fmMain->BufferHeld());
  QCOMPARE(FileBufSize, 8);

  // A failing open keeps the first buffer.
  ModalScript script;
  script.ChooseFile(Q(Path("gone.raw"))).AcknowledgeMessage(nullptr);
  fmMain->Button1->click();
  QCOMPARE(FileBuf.Data(), first);
  QCOMPARE(FileBufSize, 8);

  QVERIFY(Open(Path("b.raw"), "3", "3"));
  QCOMPARE(FileBufSize, 18);
  QVERIFY(std::memcmp(FileBuf.Data(), RAWPicture(3, 3).data(), 18) == 0);
}

void ConvertTest::refusalsKeepTheState_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("message");
  const QByteArray small(10, '\x01');
  QTest::newRow("unknown extension")
      << "pic.txt" << small << ""
      << ""
      << "The file pic.txt is not a picture the converter reads: its name must end in .bmp, .raw, .png, .jpg, .jpeg, "
         ".gif, .webp, .tif, .tiff, .pbm, .pgm, .ppm or .pnm.";
  QTest::newRow("no extension") << "picture" << small << ""
                                << ""
                                << "The file picture is not a picture the converter reads: its name must end in .bmp, "
                                   ".raw, .png, .jpg, .jpeg, .gif, .webp, .tif, .tiff, .pbm, .pgm, .ppm or .pnm.";
  QTest::newRow("PNG name, other content") << "pic.png" << QByteArray("GIF89a").append(small) << ""
                                           << ""
                                           << "The file pic.png is not a PNG picture, as its name says: it holds a "
                                              "GIF picture.";
  QTest::newRow("empty file") << "e.raw" << QByteArray() << ""
                              << ""
                              << "The file e.raw is empty.";
  QTest::newRow("short BMP") << "s.bmp" << QByteArray("BM").append(small) << ""
                             << ""
                             << "The file holds 12 bytes, too few for a BMP picture's header.";
  QTest::newRow("short RAW") << "s.raw" << small << "3"
                             << "2"
                             << "The file holds 10 bytes, but a 3 x 2 RAW picture needs 12 bytes.";
  QTest::newRow("negative size") << "n.raw" << small << "-1"
                                 << "2"
                                 << "The picture size -1 x 2 is not valid: width and height must not be negative.";
  QTest::newRow("too large")
      << "t.raw" << small << "40000"
      << "40000"
      << "A 40000 x 40000 picture is too large: it needs 3200000000 bytes, more than 2147483647.";
  QByteArray notBMP(64, '\0');
  notBMP[formats::bmp::kWidth] = 4;
  notBMP[formats::bmp::kHeight] = 4;
  QTest::newRow("not a BMP") << "x.bmp" << notBMP << ""
                             << ""
                             << "Bitmap image is not valid.";
  // A headerless information block named .bmp: no size is read from it.
  QByteArray dib(64, '\0');
  formats::StoreLE32(reinterpret_cast<std::uint8_t*>(dib.data()), 40);
  formats::StoreLE32(reinterpret_cast<std::uint8_t*>(dib.data()) + formats::bmp::kWidth, 262144);
  formats::StoreLE32(reinterpret_cast<std::uint8_t*>(dib.data()) + formats::bmp::kHeight, 247726080);
  QTest::newRow("headerless DIB") << "dib.bmp" << dib << ""
                                  << ""
                                  << "Bitmap image is not valid.";
  QTest::newRow("short, not a BMP") << "s2.bmp" << small << ""
                                    << ""
                                    << "Bitmap image is not valid.";
  // Sizes whose byte count overflows 64 bits once multiplied out.
  QByteArray huge = QByteArray::fromStdString(SmallBMP());
  formats::StoreLE32(reinterpret_cast<std::uint8_t*>(huge.data()) + formats::bmp::kWidth, 2147483647);
  formats::StoreLE32(reinterpret_cast<std::uint8_t*>(huge.data()) + formats::bmp::kHeight, 2147483647);
  QTest::newRow("huge BMP") << "huge.bmp" << huge << ""
                            << ""
                            << "A 2147483647 x 2147483647 picture is too large: it needs 18446744056529682490 bytes, "
                               "more than 2147483647.";
  QTest::newRow("huge RAW") << "huge.raw" << small << "2147483647"
                            << "2147483647"
                            << "A 2147483647 x 2147483647 picture is too large: it needs 9223372028264841218 bytes, "
                               "more than 2147483647.";
  QByteArray cut = QByteArray::fromStdString(SmallBMP()).left(60);
  QTest::newRow("pixels cut short") << "c.bmp" << cut << ""
                                    << ""
                                    << "Stream read error.";
}

void ConvertTest::refusalsKeepTheState() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, message);
  Program p;
  WriteFile(Path("good.raw"), RAWPicture(5, 4));
  QVERIFY(Open(Path("good.raw"), "5", "4"));
  const Shown before = Shown::Now();

  WriteFile(Path(name.toStdString()), content.toStdString());
  MessageSeen seen;
  ModalScript script;
  script.ChooseFile(Q(Path(name.toStdString())));
  if (!width.isEmpty()) script.EnterSize(width, height);
  script.AcknowledgeMessage(&seen);
  fmMain->Button1->click();
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(seen.text, message);
  QVERIFY(Shown::Now() == before);
  // The input box names the picture on show again, which a save proposes.
  QCOMPARE(fmMain->Edit1->text(), Q(Path("good.raw")));

  // A save now writes the picture on show, with its own size.
  QVERIFY(Save(Path("after.bmp")));
  QCOMPARE(ReadFile(Path("after.bmp")).size(), std::size_t{54 + 4 * 5 * 4});
}

void ConvertTest::failedSavesLeaveNoHalfFile() {
  Program p;
  WriteFile(Path("in.raw"), RAWPicture(64, 64));
  QVERIFY(Open(Path("in.raw"), "64", "64"));
  const std::string old = "old content";
  WriteFile(Path("keep.bmp"), old);

  // A file-size limit makes every write fail part way, onto an existing file
  // and onto a new one.
  for (const std::string& target : {Path("keep.bmp"), Path("new.bmp")}) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    MessageSeen seen;
    ModalScript script;
    script.ChooseFile(Q(target)).AcknowledgeMessage(&seen);
    fmMain->Button2->click();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY2(script.Pending() == 0, target.c_str());
    QCOMPARE(seen.text, QString("Disk full."));
  }
  QCOMPARE(ReadFile(Path("keep.bmp")), old);
  QVERIFY(!Exists(Path("new.bmp")));
  // Nothing else was left in the folder: no partial file.
  QCOMPARE(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

// The cursor says the window is busy while a file is read and shown, but
// not while the size dialog asks, nor once the open has ended or failed.
void ConvertTest::busyCursorWhileAFileIsOpened() {
  Program p;
  WriteFile(Path("a.raw"), RAWPicture(5, 4));
  Qt::CursorShape asking = Qt::BlankCursor, beneath = Qt::BlankCursor;
  ModalScript script;
  script.ChooseFile(Q(Path("a.raw"))).Then([&](QWidget*) {
    // Beneath the dialog's own cursor, the open's busy one.
    asking = QApplication::overrideCursor() != nullptr ? QApplication::overrideCursor()->shape() : Qt::BlankCursor;
    QApplication::restoreOverrideCursor();
    beneath = QApplication::overrideCursor() != nullptr ? QApplication::overrideCursor()->shape() : Qt::BlankCursor;
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    fmRAWBounds->SpinEdit1->Edit()->setText("5");
    fmRAWBounds->SpinEdit2->Edit()->setText("4");
    QTest::keyClick(fmRAWBounds, Qt::Key_Return);
  });
  fmMain->Button1->click();
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(asking, Qt::ArrowCursor);
  QCOMPARE(beneath, Qt::WaitCursor);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // A refused file's box shows the usual cursor, and none is left after it.
  WriteFile(Path("e.raw"), "");
  MessageSeen seen;
  Qt::CursorShape boxed = Qt::BlankCursor;
  ModalScript refused;
  refused.ChooseFile(Q(Path("e.raw"))).Then([&](QWidget* w) {
    boxed = QApplication::overrideCursor() != nullptr ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box != nullptr) box->accept();
  });
  fmMain->Button1->click();
  QCOMPARE(refused.Pending(), 0u);
  QCOMPARE(boxed, Qt::ArrowCursor);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A folder typed in the input box is refused as a folder, the picture on
// show kept.
void ConvertTest::typedFolderIsRefusedAsAFolder() {
  Program p;
  WriteFile(Path("good.raw"), RAWPicture(5, 4));
  QVERIFY(Open(Path("good.raw"), "5", "4"));
  const Shown before = Shown::Now();
  std::filesystem::create_directory(Path("gui"));
  MessageSeen seen;
  ModalScript script;
  script.AcknowledgeMessage(&seen);
  fmMain->Edit1->setText(Q(Path("gui")) + "/");
  QTest::keyClick(fmMain->Edit1, Qt::Key_Return);
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(seen.text, QString("gui/: a folder, not a file."));
  QVERIFY(Shown::Now() == before);
  QCOMPARE(fmMain->Edit1->text(), Q(Path("good.raw")));
}

void ConvertTest::namedPipesAreRefusedWithoutWaiting() {
  Program p;
  WriteFile(Path("good.raw"), RAWPicture(5, 4));
  QVERIFY(Open(Path("good.raw"), "5", "4"));
  const Shown before = Shown::Now();
  QCOMPARE(::mkfifo(Path("pipe.raw").c_str(), 0644), 0);
  QCOMPARE(::mkfifo(Path("pipe.bmp").c_str(), 0644), 0);
  ::alarm(60);  // a command that waits on the pipe ends the test here
  MessageSeen opened, saved;
  {
    ModalScript script;
    script.ChooseFile(Q(Path("pipe.raw"))).AcknowledgeMessage(&opened);
    fmMain->Button1->click();
    QCOMPARE(script.Pending(), 0u);
  }
  {
    ModalScript script;
    script.ChooseFile(Q(Path("pipe.bmp"))).AcknowledgeMessage(&saved);
    fmMain->Button2->click();
    QCOMPARE(script.Pending(), 0u);
  }
  ::alarm(0);
  QCOMPARE(opened.text, QString("The file pipe.raw cannot be opened: it is a named pipe, not a picture file."));
  QCOMPARE(saved.text, QString("The file pipe.bmp cannot be written: it is a named pipe that nothing reads from."));
  QVERIFY(Shown::Now() == before);
}

void ConvertTest::saveBeforeAnyOpen() {
  Program p;
  FileDialogSeen seen;
  QVERIFY(Save(Path("empty.bmp"), &seen));
  QCOMPARE(seen.fileName, QString(".BMP"));
  const std::string bmp = ReadFile(Path("empty.bmp"));
  QCOMPARE(bmp.size(), std::size_t{54});
  QVERIFY(fmMain->Image->Picture().Empty());
}

void ConvertTest::pictureTallerThanTheScreen() {
  Program p;
  const int screen = fmMain->screen()->availableVirtualGeometry().height();
  const int tall = screen + 500;
  const std::string raw = RAWPicture(8, tall);
  WriteFile(Path("tall.raw"), raw);
  QVERIFY(Open(Path("tall.raw"), "8", QByteArray::number(tall).constData()));
  QCOMPARE(ImgHeight, tall);
  // The window fits the screen, and the save button stays inside it.
  QVERIFY(fmMain->screen()->availableVirtualGeometry().contains(fmMain->frameGeometry()));
  QVERIFY(fmMain->ClientHeight() < tall);
  const QRect button(fmMain->Button2->mapTo(fmMain, QPoint(0, 0)), fmMain->Button2->size());
  QVERIFY(fmMain->rect().contains(button));
  // The picture keeps its size: it fits across, where it is centred, and
  // starts at the top of what the window shows of it, with a scroll bar.
  QCOMPARE(fmMain->Image->geometry(),
           QRect((fmMain->GB1->width() - 8) / 2, fmMain->Panel2->contentsRect().top(), 8, tall));
  const QList<QScrollBar*> bars = fmMain->Panel2->findChildren<QScrollBar*>();
  QCOMPARE(std::count_if(bars.begin(), bars.end(), [](QScrollBar* b) { return b->isVisible(); }), 1);
  QVERIFY(Save(Path("tall.bmp")));
  QVERIFY(Open(Path("tall.bmp")));
  QVERIFY(Save(Path("back.raw")));
  QVERIFY(ReadFile(Path("back.raw")) == raw);
}

void ConvertTest::fileTypesFilterTheListing() {
  Program p;
  QStringList shown[4];
  ModalScript script;
  script.Then([&shown](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    QVERIFY(d != nullptr);
    auto* model = d->findChild<QFileSystemModel*>();
    QComboBox* types = widgets::FileTypeBox(*d);
    QVERIFY(model != nullptr && types != nullptr);
    shown[0] = model->nameFilters();  // the type box's entry, "BMP"
    for (int i : {1, 2, 3}) {
      // As a user's choice: the index, then the entry's text.
      types->setCurrentIndex(i);
      emit types->activated(i);
      emit types->textActivated(types->itemText(i));
      shown[i] = model->nameFilters();
    }
    d->reject();
  });
  fmMain->Button1->click();
  QCOMPARE(script.Pending(), 0u);
  // Each entry's own ';'-separated patterns, "*.*" for every name.
  QCOMPARE(shown[0], QStringList{"*.bmp"});
  QCOMPARE(shown[1], QStringList{"*.raw"});
  QCOMPARE(shown[2], (QStringList{"*.bmp", "*.raw"}));
  QCOMPARE(shown[3], QStringList{"*"});
}

// The command-line converter runs the window's own steps: its outputs are
// the window's, byte for byte, both ways.
void ConvertTest::commandLineWritesWhatTheWindowWrites() {
  Program p;
  WriteFile(Path("logo.raw"), RAWPicture(31, 17));
  WriteFile(Path("small.bmp"), SmallBMP());
  QVERIFY(Open(Path("logo.raw"), "31", "17"));
  QVERIFY(Save(Path("window.bmp")));
  QVERIFY(Open(Path("small.bmp")));
  QVERIFY(Save(Path("window.raw")));
  QVERIFY(Open(Path("window.bmp")));
  QVERIFY(Save(Path("window-back.raw")));

  cli::Options options;
  options.width = 31;
  options.height = 17;
  std::filesystem::create_directory(Path("tool"));
  options.folder = Path("tool");
  for (const char* input : {"logo.raw", "small.bmp", "window.bmp"}) options.files.push_back(Path(input));
  for (const cli::Outcome& o : cli::ConvertAll(options, nullptr).outcomes) QVERIFY2(o.error.empty(), o.error.c_str());
  QVERIFY(ReadFile(Path("tool/logo.BMP")) == ReadFile(Path("window.bmp")));
  QVERIFY(ReadFile(Path("tool/small.RAW")) == ReadFile(Path("window.raw")));
  QVERIFY(ReadFile(Path("tool/window.RAW")) == ReadFile(Path("window-back.raw")));
}

namespace {

// Whether the main window takes a drag of `urls`.
bool TakesDrag(const QList<QUrl>& urls, QMimeData& data, QWidget* target = fmMain) {
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  return enter.isAccepted();
}

}  // namespace

void ConvertTest::droppedFileOpens() {
  Program p;
  const std::string raw = RAWPicture(3, 2);
  WriteFile(Path("drop.raw"), raw);
  WriteFile(Path("other.raw"), raw);
  const QUrl file = QUrl::fromLocalFile(Q(Path("drop.raw")));
  QMimeData data;
  QVERIFY(!TakesDrag({file, QUrl::fromLocalFile(Q(Path("other.raw")))}, data));
  QVERIFY(!TakesDrag({QUrl("https://example.org/drop.raw")}, data));
  QVERIFY(TakesDrag({file}, data));
  // Over the input box too; text dragged there stays the box's own.
  QVERIFY(TakesDrag({file}, data, fmMain->Edit1));
  QVERIFY(!TakesDrag({file, file}, data, fmMain->Edit1));
  QMimeData text;
  text.setText("typed");
  QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fmMain->Edit1, &textEnter);
  QVERIFY(textEnter.isAccepted());

  // While a dialog is on show, no drag is taken.
  bool takenUnderDialog = true;
  ModalScript under;
  under.Then([&](QWidget* w) {
    QMimeData inner;
    takenUnderDialog = TakesDrag({file}, inner);
    qobject_cast<QDialog*>(w)->reject();
  });
  fmMain->Button1->click();
  QCOMPARE(under.Pending(), 0u);
  QVERIFY(!takenUnderDialog);

  // The drop opens the file as the open dialog's answer would.
  ModalScript script;
  script.EnterSize("3", "2");
  data.setUrls({file});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fmMain->Edit1, &drop);
  QVERIFY(drop.isAccepted());
  QTRY_COMPARE(ImgWidth, 3);
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(fmMain->Edit1->text(), Q(Path("drop.raw")));
  QVERIFY(Save(Path("dropped.bmp")));
  QVERIFY(Open(Path("dropped.bmp")));
  QVERIFY(Save(Path("back.raw")));
  QVERIFY(ReadFile(Path("back.raw")) == raw);
}

// Every picture is painted opaque, a single pixel too.
void ConvertTest::onePixelPictureIsPainted() {
  Program p;
  for (const int w : {1, 2}) {
    std::string red(static_cast<std::size_t>(2 * w), '\0');  // 0xF800 in the first word
    red[0] = '\xF8';
    WriteFile(Path("dot.raw"), red);
    QVERIFY(Open(Path("dot.raw"), QByteArray::number(w).constData(), "1"));
    const QImage shown = fmMain->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(248, 0, 0));
  }
}

// The picture on show is read where it lies in the file buffer; drawing on
// it first gives the bitmap pixels of its own, and the buffer still holds
// the file.
void ConvertTest::drawingLeavesTheFileBufferAsTheFile() {
  Program p;
  const std::string raw = RAWPicture(4, 3);
  WriteFile(Path("a.raw"), raw);
  QVERIFY(Open(Path("a.raw"), "4", "3"));
  widgets::TCanvas& canvas = fmMain->Image->Canvas();
  QCOMPARE(canvas.Pixel(1, 0), formats::DecodeRAW(formats::LoadBE16(FileBuf.Data() + 2)));
  canvas.SetPixel(1, 0, formats::DecodeRAW(0x1234));
  QCOMPARE(canvas.Pixel(1, 0), formats::DecodeRAW(0x1234));
  QVERIFY(std::memcmp(FileBuf.Data(), raw.data(), raw.size()) == 0);
  QVERIFY(Save(Path("a.bmp")));
  QVERIFY(Open(Path("a.bmp")));
  QVERIFY(Save(Path("b.raw")));
  std::string drawn = raw;
  drawn[2] = '\x12';
  drawn[3] = '\x34';
  QVERIFY(ReadFile(Path("b.raw")) == drawn);
}

QTEST_MAIN(ConvertTest)
#include "ConvertTest.moc"

// A PNG opens as a picture to save as RAW, its transparent pixel over
// black; the type box is blank, as the picture is neither BMP nor RAW, and
// the next open starts on "All files".
void ConvertTest::picturesOfOtherFormatsOpenToBeSavedAsRAW() {
  Program p;
  std::filesystem::copy_file(std::string(PIX_CODEC_FIXTURES_DIR) + "/small.png", Path("logo.png"));
  QVERIFY(Open(Path("logo.png")));
  QCOMPARE(ImgWidth, 4);
  QCOMPARE(ImgHeight, 2);
  QCOMPARE(fmMain->CB1->currentIndex(), -1);
  QCOMPARE(fmMain->Button2->Tag, 1);
  QCOMPARE(fmMain->Button2->text(), QString("Save as RAW"));
  FileDialogSeen seen;
  QVERIFY(Save(Path("logo.raw"), &seen));
  QCOMPARE(seen.fileName, QString("logo.RAW"));
  QCOMPARE(seen.filter, QString("Pixolet fils (*.raw)"));
  QCOMPARE(QByteArray::fromStdString(ReadFile(Path("logo.raw"))).toHex(' '),
           QByteArray("f8 00 07 e0 00 1f ff ff 00 00 82 04 ce 59 80 00"));

  ModalScript script;
  script.CancelFileDialog(&seen);
  fmMain->Button1->click();
  QCOMPARE(seen.filter, QString("All files (*.*)"));
  // The open dialog has one more entry for those pictures, after the four.
  QCOMPARE(seen.filters.size(), 5);
  QCOMPARE(seen.filters[3], QString("All files (*.*)"));
  QVERIFY(seen.filters[4].startsWith("Other pictures (*.png;*.jpg;"));
  // A BMP after it shows its type again.
  WriteFile(Path("small.bmp"), SmallBMP());
  QVERIFY(Open(Path("small.bmp")));
  QCOMPARE(fmMain->CB1->currentIndex(), 0);
}
