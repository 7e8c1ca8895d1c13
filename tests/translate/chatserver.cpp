/*
 * A small HTTPS server for tests that listens on the local host and plays a chat service. Each
 * connection goes through serve(), which collects bytes until a request is complete, records it
 * and picks a reply, and respond(), which sends that reply in its mode: whole, dripped, endless or
 * not at all. Tests set the replies beforehand and read the recorded requests and counters
 * afterwards. It works through signals, so the event loop of its thread must run, for which
 * waitFor() is meant.
 */
#include "chatserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

namespace {

// A missing file ends the test program at once, since no handshake could succeed without it.
QByteArray readCertFile(const QString& name)
{
    QFile file(QStringLiteral(ZELVIN_TEST_CERT_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test certificate file %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Size of one piece of an endless reply, and the unit of the limit on unsent data.
constexpr qint64 kChunk = 64 * 1024;

} // namespace

ChatServer::ChatServer(const QString& certificate, QObject* parent)
    : QObject(parent)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readCertFile(certificate + QStringLiteral(".crt")), QSsl::Pem));
    config.setPrivateKey(QSslKey(readCertFile(certificate + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
    m_server.setSslConfiguration(config);
    // Counted when a handshake starts, so connections that the client then refuses are included.
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++handshakes; });
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (m_server.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
            if (socket)
                serve(socket);
        }
    });
    modelsReply = json(200, modelList({{QStringLiteral("llama-3.3-70b-versatile"), 131072}}));
    chatFallback = json(200, chatAnswer(QStringLiteral("Hello")));
    // Port 0 lets the system choose a free one, so several test programs can run side by side.
    // port() tells which it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the test TLS server cannot listen");
}

ChatServer::~ChatServer()
{
    // Drops each connection at once, without waiting for unsent data such as the rest of an
    // endless reply.
    for (QSslSocket* socket : std::as_const(m_sockets))
        socket->abort();
}

quint16 ChatServer::port() const
{
    return m_server.serverPort();
}

QString ChatServer::host() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

// Counts the connections still up; sockets that have closed stay in the list but are not counted.
int ChatServer::openSockets() const
{
    int open = 0;
    for (QSslSocket* socket : m_sockets)
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

QList<ChatServer::Request> ChatServer::requestsTo(const QByteArray& path) const
{
    QList<Request> found;
    for (const Request& request : requests) {
        if (request.path == path)
            found << request;
    }
    return found;
}

// Changes the default configuration of the whole process, so it has to be called before the client
// takes its own copy of that default. Without it the client has no reason to accept the test
// certificate.
void ChatServer::trustTestCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromData(readCertFile(QStringLiteral("trusted.crt")), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
}

ChatServer::Reply ChatServer::json(int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
    return reply;
}

QByteArray ChatServer::chatAnswer(const QString& content, qint64 totalTokens)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    const QJsonObject answer{
        {QStringLiteral("object"), QStringLiteral("chat.completion")},
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                           {QStringLiteral("message"), message},
                                                           {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("total_tokens"), totalTokens}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray ChatServer::modelList(const QList<QPair<QString, qint64>>& models)
{
    QJsonArray data;
    for (const auto& model : models)
        data.append(QJsonObject{{QStringLiteral("id"), model.first}, {QStringLiteral("context_window"), model.second}});
    return QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("list")}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

void ChatServer::serve(QSslSocket* socket)
{
    m_sockets << socket;
    socket->setParent(this);
    // Shared with the handler below, so the bytes of a request that arrives in several parts
    // survive from one readyRead to the next.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        // The blank line that ends the headers has not come yet, so the bytes are kept for the
        // next call.
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // "GET /openai/v1/models HTTP/1.1" gives the method and then the path. value() yields an
        // empty array for a missing part, so a malformed line doesn't fail here.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            // Only the separator's blank and the line end go: "Bearer " keeps its blank.
            QByteArray value = line.mid(colon + 1);
            // Splitting at the line feed leaves the carriage return on each line. From
            // "Authorization: Bearer \r" the value becomes "Bearer ", so a test can see that an
            // empty key was sent.
            if (value.endsWith('\r'))
                value.chop(1);
            while (value.startsWith(' '))
                value.remove(0, 1);
            // Names are stored in lower case, so lookups such as the one for content-length below
            // must use lower case too.
            request.headers.insert(line.left(colon).trimmed().toLower(), value);
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With end at 200 and a length of 50 the request is
        // complete at 254 bytes; until then nothing is recorded, and the next call parses the
        // headers again from the start. With no length header the body counts as empty.
        if (buffer->size() < end + 4 + length)
            return;
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        // Recorded before the reply is chosen, so requests that get silence or a hangup are listed
        // as well.
        requests << request;
        // The model list has its own reply and never uses up a queued one. Other paths take the
        // queued replies in order, then the fallback once the queue is empty.
        Reply reply = chatFallback;
        if (request.path == "/openai/v1/models")
            reply = modelsReply;
        else if (!chatReplies.isEmpty())
            reply = chatReplies.takeFirst();
        respond(socket, reply);
    });
}

