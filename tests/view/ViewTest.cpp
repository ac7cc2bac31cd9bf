// SPDX-License-Identifier: MIT
// The RAW inspector's window on the offscreen platform: a file opens at its
// guessed size and format, each control redraws what it reads, and the
// export writes what the converter writes.

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/RAWLayout.h"
#include "rtl/Errors.h"
#include "tests/PanelPicture.h"
#include "view/RawCanvas.h"
#include "view/ViewWindow.h"

namespace {

std::vector<char> Bytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the converter in `folder`; its exit status.
int Convert(const QString& folder, const std::string& args) {
  const std::string command = "cd '" + folder.toStdString() + "' && '" PIX_CONVERT_TOOL "' -q " + args;
  return std::system(command.c_str());
}

}  // namespace

class ViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(PIX_SCREENSHOT, dir_.filePath("shot.png")) || QFile::exists(dir_.filePath("shot.png")));
    QCOMPARE(Convert(dir_.path(), "--format rgb565le -o shot.raw shot.png"), 0);
  }

  void opensAtTheGuess() {
    view::ViewWindow window;
    window.Open(dir_.filePath("shot.raw"));
    QCOMPARE(window.PictureWidth(), 532);
    QCOMPARE(window.PictureHeight(), 401);
    QCOMPARE(window.Layout(), formats::RAWLayout::kRGB565LE);
    QVERIFY(window.Candidates().count() > 1);
    QVERIFY(window.Candidates().item(0)->text().startsWith("532 x 401  rgb565le"));
    QVERIFY(window.windowTitle().startsWith("shot.raw - 532 x 401 rgb565le"));
  }

  void eachControlRedraws() {
    view::ViewWindow window;
    window.Open(dir_.filePath("shot.raw"));
    // The width typed: the height follows from the length.
    auto* width = window.findChild<QSpinBox*>("width");
    width->setValue(266);
    QCOMPARE(window.PictureHeight(), 802);
    QCOMPARE(window.Canvas().Surface()->Width(), 266);
    // The byte order switched: the same width, the other words.
    width->setValue(532);
    window.findChild<QCheckBox*>()->setChecked(false);
    QCOMPARE(window.Layout(), formats::RAWLayout::kRGB565BE);
    QCOMPARE(window.PictureWidth(), 532);
    // An offset skips bytes: a row fewer.
    window.findChild<QSpinBox*>("offset")->setValue(2);
    QCOMPARE(window.PictureHeight(), 400);
    // A candidate picked applies its size and format.
    window.Candidates().setCurrentRow(2);
    const std::string picked = window.Candidates().item(2)->text().toStdString();
    QVERIFY(picked.starts_with(std::to_string(window.PictureWidth()) + " x "));
  }

  void exportsWhatTheConverterWrites() {
    view::ViewWindow window;
    window.Open(dir_.filePath("shot.raw"));
    window.Export(dir_.filePath("out.png"));
    window.Export(dir_.filePath("out.bmp"));
    QCOMPARE(Convert(dir_.path(), "-s 532x401 --format rgb565le --to png -o want.png shot.raw"), 0);
    QCOMPARE(Convert(dir_.path(), "-s 532x401 --format rgb565le -o want.bmp shot.raw"), 0);
    QCOMPARE(Bytes(dir_.filePath("out.png")), Bytes(dir_.filePath("want.png")));
    QCOMPARE(Bytes(dir_.filePath("out.bmp")), Bytes(dir_.filePath("want.bmp")));
    QVERIFY_THROWS_EXCEPTION(rtl::Error, window.Export(dir_.filePath("out.gif")));
    // In any format, as RAW or as a C header: what the converter makes of
    // the picture the RAW file holds.
    window.Export(dir_.filePath("logo.h"), formats::RAWLayout::kBGR565BE);
    window.Export(dir_.filePath("logo.raw"), formats::RAWLayout::kMonoPages);
    QCOMPARE(Convert(dir_.path(), "--format bgr565be -o want.h want.png"), 0);
    QCOMPARE(Convert(dir_.path(), "--format mono-pages -o want.raw want.png"), 0);
    std::vector<char> header = Bytes(dir_.filePath("want.h")), ours = Bytes(dir_.filePath("logo.h"));
    // (The array is named for the file.)
    std::string text(header.begin(), header.end());
    for (std::size_t at = text.find("want"); at != std::string::npos; at = text.find("want", at))
      text.replace(at, 4, "logo");
    for (std::size_t at = text.find("WANT"); at != std::string::npos; at = text.find("WANT", at))
      text.replace(at, 4, "LOGO");
    QCOMPARE(std::string(ours.begin(), ours.end()), text);
    QCOMPARE(Bytes(dir_.filePath("logo.raw")), Bytes(dir_.filePath("want.raw")));
  }

  void aPictureOpensAsItselfBesideThePanels() {
    view::ViewWindow window;
    window.Open(dir_.filePath("shot.png"));
    QVERIFY(window.ShowsAPicture());
    QCOMPARE(window.Source().Surface()->Width(), 532);
    QCOMPARE(window.PictureWidth(), 532);
    QCOMPARE(window.PictureHeight(), 401);
    // What the panel shows in each format chosen: the converter's bytes,
    // read back.
    for (const char* name : {"rgb565be", "argb4444le", "mono", "i4"}) {
      window.Choose(532, *formats::RAWLayoutNamed(name));
      window.Export(dir_.filePath("panel.raw"));
      QCOMPARE(Convert(dir_.path(), std::string("--format ") + name + " -o want.raw shot.png"), 0);
      QCOMPARE(Bytes(dir_.filePath("panel.raw")), Bytes(dir_.filePath("want.raw")));
    }
    // A RAW file opened after it is read as RAW again.
    window.Open(dir_.filePath("shot.raw"));
    QVERIFY(!window.ShowsAPicture());
    QCOMPARE(window.Layout(), formats::RAWLayout::kRGB565LE);
  }

  // A panel's picture after a header of 12 bytes, which no size of the
  // whole file reads: opened at the header's end, at the panel's size.
  void opensAfterAHeader() {
    const std::vector<char> file = PanelPictureAfterAHeader();
    std::ofstream(dir_.filePath("header.bin").toStdString(), std::ios::binary)
        .write(file.data(), static_cast<std::streamsize>(file.size()));
    view::ViewWindow window;
    window.Open(dir_.filePath("header.bin"));
    QCOMPARE(window.Offset(), 12);
    QCOMPARE(window.PictureWidth(), 240);
    QCOMPARE(window.PictureHeight(), 320);
    QCOMPARE(window.Layout(), formats::RAWLayout::kRGB565BE);
    // A candidate picked keeps the header skipped.
    window.findChild<QListWidget*>("candidates")->setCurrentRow(1);
    QCOMPARE(window.Offset(), 12);
    // A file that its exact size reads opens with no header.
    window.Open(dir_.filePath("shot.raw"));
    QCOMPARE(window.Offset(), 0);
    QCOMPARE(window.PictureWidth(), 532);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
