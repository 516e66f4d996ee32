#include "transfer/upload_screen.h"

// A stand-in that returns at once until the screen is built.
void UploadScreen() {}
