#pragma once
// The program's title and version, shown in captions, the about box and the settings store.
#include <QString>

namespace platform {

inline const QString 应用程序标题 = QStringLiteral("青禾样式工坊");
// From project(VERSION) in CMakeLists.txt.
inline constexpr int kVersionMajor = QH_VERSION_MAJOR;
inline constexpr int kVersionMinor = QH_VERSION_MINOR;
inline constexpr int kVersionRevision = QH_VERSION_PATCH;

// Prepares the process before the application object exists: the browser engine's
// sandbox is switched off only when running as root, the GPU is never used, the engine's
// start-up report is kept off standard error unless the logging rules ask for it, and a file
// size limit does not end the program (ignoreFileSizeSignal).
void prepareProcessEnvironment();

// A write past the file size limit (ulimit -f) fails with an error the program reports like a
// full disk, instead of ending the program with SIGXFSZ and losing its unsaved work.
void ignoreFileSizeSignal();

// Big stylesheets make blocks of tens of megabytes. The allocator keeps them in the heap instead
// of giving each its own mapping, and keeps up to 256 MB of freed memory for the next big
// block, so that working on a big sheet again does not fault every page in anew. Worker threads
// share a few arenas.
void tuneMemoryAllocator();

// A window that held a big document is about to go: until the releaseFreeMemory that follows,
// what is freed goes back to the system at once, from the worker threads' arenas too.
void beginReleasingMemory();

// Gives the memory the allocator holds free back to the system (after a big document window
// has gone, the window program would otherwise keep it for the next big sheet); after one call
// for each beginReleasingMemory, freed memory is kept again as tuneMemoryAllocator set it.
void releaseFreeMemory();

}  // namespace platform
