#pragma once
// The browser engine for checks of what a browser keeps and computes: a page of Qt WebEngine
// (off the record, offscreen) that runs a script and gives back its text, and the same script
// in Debian's chromium, headless, when it is installed (a newer engine than Qt's).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <memory>
#include <unistd.h>

class EnginePage {
public:
    EnginePage() : profile_(std::make_unique<QWebEngineProfile>()), page_(std::make_unique<QWebEnginePage>(profile_.get())) {}
    ~EnginePage()
    {
        page_.reset();  // the page goes before its profile
    }

    // Shows html (about:blank as its address); false when it did not load.
    bool load(const QString& html)
    {
        QSignalSpy loaded(page_.get(), &QWebEnginePage::loadFinished);
        page_->setHtml(html, QUrl(QStringLiteral("about:blank")));
        return loaded.wait(30000) && loaded.first().first().toBool();
    }

    // The value of a script that gives a string, run in the page's own world.
    QString run(const QString& script)
    {
        QString result;
        bool answered = false;
        page_->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& value) {
            result = value.toString();
            answered = true;
        });
        for (int waited = 0; waited < 60000 && !answered; waited += 5)
            QTest::qWait(5);
        return result;
    }

private:
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
};

// Runs script (a function body that returns a string) in a page of Debian's chromium, headless,
// and gives back what it returned; a null string when chromium is not installed or failed.
inline QString runInChromium(const QString& script, QString* error = nullptr)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        if (error)
            *error = QStringLiteral("chromium is not installed");
        return QString();
    }
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The answer is written as text into the page, which --dump-dom prints.
    file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                              "<textarea id=\"qh-out\"></textarea><script>"
                              "document.getElementById('qh-out').textContent = (function () {%1})();"
                              "</script></body></html>")
                   .arg(QString(script).replace(QStringLiteral("</"), QStringLiteral("<\\/")))
                   .toUtf8());
    file.close();
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--dump-dom"), QUrl::fromLocalFile(page).toString()};
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess process;
    process.start(chromium, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        if (error)
            *error = QStringLiteral("chromium failed: ") + QString::fromLocal8Bit(process.readAllStandardError().right(2000));
        return QString();
    }
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype open = dom.indexOf(QStringLiteral("<textarea id=\"qh-out\">"));
    const qsizetype close = dom.indexOf(QStringLiteral("</textarea>"), open);
    if (open < 0 || close < 0) {
        if (error)
            *error = QStringLiteral("chromium gave no answer");
        return QString();
    }
    QString text = dom.mid(open + 22, close - open - 22);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral("\u00a0"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}
