#include "config/setup_dialog.h"

// A stand-in that returns at once until the dialog is built.
void SetupDialog() {}
