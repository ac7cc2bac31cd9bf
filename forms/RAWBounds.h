// SPDX-License-Identifier: MIT
#pragma once
// The picture size dialog: asks for a RAW picture's width and height, keeps
// the values and its place between showings, and enforces no range.

#include "ui_RAWBounds.h"
#include "widgets/Dialog.h"

class TfmRAWBounds : public widgets::TDialog, public Ui::TfmRAWBounds {
  Q_OBJECT
 public:
  TfmRAWBounds();

 protected:
  QPoint FirstPosition() const override;
};

extern TfmRAWBounds* fmRAWBounds;
