#include "platform/application.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <csignal>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace platform {

namespace {

// Qt WebEngine's report at its start: its context log in this category, and two lines it writes
// in the default category.
constexpr char kWebEngineContextCategory[] = "qt.webenginecontext";

QtMessageHandler previousMessageHandler = nullptr;

bool isWebEngineStartLine(const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && std::strcmp(context.category, "default") != 0)
        return false;
    const QString line = message.trimmed();
    return line == QLatin1String("Sandboxing disabled by user.")
           || line == QLatin1String("No suitable graphics backend found");
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The two lines follow the rules of the engine's own category.
    if (isWebEngineStartLine(context, message)) {
        static const QLoggingCategory webEngineContext(kWebEngineContextCategory);
        if (!webEngineContext.isInfoEnabled())
            return;
    }
    if (previousMessageHandler != nullptr)
        previousMessageHandler(type, context, message);
}

// The web engine's start-up report stays off standard error unless asked for: Qt's part
// through the usual logging rules (QT_LOGGING_RULES="qt.webenginecontext.info=true" shows it,
// as rules from the environment override these), Chromium's own through its flags (a
// --log-level or --enable-logging given in QTWEBENGINE_CHROMIUM_FLAGS is kept as it is).
void quietWebEngineStart(QByteArray& chromiumFlags)
{
    if (!chromiumFlags.contains("--log-level") && !chromiumFlags.contains("--enable-logging"))
        chromiumFlags += " --log-level=3";  // fatal errors only
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    previousMessageHandler = qInstallMessageHandler(handleMessage);
}

}  // namespace

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void prepareProcessEnvironment()
{
    ignoreFileSizeSignal();
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    quietWebEngineStart(flags);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

namespace {

constexpr int kTrimThreshold = 256 << 20;
constexpr int kTopPad = 16 << 20;
// Worker threads share this many arenas: memory a worker freed stays in its arena until another
// free there, so that a few shared arenas hold far less than one arena per worker.
constexpr int kArenas = 8;

bool tuned = false;
int releasing = 0;  // windows going whose memory is not given back yet

}  // namespace

void tuneMemoryAllocator()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
    mallopt(M_ARENA_MAX, kArenas);
    tuned = true;
}

void beginReleasingMemory()
{
    // malloc_trim gives back the free memory inside every arena but never the top of a worker
    // thread's arena: the frees themselves must shrink it, which they do below the threshold.
    if (tuned && releasing++ == 0) {
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
        mallopt(M_TOP_PAD, 0);
    }
}

void releaseFreeMemory()
{
    malloc_trim(0);
    if (tuned && releasing > 0 && --releasing == 0) {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        mallopt(M_TOP_PAD, kTopPad);
    }
}

}  // namespace platform
