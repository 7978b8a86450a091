// Qt's Chinese translations, in a file of their own: the batch command installs them without
// linking the desktop services (Qt Gui).
#include "platform/desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform {

bool loadChineseTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(catalogue + QStringLiteral("_zh_CN"), folder))
            continue;
        translator->setParent(app);  // the application owns it from here on
        app->installTranslator(translator.release());
        base = base || catalogue == QStringLiteral("qtbase");
    }
    return base;
}

}  // namespace platform
