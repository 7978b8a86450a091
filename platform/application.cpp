/*
 * Sets environment variables that the browser engine reads when it starts and tunes the C
 * library's allocator.
 */
#include "platform/application.h"

#include <QByteArray>
#include <malloc.h>
#include <unistd.h>

namespace platform {

void prepareProcessEnvironment()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Flags already set are kept; trimmed() drops the leading space when there were none.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
}

void tuneMemoryAllocator()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}

void releaseFreeMemory()
{
    malloc_trim(0);
}

}  // namespace platform
