#include "forms/Main.h"

void TfmMain::Open1Click() {}
