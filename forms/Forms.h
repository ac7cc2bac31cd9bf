// SPDX-License-Identifier: MIT
#pragma once
// The program's forms, created in their order: the main window first, so
// that it becomes the application's main form, then the About box and the
// size dialog. The program, its benchmark and the window tests all start
// the program's windows this way.

#include "widgets/Application.h"

void CreateForms(widgets::TApplication& application);
