#pragma once
// The real dialogs of the window program: Qt's message boxes, input box and file dialogs,
// behind the seam of platform/dialogs.h.
#include "platform/dialogs.h"

namespace platform {

// The Qt dialogs (they need the QApplication).
Dialogs& qtDialogs();
// Makes them the standard dialogs, used whenever no others are installed.
void useQtDialogs();

}  // namespace platform
