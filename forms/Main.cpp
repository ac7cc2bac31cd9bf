// SPDX-License-Identifier: MIT
#include "forms/Main.h"

#include <QMenuBar>

#include "forms/About.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/PictureScroller.h"
#include "widgets/Placer.h"
#include "widgets/WindowLimits.h"

std::int32_t ImgWidth = 0;
std::int32_t ImgHeight = 0;
rtl::HeapBlock FileBuf;
std::int32_t FileBufSize = 0;

const char* const kFileFilter =
    "BMP files (*.bmp)|*.bmp|Pixolet fils (*.raw)|*.raw|Supported files (*.bmp;*.raw)|*.bmp;*.raw|All files (*.*)|*.*";

// The open dialog offers the other pictures the program reads in one more
// entry, after the four both dialogs share.
const char* const kOpenFilter =
    "BMP files (*.bmp)|*.bmp|Pixolet fils (*.raw)|*.raw|Supported files (*.bmp;*.raw)|*.bmp;*.raw|All files (*.*)|*.*|"
    "Other pictures (*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm)|"
    "*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm";

TfmMain* fmMain = nullptr;

namespace {
// The window shows the input row and a 3-pixel strip of the group box until
// a picture is opened.
constexpr int kStartClientHeight = 76;
constexpr int kDesignedClientWidth = 530;
constexpr QPoint kDesignedPosition{139, 221};
// The narrowest window that still shows the whole input row and the save
// button.
constexpr int kMinimumClientWidth = 260;
}  // namespace

TfmMain::TfmMain() {
  setupUi(this);
  setAcceptDrops(true);             // a file dropped on the window opens
  Edit1->installEventFilter(this);  // also when dropped on the input box
  setFont(widgets::DesignFont("MS Sans Serif", 11));
  Panel1->setFont(widgets::DesignFont("MS Sans Serif", 16, true));

  MainMenu1 = menuBar();
  File1 = MainMenu1->addMenu("&File");
  Open1 = File1->addAction("&Open");
  // F3 first: the menu shows it; the usual keys of other programs work too.
  Open1->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence::Open});
  N2 = File1->addSeparator();
  Convert1 = File1->addAction("&Save as...");
  Convert1->setShortcut(QKeySequence::Save);
  N1 = File1->addSeparator();
  xit1 = File1->addAction("E&xit");
  xit1->setShortcut(QKeySequence::Quit);
  About1 = MainMenu1->addAction("&About");

  OpDia.Filter = kOpenFilter;
  SavDia.Filter = kFileFilter;

  widgets::AutoSizeLabels(this);
  LayOut();

  widgets::Connect(Button1, &QPushButton::clicked, [this] { Open1Click(); });
  widgets::Connect(Open1, &QAction::triggered, [this] { Open1Click(); });
  widgets::Connect(Button2, &QPushButton::clicked, [this] { Button2Click(); });
  widgets::Connect(Convert1, &QAction::triggered, [this] { Button2Click(); });
  widgets::Connect(xit1, &QAction::triggered, [this] { xit1Click(); });
  widgets::Connect(About1, &QAction::triggered, [this] { About1Click(); });
  // Enter in the input box opens the typed file, as if chosen in the dialog.
  widgets::Connect(Edit1, &QLineEdit::returnPressed, [this] {
    if (!Edit1->text().isEmpty()) OpenNamed(Edit1->text());
  });

  move(kDesignedPosition);
  FormCreate();
}

TfmMain::~TfmMain() { FormDestroy(); }

void TfmMain::LayOut() {
  // Anchors first, while every control still has its designed place.
  using namespace widgets;
  Placer* top = Placer::For(TopPanel);
  top->AnchorChild(Label1, akLeft | akTop);
  top->AnchorChild(Label2, akTop | akRight);
  top->AnchorChild(Edit1, akLeft | akTop | akRight);
  top->AnchorChild(Button1, akTop | akRight);
  top->AnchorChild(CB1, akTop | akRight);
  Placer::For(Panel1)->AnchorChild(Button2, akTop);
  Placer::For(Panel2)->AnchorChild(Image, 0);
  new PictureScroller(Panel2, Image);  // owned by the panel

  Placer* client = Placer::For(ClientArea);
  client->AlignChild(TopPanel, Align::kTop);
  client->AlignChild(GB1, Align::kClient);
  // The group box's caption row and borders.
  Placer* box = Placer::For(GB1, QMargins(2, 15, 2, 2));
  box->AlignChild(Panel1, Align::kBottom);
  box->AlignChild(Panel2, Align::kClient);
}

int TfmMain::ClientHeight() const { return centralWidget()->height(); }

void TfmMain::SetClientHeight(int height) {
  // A maximised or full-screen window has no height of its own to change:
  // it keeps its state, and its controls are laid out in what it has.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const int menu = MenuHeight();
  // A picture taller than the screen gives a window as tall as the screen.
  resize(width(), std::min(std::max(0, height) + menu, widgets::MaxWindowHeight(*this)));
  widgets::KeepBottomOnScreen(*this);
}

int TfmMain::MenuHeight() const {
  const int menu = menuBar()->heightForWidth(width());
  return menu > 0 ? menu : menuBar()->sizeHint().height();
}

void TfmMain::SetMinimumClientHeight(int height) { setMinimumSize(kMinimumClientWidth, height + MenuHeight()); }

void TfmMain::FormCreate() {
  FBufAllocated = false;
  SetMinimumClientHeight(kStartClientHeight);
  resize(kDesignedClientWidth, height());
  SetClientHeight(kStartClientHeight);
  Button2->setFocus();
}

void TfmMain::FormDestroy() {
  Image->Picture().Assign(nullptr);  // it may lie in the buffer
  FreeBuf();
}

void TfmMain::FreeBuf() {
  if (!FBufAllocated) return;
  FileBuf = rtl::HeapBlock();
  FBufAllocated = false;
}

void TfmMain::xit1Click() { close(); }

void TfmMain::About1Click() { fmAbout->ShowModal(); }
