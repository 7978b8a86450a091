// Qt's Chinese translations: Qt Core only, so that the batch command installs them too.
#include "platform/translations.h"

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
