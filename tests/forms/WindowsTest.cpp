// SPDX-License-Identifier: MIT
// The windows as a user meets them: start-up geometry and focus, the menu,
// resizing, the size dialog's fields and placement, the About box and the
// error box.

#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QUrlQuery>

#include "rtl/Errors.h"
#include "tests/TempDir.h"
#include "tests/forms/Harness.h"
#include "widgets/Application.h"
#include "widgets/FileDialogParts.h"
#include "widgets/SpinEdit.h"
#include "widgets/StandardIcons.h"

// Catches what the About box hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Qt calls this by the name given to setUrlHandler, so it has to stay a slot taking a single
  // QUrl.
  void open(const QUrl& url) { urls << url; }
};

// Qt Test runs these private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. Tests that need the forms build their own Program, so none depends on
// what another left behind.
class WindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithTheInputRowOnly();
  void tabOrderStartsAtTheSaveButton();
  void menuAndShortcut();
  void resizingFollowsTheAnchors();
  void spinEditReadsText_data();
  void spinEditReadsText();
  void spinEditSteps();
  void spinEditFiltersTypedKeys();
  void sizeDialogKeepsValuesAndPlace();
  void aboutBoxLayoutAndLinks();
  void titleAndFullStop();
  void errorBoxAndCarryingOn();
  void exitEndsTheProgram();
  void standardIconsLookAsTheStyleDrawsThem();
  void groupBoxFrameShowsAroundThePanels();
  void fileDialogPartsAreFound();
};

void WindowsTest::startsWithTheInputRowOnly() {
  Program p;
  QCOMPARE(fmMain->ClientHeight(), 76);
  QCOMPARE(fmMain->centralWidget()->width(), 530);
  QCOMPARE(fmMain->windowTitle(), QString("Pixolet converter"));
  // The edit covers x 8 to 507 and the button starts at 506, so the two overlap by two pixels; the
  // button ends at 522, inside the width of 530.
  QCOMPARE(fmMain->Edit1->geometry(), QRect(8, 32, 500, 21));
  QCOMPARE(fmMain->Button1->geometry(), QRect(506, 32, 17, 21));
  QCOMPARE(fmMain->Button1->text(), QString("..."));
  QCOMPARE(fmMain->CB1->count(), 2);
  QCOMPARE(fmMain->CB1->itemText(0), QString("BMP"));
  QCOMPARE(fmMain->CB1->itemText(1), QString("RAW"));
  QCOMPARE(fmMain->CB1->currentIndex(), 0);
  QVERIFY(!fmMain->CB1->isEditable());
  QCOMPARE(fmMain->GB1->title(), QString(" Image "));
  QCOMPARE(fmMain->GB1->height(), 3);  // a strip of the group box; the picture area is clipped
  QCOMPARE(fmMain->Button2->text(), QString("Save as ..."));
  QCOMPARE(fmMain->Button2->Tag, 0);
  QCOMPARE(fmMain->Panel1->font().pixelSize(), 16);
  QVERIFY(fmMain->Panel1->font().bold());
  QCOMPARE(fmMain->font().pixelSize(), 11);
}

