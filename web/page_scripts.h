#pragma once
// The program's own scripts in web pages. Each is a JavaScript file of web/scripts/ compiled in
// as a resource, holding one function expression; it is called with arguments written as JSON,
// in the page's isolated world, so that the page's own scripts neither see it nor change what
// it finds.
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class QWebEnginePage;

namespace web {

// The text of the script web/scripts/<name>.js, read from the resources once.
QString pageScript(const QString& name);

// "(<script>)(<argument>, ...)": the script's function called with the arguments as JSON.
QString pageScriptCall(const QString& name, const QJsonArray& arguments = {});

// Runs the call in the isolated world of page. done gets the function's result, converted as
// QWebEnginePage::runJavaScript converts it; it never runs once context is gone.
void runPageScript(QWebEnginePage* page, const QString& name, const QJsonArray& arguments,
                   QObject* context, std::function<void(const QVariant&)> done);

// The same for a script whose function returns JSON text (JSON.stringify): done gets it parsed,
// a null document when the answer was no JSON, and the text's length (what the answer held).
void runPageJsonScript(QWebEnginePage* page, const QString& name, const QJsonArray& arguments,
                       QObject* context,
                       std::function<void(const QJsonDocument&, qsizetype textSize)> done);

}  // namespace web