void ChatServer::respond(QSslSocket* socket, const Reply& reply)
{
    if (reply.mode == Reply::Silent)
        return; // holds the connection and never answers
    if (reply.mode == Reply::Hangup) {
        socket->disconnectFromHost(); // ends the connection with no answer at all
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const auto& header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: close\r\n";
    if (reply.mode == Reply::Endless) {
        // No length: the body runs on until the client gives up (or the cap).
        writeEndlessly(socket, head + "\r\n", QByteArray(kChunk, 'x'));
        return;
    }
    if (reply.mode == Reply::EndlessHeaders) {
        // Whole header lines, repeated without the blank line that would end them, so the client
        // never reaches a body.
        QByteArray lines;
        while (lines.size() < kChunk)
            lines += "X-Padding: " + QByteArray(100, 'p') + "\r\n";
        writeEndlessly(socket, head, lines);
        return;
    }
    if (reply.mode == Reply::EndlessStatusLine) {
        // The status line gets no line end, so it just grows. The head built above is not used
        // here.
        writeEndlessly(socket, "HTTP/1.1 200 OK", QByteArray(kChunk, 'k'));
        return;
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.mode == Reply::Drip) {
        // The head promises the full length at once, while the body follows one byte per timer
        // tick. The connection therefore stays active yet slow, which tells a limit on total time
        // from one on idle time.
        socket->write(head);
        auto rest = std::make_shared<QByteArray>(reply.body);
        // A child of the socket, so the timer goes when the socket is deleted and can't write to
        // it afterwards.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, rest, timer] {
            if (rest->isEmpty() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(rest->left(1));
            rest->remove(0, 1);
            ++bytesSent;
        });
        timer->start(dripMs);
        return;
    }
    socket->write(head + reply.body);
    // Closes only after the data waiting to be written has gone out, so the reply is not cut
    // short.
    socket->disconnectFromHost();
}

void ChatServer::writeEndlessly(QSslSocket* socket, const QByteArray& first, const QByteArray& piece)
{
    socket->write(first);
    auto more = [this, socket, piece] {
        // Queues pieces until 4 x 64 KiB = 256 KiB wait to be sent, then stops, so a client that
        // reads slowly doesn't make the server's memory grow. Each report of bytes written runs
        // this again. bytesSent also counts dripped bytes and is not reset here, so the cap covers
        // earlier replies too.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * kChunk &&
               bytesSent < endlessCap) {
            socket->write(piece);
            bytesSent += piece.size();
        }
        // At the cap the server ends the connection itself, so a client that never gives up still
        // comes to an end.
        if (bytesSent >= endlessCap)
            socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
    // The first call has to be made by hand to fill the queue; after that the signal keeps it
    // going.
    more();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Delivers the pending events of this thread, without which a client and server living on
        // it could make no progress while the test waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
