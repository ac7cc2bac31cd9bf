// SPDX-License-Identifier: MIT
#pragma once
// The About box: the program's name and version, and links that hand the
// author's address and the support forum to the desktop.

#include "ui_About.h"
#include "widgets/Dialog.h"

// The texts behind the two links.
extern const char* const kAuthorMail;
extern const char* const kForumPage;

class TfmAbout : public widgets::TDialog, public Ui::TfmAbout {
  Q_OBJECT
 public:
  TfmAbout();

  void Label7Click();
  void Label6Click();

 protected:
  QPoint FirstPosition() const override;
};

extern TfmAbout* fmAbout;
