#pragma once
// The program's title and version, shown in captions, the about box and the settings store.
#include <QString>

namespace platform {

inline const QString 应用程序标题 = QStringLiteral("青禾样式工坊");
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionRevision = 926;

// Prepares the process before the application object exists: the browser engine's
// sandbox is switched off only when running as root, and the GPU is never used.
void prepareProcessEnvironment();

}  // namespace platform
