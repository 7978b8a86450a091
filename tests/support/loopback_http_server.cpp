/*
 * Answers each request from a table of routes keyed by path, from a plain page to a body that
 * stalls, drips or never ends. A new connection leads to onReadyRead(), which collects the request
 * head and hands its path to answer(); that writes the response head and then sends the whole
 * body, leaves it hanging, or passes it to a timer or to the socket's own write signal. Everything
 * runs on signals, so the test must keep its event loop turning. The request log and the byte
 * counts fill up along the way.
 */
#include "tests/support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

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
    // Port 0 lets the system pick a free port, so tests that run side by side do not collide;
    // url() reads the chosen one back.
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
    // The path goes in last, so a percent escape such as %20 in it is not taken for a place
    // marker. It must begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::route(const QString& path, int status, const QByteArray& body,
                               const Headers& headers)
{
    routes_[path] = Route{status, body, headers};
}

void LoopbackHttpServer::redirect(const QString& path, const QString& target, int status)
{
    routes_[path] = Route{status, QByteArray(), {{"Location", target.toUtf8()}}};
}

void LoopbackHttpServer::neverFinish(const QString& path, const QByteArray& contentType,
                                     const QByteArray& firstBytes)
{
    routes_[path] = Route{200, firstBytes, {{"Content-Type", contentType}}, Kind::NeverFinish};
}

void LoopbackHttpServer::trickle(const QString& path, const QByteArray& body, int intervalMs,
                                 const QByteArray& contentType)
{
    routes_[path] = Route{200, body, {{"Content-Type", contentType}}, Kind::Trickle, intervalMs};
}

void LoopbackHttpServer::stream(const QString& path, qint64 size, bool announceLength,
                                const QByteArray& line)
{
    // The route's body holds only the line to repeat; size says how long the answer is.
    routes_[path] = Route{200, line, {{"Content-Type", "text/css"}}, Kind::Stream, 0, size,
                          announceLength};
}

void LoopbackHttpServer::endless(const QString& path)
{
    // The chunked header is set here because answer() adds none of its own; size -1 makes
    // startStream() frame its pieces to match it, and a length must not be announced.
    routes_[path] = Route{200, "a{b:c}\n", {{"Content-Type", "text/css"}, {"Transfer-Encoding", "chunked"}},
                          Kind::Stream, 0, -1, false};
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    // A request may arrive in several reads. What has come so far is kept as a property of the
    // socket, so each connection has its own and it goes with the socket.
    QByteArray buffer = socket->property("qhRequest").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("qhRequest", buffer);
        return;
    }
    socket->setProperty("qhRequest", QByteArray());
    // "GET /a.css?v=1 HTTP/1.1" splits into three parts; the second, cut at the question mark,
    // gives "/a.css". A malformed line gives an empty path.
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
    // A copy, so that an answer being built does not depend on later changes to the table.
    const Route route = found != routes_.constEnd()
                            ? *found
                            : Route{404, QByteArray("<html><body>not found</body></html>"), {}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status)
                      + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : route.headers) {
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!hasType)
        head += "Content-Type: text/html\r\n";
    // Leaves before any length is written: without one the client can only take the closing of the
    // connection as the end, and this branch does not close it.
    if (route.kind == Kind::NeverFinish) {
        // A body without a length that begins and then stalls: the answer never ends.
        head += "Connection: close\r\n\r\n";
        socket->write(head + (route.body.isEmpty() ? QByteArray("body { color: red; }\n") : route.body));
        return;
    }
    // A 10-byte stream of "a{b:c}\n" must announce 10, not the 7 bytes of its line.
    const qint64 length = route.kind == Kind::Stream ? route.size : route.body.size();
    if (route.announceLength)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (route.kind != Kind::Stream || route.size >= 0)
        head += "Connection: close\r\n";
    head += "\r\n";
    switch (route.kind) {
    case Kind::Trickle:
        socket->write(head);
        startTrickle(socket, path, route);
        return;
    case Kind::Stream:
        socket->write(head);
        startStream(socket, path, route.size, route.body);
        return;
    default:
        break;
    }
    socket->write(head + route.body);
    sent_[path] += route.body.size();
    // Closes only after the pending bytes are written, so the body is not cut short.
    socket->disconnectFromHost();
}

void LoopbackHttpServer::startTrickle(QTcpSocket* socket, const QString& path, const Route& route)
{
    // As a child of the socket the timer cannot outlive it. The position is shared with the
    // handler: for the body "abc" three ticks send a byte each and the fourth closes the
    // connection.
    auto* timer = new QTimer(socket);
    auto next = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, next, path, body = route.body] {
        if (socket->state() != QAbstractSocket::ConnectedState || *next >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(*next, 1));
        ++*next;
        sent_[path] += 1;
    });
    timer->start(route.intervalMs);
}

void LoopbackHttpServer::startStream(QTcpSocket* socket, const QString& path, qint64 size,
                                     const QByteArray& line)
{
    // Keeps about 1 MB in the socket's buffer: the next piece goes when the last was written.
    // An endless answer (size < 0) is sent in chunks of one piece each.
    const QByteArray piece = line.repeated(qMax<qsizetype>(1, (1 << 20) / qMax<qsizetype>(1, line.size())));
    const bool chunked = size < 0;
    // A chunk is its length in hexadecimal, the data and a line break after each: 1048572 bytes
    // are announced as "ffffc".
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    // Shared, because the connection below holds its own copy of the function and both must count
    // down the same remainder.
    auto left = std::make_shared<qint64>(size);
    auto more = [this, socket, left, path, piece, chunk, chunked] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        while ((chunked || *left > 0) && socket->bytesToWrite() < 2 * piece.size()) {
            if (chunked) {
                socket->write(chunk);
                sent_[path] += piece.size();
                continue;
            }
            // The last piece is cut to fit, even in the middle of a line: a size of 10 sends
            // "a{b:c}\n" and then "a{b".
            const qint64 n = std::min<qint64>(*left, piece.size());
            socket->write(piece.constData(), n);
            *left -= n;
            sent_[path] += n;
        }
        if (!chunked && *left == 0)
            socket->disconnectFromHost();
    };
    // Written bytes make room for more, so the client's reading sets the pace; the direct call
    // below fills the buffer for the first time.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}