void WindowsTest::tabOrderStartsAtTheSaveButton() {
  Program p;
  QCOMPARE(QApplication::focusWidget(), fmMain->Button2);
  // Focus starts on Button2, so the first Tab already wraps round to Edit1. The fourth returns to
  // Button2, which shows that the cycle has these four stops and no others.
  const QWidget* expected[] = {fmMain->Edit1, fmMain->Button1, fmMain->CB1, fmMain->Button2};
  for (const QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void WindowsTest::menuAndShortcut() {
  Program p;
  const QList<QAction*> bar = fmMain->MainMenu1->actions();
  QCOMPARE(bar.size(), 2);
  QCOMPARE(bar[0]->text(), QString("&File"));
  QCOMPARE(bar[1], fmMain->About1);
  QCOMPARE(fmMain->About1->text(), QString("&About"));
  const QList<QAction*> file = fmMain->File1->actions();
  QCOMPARE(file.size(), 5);
  QCOMPARE(file[0]->text(), QString("&Open"));
  QVERIFY(file[1]->isSeparator());
  QCOMPARE(file[2]->text(), QString("&Save as..."));
  QVERIFY(file[3]->isSeparator());
  QCOMPARE(file[4]->text(), QString("E&xit"));
  QCOMPARE(fmMain->Open1->shortcut(), QKeySequence(Qt::Key_F3));

  // F3 opens the open dialog on the filter entry of the type shown.
  fmMain->CB1->setCurrentIndex(1);
  FileDialogSeen seen;
  ModalScript script;
  // Queued before the key press, because keyClick returns only after the dialog has closed.
  // Pending() at 0 then proves that the dialog did open, and without it `seen` would be empty.
  script.CancelFileDialog(&seen);
  QTest::keyClick(fmMain, Qt::Key_F3);
  QCOMPARE(script.Pending(), 0u);
  QCOMPARE(seen.filter, QString("Pixolet fils (*.raw)"));
  // Cancelling must not put a name into the edit.
  QCOMPARE(fmMain->Edit1->text(), QString());
}

void WindowsTest::resizingFollowsTheAnchors() {
  Program p;
  const TempDir dir;  // removed with what the test wrote in it
  const std::string folder = dir.Path().string();
  // 176 * 220 * 2 = 77440 bytes, two for each pixel of the size entered below.
  WriteFile(folder + "/logo.raw", std::string(176 * 220 * 2, '\x55'));
  ModalScript script;
  // The steps follow the order in which the command opens its dialogs: the file dialog first, then
  // the size dialog.
  script.ChooseFile(QString::fromStdString(folder + "/logo.raw")).EnterSize("176", "220");
  fmMain->Button1->click();
  QCOMPARE(fmMain->Image->geometry(), QRect(177, 3, 176, 220));

  const QRect edit = fmMain->Edit1->geometry(), dots = fmMain->Button1->geometry(), type = fmMain->CB1->geometry();
  // From here the checks compare against the geometry just saved. Edit1 grows by the 101 added
  // pixels while the button and the type box move by them, and none of the three reacts to the
  // added height.
  fmMain->resize(fmMain->width() + 101, fmMain->height() + 40);
  QCOMPARE(fmMain->Edit1->geometry(), edit.adjusted(0, 0, 101, 0));
  QCOMPARE(fmMain->Button1->geometry(), dots.translated(101, 0));
  QCOMPARE(fmMain->CB1->geometry(), type.translated(101, 0));
  // The picture keeps its middle at the same fractions of the panel: 265/526
  // of the width and 113/227 of the height.
  const int w = fmMain->Panel2->width(), h = fmMain->Panel2->height();
  QCOMPARE(w, 627);
  QCOMPARE(h, 267);
  // 265 * 627 / 526 is 315.88, rounded to 316; less half the picture's width of 176, that puts x
  // at 228. Before the resize the same sum gave 265 - 88 = 177.
  QCOMPARE(fmMain->Image->x(), qRound(265.0 * w / 526) - 88);
  // 113 * 267 / 227 is 132.91, rounded to 133, less 110 gives 23.
  QCOMPARE(fmMain->Image->y(), qRound(113.0 * h / 227) - 110);
  // The button scales about its middle as well: 176 + 88 = 264 of 526 becomes 314.69, rounded to
  // 315. Half of its width of 177 is 88 in integer division, so x is 227.
  QCOMPARE(fmMain->Button2->x() + 177 / 2, qRound((176 + 88) * 627.0 / 526));
}

// Text that cannot be read as a whole number gives 0 and no error, so a result of 0 does not tell
// a typed zero from bad input. Leading spaces are accepted, trailing ones are not.
void WindowsTest::spinEditReadsText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("plain") << "176" << 176;
  QTest::newRow("leading spaces") << "   42" << 42;
  QTest::newRow("plus") << "+7" << 7;
  QTest::newRow("minus") << "-5" << -5;
  QTest::newRow("dollar hex") << "$1F" << 31;
  QTest::newRow("0x hex") << "0x10" << 16;
  // Hex digits fill the 32 bits directly, so all ones read as -1 and not as an overflow.
  QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
  QTest::newRow("lowest") << "-2147483648" << INT_MIN;
  QTest::newRow("highest") << "2147483647" << INT_MAX;
  // One more than INT_MAX in decimal is refused and reads as 0; it does not wrap to INT_MIN.
  QTest::newRow("past the highest") << "2147483648" << 0;
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("lone sign") << "-" << 0;
  QTest::newRow("decimal separator") << "1.5" << 0;
  QTest::newRow("trailing space") << "12 " << 0;
  QTest::newRow("two signs") << "--1" << 0;
  QTest::newRow("letters") << "abc" << 0;
}

// Runs once for each row above. No Program is needed, since the spin edit works without the forms.
void WindowsTest::spinEditReadsText() {
  QFETCH(QString, text);
  QFETCH(int, value);
  widgets::TSpinEdit spin;
  spin.Edit()->setText(text);
  QCOMPARE(spin.Value(), value);
}

void WindowsTest::spinEditSteps() {
  widgets::TSpinEdit spin;
  // The widget is never shown, so it is given the size that the fields have in the size dialog.
  spin.resize(49, 22);
  struct Case {
    const char* text;
    int key;
    const char* after;
  };
  // A step reads the text, adds or subtracts one and writes plain decimal back. It wraps at both
  // ends of the int range, unreadable text counts as 0 so "abc" steps up to 1, and "$10" is 16 and
  // becomes "17".
  const Case cases[] = {
      {"0", Qt::Key_Down, "-1"},
      {"2147483647", Qt::Key_Up, "-2147483648"},
      {"-2147483648", Qt::Key_Down, "2147483647"},
      {"abc", Qt::Key_Up, "1"},
      {"  $10", Qt::Key_Up, "17"},
  };
  for (const Case& c : cases) {
    spin.Edit()->setText(c.text);
    QTest::keyClick(spin.Edit(), static_cast<Qt::Key>(c.key));
    QCOMPARE(spin.Edit()->text(), QString(c.after));
  }
  spin.Edit()->setText("9");
  // The buttons step just as the keys do: 9 goes up to 10, then down twice to 8.
  QTest::mouseClick(spin.UpButton(), Qt::LeftButton);
  QCOMPARE(spin.Edit()->text(), QString("10"));
  QTest::mouseClick(spin.DownButton(), Qt::LeftButton);
  QTest::mouseClick(spin.DownButton(), Qt::LeftButton);
  QCOMPARE(spin.Edit()->text(), QString("8"));
  // Holding the button down repeats the step after 400 ms and then every 100 ms.
  QVERIFY(spin.UpButton()->autoRepeat());
  QCOMPARE(spin.UpButton()->autoRepeatDelay(), 400);
  QCOMPARE(spin.UpButton()->autoRepeatInterval(), 100);
}

void WindowsTest::spinEditFiltersTypedKeys() {
  widgets::TSpinEdit spin;
  spin.Edit()->clear();
  // Each key is judged by its character alone, not by whether the result is a number: the letters
  // a, b and x are dropped, while signs pass anywhere, leaving "12-+3".
  QTest::keyClicks(spin.Edit(), "1a2-b+x3");
  QCOMPARE(spin.Edit()->text(), QString("12-+3"));
  // Pasting inserts the text unchanged; it then reads as 0.
  spin.Edit()->clear();
  // insert() sends no key events, so the filter on typed keys does not see this text.
  spin.Edit()->insert("x9 y");
  QCOMPARE(spin.Edit()->text(), QString("x9 y"));
  QCOMPARE(spin.Value(), 0);
}

void WindowsTest::sizeDialogKeepsValuesAndPlace() {
  Program p;
  QCOMPARE(fmRAWBounds->windowTitle(), QString("Pixolet converter"));
  QCOMPARE(fmRAWBounds->size(), QSize(217, 156));
  QCOMPARE(fmRAWBounds->SpinEdit1->geometry(), QRect(160, 40, 49, 22));
  // The panel lies along the bottom edge: 115 + 41 = 156, the height of the dialog.
  QCOMPARE(fmRAWBounds->Panel1->geometry(), QRect(0, 115, 217, 41));

  // First showing: centred over the main window, focus on "Ok", values 0;
  // Enter accepts them at once.
  QPoint first;
  QSize outer;
  QWidget* focus = nullptr;
  // Starts at -1 so that a step that never ran cannot pass for a field showing 0.
  int shownWidth = -1;
  ModalScript script;
  // The captured locals stay valid because the step runs inside ShowModal() below, before this
  // function goes on.
  script.Then([&](QWidget*) {
    // Position and focus are read only once the window is active, as they may not be settled
    // before that.
    QVERIFY(QTest::qWaitForWindowActive(fmRAWBounds));
    first = fmRAWBounds->pos();
    outer = fmRAWBounds->frameGeometry().size();
    focus = fmRAWBounds->focusWidget();
    shownWidth = fmRAWBounds->SpinEdit1->Value();
    fmRAWBounds->SpinEdit1->Edit()->setText("176");
    fmRAWBounds->SpinEdit2->Edit()->setFocus();
    // Moves the dialog away from the centre, so the second showing can tell a remembered place
    // from one centred again.
    fmRAWBounds->move(first + QPoint(30, 20));
    QTest::keyClick(fmRAWBounds, Qt::Key_Escape);  // Esc closes and keeps the values too
  });
  // Esc ends the dialog with kOK, unlike the close box further down, which gives kCancel.
  QCOMPARE(fmRAWBounds->ShowModal(), widgets::ModalResult::kOK);
  const QRect main = fmMain->frameGeometry();
  // The frame sizes count here, not the client sizes. A main window at x 100 that is 530 wide,
  // with a dialog 217 wide, would give 100 + 313 / 2 = 256. A negative result becomes 0, so the
  // dialog does not start beyond the left or top edge.
  QCOMPARE(first, QPoint(std::max(0, main.x() + (main.width() - outer.width()) / 2),
                         std::max(0, main.y() + (main.height() - outer.height()) / 2)));
  QCOMPARE(focus, fmRAWBounds->Button1);
  QCOMPARE(shownWidth, 0);

  // Later showings: where it was left, the values and focus kept.
  QPoint second;
  script.Then([&](QWidget*) {
    second = fmRAWBounds->pos();
    focus = fmRAWBounds->focusWidget();
    fmRAWBounds->close();  // the close box
  });
  QCOMPARE(fmRAWBounds->ShowModal(), widgets::ModalResult::kCancel);
  QCOMPARE(second, first + QPoint(30, 20));
  // The first step left the focus in the second field, and the dialog must not move it back to
  // "Ok".
  QCOMPARE(focus, fmRAWBounds->SpinEdit2->Edit());
  // The width typed before Esc is still there after the dialog has been closed twice.
  QCOMPARE(fmRAWBounds->SpinEdit1->Value(), 176);
}

void WindowsTest::aboutBoxLayoutAndLinks() {
  Program p;
  QCOMPARE(fmAbout->windowTitle(), QString("About"));
  QCOMPARE(fmAbout->size(), QSize(353, 241));
  QCOMPARE(fmAbout->palette().color(QPalette::Window), QColor(192, 220, 192));
  QCOMPARE(fmAbout->Label2->text(), QString("Pixolet converter"));
  // The box shows its own text; its version is the program's.
  QCOMPARE(fmAbout->Label3->text(), QString("v " PIX_VERSION "   309/08/05 (15:00)"));
  QCOMPARE(fmAbout->Label2->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  QCOMPARE(fmAbout->Label3->palette().color(QPalette::WindowText), QColor(0, 128, 128));
  QCOMPARE(fmAbout->Label6->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  QVERIFY(fmAbout->Label6->font().underline());
  QCOMPARE(fmAbout->Label6->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(fmAbout->Button1->geometry(), QRect(152, 208, 75, 25));
  QVERIFY(!fmAbout->Label1->text().isEmpty());

  UrlCatcher catcher;
  // With these handlers set, Qt passes mailto and http links to the catcher, so no mail program or
  // browser starts during the test.
  QDesktopServices::setUrlHandler("mailto", &catcher, "open");
  QDesktopServices::setUrlHandler("http", &catcher, "open");
  QPoint first;
  QSize outer;
  ModalScript script;
  // Both links have to be clicked before Return, which closes the box and lets trigger() below
  // come back.
  script.Then([&](QWidget*) {
    first = fmAbout->pos();
    outer = fmAbout->frameGeometry().size();
    QTest::mouseClick(fmAbout->Label6, Qt::LeftButton);
    QTest::mouseClick(fmAbout->Label7, Qt::LeftButton);
    QTest::keyClick(fmAbout, Qt::Key_Return);
  });
  fmMain->About1->trigger();
  // The handlers are global to the process and the catcher is a local, so they are removed before
  // it goes. This comes ahead of the checks because a failing QCOMPARE leaves the function at
  // once.
  QDesktopServices::unsetUrlHandler("mailto");
  QDesktopServices::unsetUrlHandler("http");
  QCOMPARE(script.Pending(), 0u);
  // The About box is centred on the whole virtual desktop, which spans all screens, and not over
  // the main window as the size dialog is.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  QCOMPARE(first, QPoint(std::max(0, (desktop.width() - outer.width()) / 2),
                         std::max(0, (desktop.height() - outer.height()) / 2)));
  QCOMPARE(catcher.urls.size(), 2);
  // The order follows the clicks: Label6 gives the mail link, Label7 the forum link.
  QCOMPARE(catcher.urls[0], QUrl("mailto:pixolet@example.org"));
  const QUrl forum = catcher.urls[1];
  QCOMPARE(forum.host(), QString("forum.example.com"));
  QCOMPARE(forum.path(), QString("/board/index.php"));
  const QUrlQuery query(forum);
  // The test fixes only the length of `s` and the presence of `showtopic`, so their values can
  // change without breaking it.
  QCOMPARE(query.queryItemValue("s").size(), 32);
  QVERIFY(!query.queryItemValue("showtopic").isEmpty());
  QCOMPARE(query.queryItemValue("st"), QString("0"));
}

void WindowsTest::titleAndFullStop() {
  // The folder is dropped, the first letter keeps its case and the rest becomes lower case.
  QCOMPARE(widgets::TitleFromExecutable("/usr/bin/PixoletConv"), QString("Pixoletconv"));
  // The name is cut at its first dot, not its last: "PIXOLET.conv.exe" leaves "PIXOLET", which
  // becomes "Pixolet".
  QCOMPARE(widgets::TitleFromExecutable("C/PIXOLET.conv.exe"), QString("Pixolet"));
  QCOMPARE(widgets::TitleFromExecutable("pixoletconv"), QString("pixoletconv"));
  // A full stop is added after a letter or a digit. Text that ends in punctuation, a bracket or a
  // space stays as it is, and empty text stays empty.
  const std::pair<const char*, const char*> messages[] = {{"File not found", "File not found."},
                                                          {"I/O error 40", "I/O error 40."},
                                                          {"Done.", "Done."},
                                                          {"Stop!", "Stop!"},
                                                          {"(see above)", "(see above)"},
                                                          {"Trailing ", "Trailing "},
                                                          {"", ""}};
  for (auto [in, out] : messages) QCOMPARE(widgets::WithFullStop(in), QString(out));
}

void WindowsTest::errorBoxAndCarryingOn() {
  Program p;
  p.App().SetTitle("Pixoletconv");
  MessageSeen seen;
  ModalScript script;
  script.AcknowledgeMessage(&seen);
  // Guarded() catches the exception and shows it in a box. The call returns once the queued step
  // has closed that box, so `seen` is filled by the next line.
  p.App().Guarded([] { throw rtl::IoError(2); });
  QCOMPARE(seen.text, QString("File not found."));
  QCOMPARE(seen.title, QString("Pixoletconv"));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, 1);
  QCOMPARE(seen.buttonText, QString("OK"));

  // A file name is outside input: shown as it is, never as markup.
  const std::string name = "The file <h1>BIG <font color=red>RED<img src=x.png>.txt is neither";
  script.AcknowledgeMessage(&seen);
  p.App().Guarded([&] { throw rtl::Error(name); });
  // The name ends in a letter, so a full stop follows it and the tags come through untouched.
  QCOMPARE(seen.text, QString::fromStdString(name) + ".");
  // Qt's default, AutoText, would guess from the tags that this is rich text and render it.
  QCOMPARE(seen.format, Qt::PlainText);

  // A failing command leaves the program running: the next one works.
  const TempDir dir;  // removed with what the test wrote in it
  const std::string folder = dir.Path().string();
  // A missing file leads straight from the file dialog to the error box, so two steps are enough.
  script.ChooseFile(QString::fromStdString(folder + "/missing.bmp")).AcknowledgeMessage(&seen);
  fmMain->Button1->click();
  QCOMPARE(seen.text, QString("File not found."));
  FileDialogSeen dialog;
  script.CancelFileDialog(&dialog);
  fmMain->Button1->click();
  // Zero pending steps shows that the second click opened its dialog again after the failure.
  QCOMPARE(script.Pending(), 0u);
}

void WindowsTest::exitEndsTheProgram() {
  Program p;
  const TempDir dir;  // removed with what the test wrote in it
  const std::string folder = dir.Path().string();
  // Four bytes match the size of 2 by 1 entered below, at two bytes a pixel.
  WriteFile(folder + "/a.raw", "abcd");
  ModalScript script;
  script.ChooseFile(QString::fromStdString(folder + "/a.raw")).EnterSize("2", "1");
  fmMain->Button1->click();
  // Makes sure there is a buffer to release; otherwise the last check would pass without proving
  // anything.
  QVERIFY(fmMain->BufferHeld());
  // File > Exit ends the message loop; the forms are destroyed and the
  // buffer released.
  QTimer::singleShot(0, [] { fmMain->xit1->trigger(); });
  // The Exit action was put on a timer first because Run() returns only when the loop ends. The
  // forms are gone after this, so fmMain must not be used again in this test.
  QCOMPARE(p.App().Run(), 0);
  QCOMPARE(p.App().MainForm(), nullptr);
  QCOMPARE(FileBuf.Data(), nullptr);
}

void WindowsTest::standardIconsLookAsTheStyleDrawsThem() {
  Program p;  // sets the application's style
  auto* ours = dynamic_cast<widgets::StandardIconStyle*>(QApplication::style());
  QVERIFY(ours != nullptr);
  // A second, unwrapped style is made from the base style's name and serves as the reference for
  // each comparison.
  const QString key = ours->baseStyle()->name();
  std::unique_ptr<QStyle> plain(QStyleFactory::create(key));
  QVERIFY(plain != nullptr);
  const auto painted = [](const QIcon& icon, int side, QIcon::Mode mode) {
    // The icon is painted two pixels in from each edge, so anything drawn outside its rectangle
    // lands in the margin and shows up in the comparison.
    QImage image(side + 4, side + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(2, 2, side, side), Qt::AlignCenter, mode);
    return image;
  };
  // Every standard icon, with room for those later versions add.
  for (int i = 0; i < 100; ++i) {
    const auto which = static_cast<QStyle::StandardPixmap>(i);
    const QIcon mine = ours->standardIcon(which), theirs = plain->standardIcon(which);
    for (int side : {8, 12, 16, 20, 24, 32, 48})
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        const QString what = QString("icon %1, %2 px, mode %3").arg(i).arg(side).arg(int(mode));
        // Size, pixmap and direct painting are compared separately, because an icon can answer
        // each request by a different route and be right in one and wrong in another. The message
        // names the failing icon, size and mode, one of 100 * 7 * 4 = 2800 combinations.
        QVERIFY2(mine.actualSize(QSize(side, side), mode) == theirs.actualSize(QSize(side, side), mode),
                 qPrintable(what));
        QVERIFY2(mine.pixmap(side, mode).toImage() == theirs.pixmap(side, mode).toImage(), qPrintable(what));
        QVERIFY2(painted(mine, side, mode) == painted(theirs, side, mode), qPrintable(what));
      }
  }
}

