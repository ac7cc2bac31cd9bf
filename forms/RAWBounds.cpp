// SPDX-License-Identifier: MIT
#include "forms/RAWBounds.h"

#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/Placer.h"

TfmRAWBounds* fmRAWBounds = nullptr;

TfmRAWBounds::TfmRAWBounds() {
  setupUi(this);
  SetClientSize(217, 156);
  setFont(widgets::DesignFont("MS Sans Serif", 11));
  widgets::AutoSizeLabels(this);
  widgets::Placer* placer = widgets::Placer::For(this);
  placer->AlignChild(Panel1, widgets::Align::kBottom);
  placer->AlignChild(Panel2, widgets::Align::kClient);

  SetOkButton(Button1);
  // The first showing has the focus on "Ok", so Enter accepts the values shown.
  Button1->setFocus();
}

QPoint TfmRAWBounds::FirstPosition() const {
  // Centred over the main window as it stands now.
  return CentredOn(widgets::Application->MainForm()->frameGeometry());
}
