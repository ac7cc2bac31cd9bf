// SPDX-License-Identifier: MIT
#pragma once
// The converter's main window: the input row, the picture on show and the
// save button, with the converter state that an open leaves for a save.

#include <QMainWindow>
#include <cstdint>

#include "rtl/HeapBlock.h"
#include "ui_Main.h"
#include "widgets/FileDialogs.h"

class QAction;
class QMenu;
class QMenuBar;

// The converter state: the size of the picture on show and the whole content
// of the last opened file.
extern std::int32_t ImgWidth;
extern std::int32_t ImgHeight;
extern rtl::HeapBlock FileBuf;
extern std::int32_t FileBufSize;

// The open and save dialogs' filter: type code k is entry k + 1.
extern const char* const kFileFilter;
extern const char* const kOpenFilter;

class TfmMain : public QMainWindow, public Ui::TfmMain {
  Q_OBJECT
 public:
  TfmMain();
  ~TfmMain() override;

  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* N1;
  QAction* xit1;
  QAction* Convert1;
  QAction* About1;
  QAction* N2;
  widgets::TOpenDialog OpDia;
  widgets::TSaveDialog SavDia;

  void About1Click();
  void xit1Click();
  void Open1Click();
  void FormDestroy();
  void FormCreate();
  void Button2Click();

  // The open command with `path` as the open dialog's answer, as when the
  // file is named on the command line or dropped on the window.
  void OpenNamed(const QString& path);

  // The height of the area below the menu bar; setting it lays the window's
  // controls out again at once. The window grows no taller than its screen
  // and moves up where it would end below it.
  int ClientHeight() const;
  void SetClientHeight(int height);
  // The least client height the user may shrink the window to (its width
  // has a least value of its own).
  void SetMinimumClientHeight(int height);

  bool BufferHeld() const { return FBufAllocated; }

 protected:
  // One local file may be dropped, while no dialog is on show.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A file dragged over the input box is the window's drop, not the box's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Q_INVOKABLE void OpenDropped();
  QString dropped_;
  // The absolute path of the picture on show; empty before the first open.
  QString shownPath_;
  // The open command's steps after the dialog, for the path it holds.
  void OpenChosen();
  void FreeBuf();
  void LayOut();
  int MenuHeight() const;

  bool FBufAllocated = false;
};

extern TfmMain* fmMain;