void WindowsTest::groupBoxFrameShowsAroundThePanels() {
  Program p;
  // At start the group box is a strip 3 pixels high, too low for the rows sampled below, so the
  // window is made taller first.
  fmMain->SetClientHeight(200);
  const QImage box = fmMain->GB1->grab().toImage();
  // The reference is sampled from the box itself, so the frame is judged against the current
  // palette and not a fixed colour.
  const int background = box.pixelColor(box.width() / 2, 1).lightness();
  // The frame's left line runs beside the panels; the caption starts well
  // inside the box, so nothing but the frame is drawn in its first columns.
  QVERIFY2(box.pixelColor(0, 40).lightness() < background - 20, "no frame beside the panels");
  // Column 0 is left out because it holds the frame line. Dark caption text reaching into columns
  // 1 to 5 would fall below the limit of 100.
  for (int y = 0; y < 15; ++y)
    for (int x = 1; x < 6; ++x)
      QVERIFY2(box.pixelColor(x, y).lightness() > 100, qPrintable(QString("caption at %1,%2").arg(x).arg(y)));
}

// The parts of Qt's file dialog reached by their object names: a Qt that
// renames one fails here, by name, rather than somewhere far off.
void WindowsTest::fileDialogPartsAreFound() {
  // Returns bytes, not a QString, because QVERIFY2 takes a plain char pointer; the temporary lives
  // until the check's expression has ended.
  const auto missing = [](const char* what, const char* name) {
    return QString("Qt's file dialog has no %1 named \"%2\": rename it in widgets/FileDialogParts.h")
        .arg(what, name)
        .toUtf8();
  };
  // Both modes are tried because the accept button is Open in one and Save in the other.
  for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    QFileDialog d;
    // A native dialog is drawn by the platform and may have no Qt child widgets to find.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(mode);
    QVERIFY2(widgets::FileNameBox(d) != nullptr, missing("QLineEdit", widgets::kFileNameBoxName).constData());
    QVERIFY2(widgets::AcceptButton(d) != nullptr, missing("QDialogButtonBox", widgets::kDialogButtonsName).constData());
    QVERIFY2(widgets::FileTypeBox(d) != nullptr, missing("QComboBox", widgets::kFileTypeBoxName).constData());
    QVERIFY2(widgets::FileListModel(d) != nullptr,
             missing("QFileSystemModel", widgets::kFileListModelName).constData());
    QVERIFY2(widgets::DetailView(d) != nullptr, missing("QTreeView", widgets::kDetailViewName).constData());
    QVERIFY2(widgets::NameSuggestions(d) != nullptr, "the file name box offers no suggestions");
    // The model is the one the dialog lists from, and the name box's
    // suggestions are the only ones whose list can stay on screen.
    QCOMPARE(widgets::DetailView(d)->model(), static_cast<QAbstractItemModel*>(widgets::FileListModel(d)));
    // The list must hold exactly this one completer, so a further one added by Qt fails here as
    // well.
    QCOMPARE(d.findChildren<QCompleter*>(), QList<QCompleter*>{widgets::NameSuggestions(d)});
  }
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT
// classes are defined in this source and not in a header.
QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
