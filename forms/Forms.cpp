// SPDX-License-Identifier: MIT
#include "forms/Forms.h"

#include "forms/About.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"

// Passes each global form pointer to CreateForm; the main window's handlers later call through
// fmAbout and fmRAWBounds.
void CreateForms(widgets::TApplication& application) {
  application.CreateForm(fmMain);
  application.CreateForm(fmAbout);
  application.CreateForm(fmRAWBounds);
}
