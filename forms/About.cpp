// SPDX-License-Identifier: MIT
#include "forms/About.h"

#include <QGuiApplication>
#include <QScreen>
#include <string>

#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Shell.h"

// Styles a dialog whose widgets come from the generated Ui class, so setupUi must run before any
// of them is touched. Texts and fonts are set next, and AutoSizeLabels follows them because a
// label's size depends on both. Clicks on the two link labels end in ShellExecuteA, called with
// the main form and one of these strings.
const char* const kAuthorMail = "pixolet@example.org";
const char* const kForumPage =
    "http://forum.example.com/board/index.php?s=5f2b8c0e9d4a7b3c1e6f0a2d8b4c9e71&showtopic=1175&st=0";

TfmAbout* fmAbout = nullptr;

namespace {

const QColor kMoneyGreen(192, 220, 192);
const QColor kBlue(0, 0, 255), kYellow(255, 255, 0), kTeal(0, 128, 128);

// Changes one role in a copy of the widget's palette and sets it back, so colours given by earlier
// calls stay: Label1 keeps its blue text when its background is painted.
void Paint(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

}  // namespace

TfmAbout::TfmAbout() {
  setupUi(this);
  SetClientSize(353, 241);
  setAutoFillBackground(true);
  Paint(this, QPalette::Window, kMoneyGreen);
  const QString comic = "Comic Sans MS";
  setFont(widgets::DesignFont(comic, 27, true));

  Label1->setText("by the Pixolet team");
  Label1->setFont(widgets::DesignFont(comic, 27, true, true));
  Paint(Label1, QPalette::WindowText, kBlue);
  // A label does not fill its background by default; without this the Window colour set next would
  // not show.
  Label1->setAutoFillBackground(true);
  Paint(Label1, QPalette::Window, kMoneyGreen);
  Label2->setFont(widgets::DesignFont(comic, 27, true));
  Paint(Label2, QPalette::WindowText, kYellow);
  Label3->setFont(widgets::DesignFont(comic, 16, true));
  Paint(Label3, QPalette::WindowText, kTeal);
  for (QLabel* l : {Label4, Label5}) l->setFont(widgets::DesignFont(comic, 13, true));

  Label6->setText(kAuthorMail);
  Label7->setText("forum.example.com");
  for (widgets::TLabel* link : {Label6, Label7}) {
    link->setFont(widgets::DesignFont(comic, 13, true, false, true));
    link->setCursor(Qt::PointingHandCursor);
  }
  Paint(Label6, QPalette::WindowText, kBlue);
  Paint(Label7, QPalette::WindowText, kYellow);

  widgets::AutoSizeLabels(this);
  Button1->setFont(widgets::DesignFont(comic, 13, true));
  Paint(Button1, QPalette::ButtonText, Qt::black);
  SetOkButton(Button1);

  widgets::Connect(Label6, &widgets::TLabel::clicked, [this] { Label6Click(); });
  widgets::Connect(Label7, &widgets::TLabel::clicked, [this] { Label7Click(); });
}

// Two 1920-pixel-wide monitors side by side span 3840, so the box is centred on the seam at 1920.
QPoint TfmAbout::FirstPosition() const {
  // The desktop is the rectangle spanned by all monitors.
  return CentredOn(QGuiApplication::primaryScreen()->virtualGeometry());
}

void TfmAbout::Label6Click() {
  // Held in a local because the pointer from c_str() is good only while the string lives.
  const std::string address = std::string("mailto:") + kAuthorMail;
  widgets::ShellExecuteA(widgets::Application->MainForm(), "open", address.c_str(), nullptr, nullptr, widgets::SW_HIDE);
}

void TfmAbout::Label7Click() {
  widgets::ShellExecuteA(widgets::Application->MainForm(), "open", kForumPage, nullptr, nullptr, widgets::SW_HIDE);
}
