#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed routes, redirects and routes that never
// finish. Add tests/support/loopback_http_server.cpp to the test's sources and link Qt6::Network.
//
//     LoopbackHttpServer server;            // listens on a free port of 127.0.0.1
//     server.route("/a.css", 200, "a{color:red}", {{"Content-Type", "text/css"}});
//     server.redirect("/old", "/a.css");
//     server.neverFinish("/slow.css");
//     server.trickle("/t.css", body, 200);  // one byte of body every 200 ms
//     server.stream("/huge.css", 1LL << 30); // a 1 GB body made while it is sent
//     server.endless("/endless.css");       // a chunked body that never ends
//     QUrl url = server.url("/a.css");     // http://127.0.0.1:<port>/a.css
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LoopbackHttpServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    // Answers GET path (the query is ignored) with status, headers and body. Content-Length
    // and Connection: close are added. Without a Content-Type header "text/html" is sent.
    void route(const QString& path, int status, const QByteArray& body, const Headers& headers = {});
    // Answers with a 302 to target (a path of this server or a full address).
    void redirect(const QString& path, const QString& target, int status = 302);
    // Sends the headers (no Content-Length) and the first bytes of the body (firstBytes, or a
    // rule when not given), then nothing more.
    void neverFinish(const QString& path, const QByteArray& contentType = "text/css",
                     const QByteArray& firstBytes = {});
    // Sends the headers (with Content-Length) and then one byte of body every intervalMs.
    void trickle(const QString& path, const QByteArray& body, int intervalMs,
                 const QByteArray& contentType = "text/css");
    // Answers with a stylesheet of size bytes (line repeated, "a{b:c}" lines unless given), made
    // piece by piece as the client reads it, so that no copy of it is ever held; without
    // announceLength the answer carries no Content-Length.
    void stream(const QString& path, qint64 size, bool announceLength = true,
                const QByteArray& line = "a{b:c}\n");
    // Answers with a chunked stylesheet that never ends, sent as fast as the client reads it.
    void endless(const QString& path);
    // Bytes of body sent so far for path, over all its requests.
    qint64 bodyBytesSent(const QString& path) const { return sent_.value(path); }

    // The paths requested so far, in order.
    QStringList requests() const { return requests_; }
    int requestCount(const QString& path) const { return int(requests_.count(path)); }

private:
    enum class Kind { Whole, NeverFinish, Trickle, Stream };
    struct Route {
        int status = 200;
        QByteArray body;
        Headers headers;
        Kind kind = Kind::Whole;
        int intervalMs = 0;  // Trickle
        qint64 size = 0;     // Stream; -1: endless and chunked
        bool announceLength = true;
    };
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& path);
    void startTrickle(QTcpSocket* socket, const QString& path, const Route& route);
    void startStream(QTcpSocket* socket, const QString& path, qint64 size, const QByteArray& line);

    QTcpServer server_;
    QMap<QString, Route> routes_;
    QStringList requests_;
    QMap<QString, qint64> sent_;
};
