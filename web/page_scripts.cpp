/*
 * Turns a bundled JavaScript function and JSON arguments into one call expression, runs it in a
 * page and hands back the answer. Requests pass from runPageJsonScript through runPageScript to
 * pageScriptCall, which gets the function's text from pageScript. That text comes from a cache
 * shared by all callers under a mutex.
 */
#include "web/page_scripts.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace web {

QString pageScript(const QString& name)
{
    // The scripts are fixed texts of the program: each is read once, on first use.
    static QMutex mutex;
    static QHash<QString, QString> scripts;
    const QMutexLocker lock(&mutex);
    auto it = scripts.find(name);
    if (it == scripts.end()) {
        QFile file(QStringLiteral(":/qinghe/web/scripts/%1.js").arg(name));
        const bool opened = file.open(QIODevice::ReadOnly);
        Q_ASSERT_X(opened, "web::pageScript", qPrintable(name));
        // A script that did not open is kept as an empty text, so a later call does not try the
        // file again.
        it = scripts.insert(name, opened ? QString::fromUtf8(file.readAll()) : QString());
    }
    return it.value();
}

QString pageScriptCall(const QString& name, const QJsonArray& arguments)
{
    // The arguments as a JSON array without its brackets.
    const QString list = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    // Arguments 7 and true give [7,true] and so (script)(7,true); an empty array leaves
    // (script)().
    return u'(' + pageScript(name) + QStringLiteral(")(") + list.mid(1, list.size() - 2) + u')';
}

void runPageScript(QWebEnginePage* page, const QString& name, const QJsonArray& arguments,
                   QObject* context, std::function<void(const QVariant&)> done)
{
    const QPointer<QObject> alive(context);
    page->runJavaScript(pageScriptCall(name, arguments), QWebEngineScript::ApplicationWorld,
                        [alive, done = std::move(done)](const QVariant& result) {
                            // A null context counts as gone too: the result is then dropped.
                            if (alive && done)
                                done(result);
                        });
}

void runPageJsonScript(QWebEnginePage* page, const QString& name, const QJsonArray& arguments,
                       QObject* context,
                       std::function<void(const QJsonDocument&, qsizetype textSize)> done)
{
    runPageScript(page, name, arguments, context, [done = std::move(done)](const QVariant& result) {
        const QString text = result.toString();
        // The size counts UTF-16 units of the text, not bytes.
        done(QJsonDocument::fromJson(text.toUtf8()), text.size());
    });
}

}  // namespace web
