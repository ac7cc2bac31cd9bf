// SPDX-License-Identifier: MIT
#include "forms/Forms.h"

#include "forms/About.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"

void CreateForms(vcl::TApplication& application) {
  application.CreateForm(fmMain);
  application.CreateForm(fmAbout);
  application.CreateForm(fmRAWBounds);
}
