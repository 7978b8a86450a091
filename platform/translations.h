#pragma once
// Qt's own Chinese translations, for both programs (the batch command links no Qt Gui).

namespace platform {

// Installs Qt's own Chinese translations (qtbase, and the web engine's where present) into the
// application, whatever the user's locale is, so that every standard dialog and button speaks
// Chinese. False when qtbase's translation could not be loaded.
bool loadChineseTranslations();

}  // namespace platform
