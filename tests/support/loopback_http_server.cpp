#include "tests/support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    server_.close();
    // Sockets are children of the server object and go with it.
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::route(const QString& path, int status, const QByteArray& body,
                               const Headers& headers)
{
    routes_[path] = Route{status, body, headers, false};
}

void LoopbackHttpServer::redirect(const QString& path, const QString& target, int status)
{
    routes_[path] = Route{status, QByteArray(), {{"Location", target.toUtf8()}}, false};
}

void LoopbackHttpServer::neverFinish(const QString& path, const QByteArray& contentType)
{
    routes_[path] = Route{200, QByteArray(), {{"Content-Type", contentType}}, true};
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("qhRequest").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("qhRequest", buffer);
        return;
    }
    socket->setProperty("qhRequest", QByteArray());
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
    if (const qsizetype query = path.indexOf(QLatin1Char('?')); query >= 0)
        path.truncate(query);
    requests_.append(path);
    answer(socket, path);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QString& path)
{
    const auto found = routes_.constFind(path);
    const Route route = found != routes_.constEnd()
                            ? *found
                            : Route{404, QByteArray("<html><body>not found</body></html>"), {}, false};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status)
                      + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : route.headers) {
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!hasType)
        head += "Content-Type: text/html\r\n";
    if (route.neverFinish) {
        // A body without a length that begins and then stalls: the answer never ends.
        head += "Connection: close\r\n\r\n";
        socket->write(head + "body { color: red; }\n");
        return;
    }
    head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + route.body);
    socket->disconnectFromHost();
}
