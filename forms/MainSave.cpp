#include "forms/Main.h"

void TfmMain::Button2Click() {}
