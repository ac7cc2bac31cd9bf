// SPDX-License-Identifier: MIT
#include "forms/RAWBounds.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Placer.h"

TfmRAWBounds* fmRAWBounds = nullptr;

TfmRAWBounds::TfmRAWBounds() {
  setupUi(this);
  SetClientSize(217, 156);
  setFont(vcl::DesignFont("MS Sans Serif", 11));
  vcl::AutoSizeLabels(this);
  vcl::Placer* placer = vcl::Placer::For(this);
  placer->AlignChild(Panel1, vcl::Align::kBottom);
  placer->AlignChild(Panel2, vcl::Align::kClient);

  SetOkButton(Button1);
  // The first showing has the focus on "Ok", so Enter accepts the values shown.
  Button1->setFocus();
}

QPoint TfmRAWBounds::FirstPosition() const {
  // Centred over the main window as it stands now.
  return CentredOn(vcl::Application->MainForm()->frameGeometry());
}
