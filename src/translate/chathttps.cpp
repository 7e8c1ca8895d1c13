/*
 * Carries out one HTTPS exchange per reply object: it writes the HTTP/1.1 request by hand, sends
 * it over its own TLS socket and feeds what comes back to HttpResponse, which reports a finished,
 * oversized or malformed reply. The constructor queues start(), which opens the socket; from then
 * on the socket's signals and the deadline timer drive the reply. An exchange ends through
 * complete() or fail(), which set m_ended, drop the socket and queue the caller's signals. Body
 * bytes become readable only after complete() has moved them to m_content.
 */
#include "translate/chathttps.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// The socket holds at most this much undelivered; the response reader takes it
// in pieces no larger.
constexpr qint64 kSocketBuffer = 64 * 1024;

// Codes not listed become UnknownNetworkError; the caller can still tell them apart by the
// socket's own error string, which socketFailed passes along.
QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// Gives the request line and headers up to and including the blank line. For POST, host h, port
// 8443, path /v1/chat and query x=1 it starts with "POST /v1/chat?x=1 HTTP/1.1" and "Host:
// h:8443".
QByteArray requestHead(const QByteArray& method, const QNetworkRequest& request, qint64 bodySize)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    // A request line needs a target, so a URL without a path asks for the root.
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 address without its brackets. They go back on, or its colons would run
    // together with the one before the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    // port(443) answers 443 for a URL that names no port, so the default port is left out whether
    // it was written or not.
    if (url.port(443) != 443)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : request.rawHeaderList())
        head += name + ": " + request.rawHeader(name) + "\r\n";
    // Sent for an empty body too, as "Content-Length: 0", so the server knows where the request
    // ends.
    if (method == "POST")
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    // As Qt's own stack sends it; no Accept-Encoding, so the body comes as it is.
    head += "User-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n";
    return head;
}

} // namespace

ChatNetworkAccess::ChatNetworkAccess(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply* ChatNetworkAccess::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    // The whole body is read here, so the reply does not depend on the device afterwards. No
    // device means an empty body.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new ChatHttpsReply(op, request, body, limits, this);
}

ChatHttpsReply::ChatHttpsReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request,
                               const QByteArray& body, HttpResponse::Limits limits, QObject* parent)
    : QNetworkReply(parent)
    , m_response(limits)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly);
    // Other operations leave m_requestBytes empty, which start() takes as the sign to refuse them.
    if (op == QNetworkAccessManager::GetOperation)
        m_requestBytes = requestHead("GET", request, 0);
    else if (op == QNetworkAccessManager::PostOperation)
        m_requestBytes = requestHead("POST", request, body.size()) + body;
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ChatHttpsReply::timeUp);
    // Started from the event loop, like Qt's own replies: the caller connects first.
    QMetaObject::invokeMethod(this, &ChatHttpsReply::start, Qt::QueuedConnection);
}

ChatHttpsReply::~ChatHttpsReply()
{
    // Signals are cut before the delete: a socket closing down may still emit, and the slots would
    // then run on a half-destroyed reply.
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        delete m_socket;
    }
}

void ChatHttpsReply::start()
{
    // abort() may have come between the constructor and this queued call.
    if (m_ended)
        return;
    const QUrl target = url();
    if (m_requestBytes.isEmpty() || target.scheme() != QLatin1String("https") || target.host().isEmpty()) {
        fail(ProtocolUnknownError, QStringLiteral("Only HTTPS GET and POST requests are made"));
        return;
    }
    m_socket = new QSslSocket(this);
    m_socket->setSslConfiguration(request().sslConfiguration());
    // With a full buffer the socket stops reading from the network, so a fast server cannot pile
    // up data here faster than readSocket takes it.
    m_socket->setReadBufferSize(kSocketBuffer);
    connect(m_socket, &QSslSocket::encrypted, this, &ChatHttpsReply::sendRequest);
    connect(m_socket, &QSslSocket::readyRead, this, &ChatHttpsReply::readSocket);
    connect(m_socket, &QSslSocket::disconnected, this, &ChatHttpsReply::socketDisconnected);
    connect(m_socket, &QSslSocket::errorOccurred, this, &ChatHttpsReply::socketFailed);
    // Reported, never ignored: the handshake then fails.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) { emit sslErrors(errors); });
    // Started before connecting, so name lookup and handshake count too. Nothing restarts it,
    // which makes it a bound on the whole exchange.
    const int timeout = request().transferTimeout();
    if (timeout > 0)
        m_deadline.start(timeout);
    m_socket->connectToHostEncrypted(target.host(), quint16(target.port(443)));
}

void ChatHttpsReply::sendRequest()
{
    // Runs on encrypted, so no byte of the request leaves before the handshake has succeeded. The
    // socket keeps what it still has to send, and the reply's own copy can go.
    m_socket->write(m_requestBytes);
    m_requestBytes = QByteArray();
}

void ChatHttpsReply::readSocket()
{
    // Drains the socket piece by piece, as one readyRead can stand for more than one piece. Done
    // and Failed return at once, because complete() and fail() have set m_socket to null by then.
    while (!m_ended && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray piece = m_socket->read(kSocketBuffer);
        switch (m_response.feed(piece)) {
        case HttpResponse::State::Reading:
            break;
        case HttpResponse::State::Done:
            complete();
            return;
        case HttpResponse::State::Failed:
            // All three faults reach the caller as ProtocolFailure; the bound passed along is what
            // sets a size limit apart from a malformed reply.
            switch (m_response.fault()) {
            case HttpResponse::Fault::HeadersTooLarge:
                fail(ProtocolFailure, QStringLiteral("The reply's headers are too large"), Bound::Headers);
                return;
            case HttpResponse::Fault::BodyTooLarge:
                fail(ProtocolFailure, QStringLiteral("The reply is too large"), Bound::Body);
                return;
            default:
                fail(ProtocolFailure, QStringLiteral("The reply is not HTTP/1.x"));
                return;
            }
        }
    }
}

void ChatHttpsReply::socketDisconnected()
{
    if (m_ended)
        return;
    // Bytes can still be waiting when the connection closes, and they may complete the reply. Only
    // after them is end() asked whether the close itself finishes it, as it does for a body sent
    // without a length.
    readSocket();
    if (m_ended)
        return;
    if (m_response.end() == HttpResponse::State::Done)
        complete();
    else
        fail(RemoteHostClosedError, QStringLiteral("The connection closed before the reply was complete"));
}

void ChatHttpsReply::socketFailed()
{
    if (m_ended || !m_socket)
        return;
    // The end of a reply read up to the close, or a close too early.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        socketDisconnected();
        return;
    }
    fail(networkError(m_socket->error()), m_socket->errorString());
}

void ChatHttpsReply::timeUp()
{
    fail(TimeoutError, QStringLiteral("The exchange took longer than its time limit"), Bound::Time);
}

void ChatHttpsReply::closeSocket()
{
    m_deadline.stop();
    if (!m_socket)
        return;
    // Often called from inside one of the socket's own signals, so the socket must not be deleted
    // on the spot. Cutting the connections first keeps abort() from calling back into this reply,
    // and the null pointer makes a second call harmless.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void ChatHttpsReply::complete()
{
    // Set first: from here on abort() or a late time-out finds the exchange ended and changes
    // nothing. Status, headers and body are all in place before the first signal goes out.
    m_ended = true;
    closeSocket();
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_response.status());
    for (const auto& header : m_response.headers())
        setRawHeader(header.first, header.second);
    m_content = m_response.body();
    setFinished(true);
    // Delivered from the event loop, outside the socket's own signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit metaDataChanged();
            emit downloadProgress(m_content.size(), m_content.size());
            if (!m_content.isEmpty())
                emit readyRead();
            emit finished();
        },
        Qt::QueuedConnection);
}

// The first ending wins; later calls return without touching the error or the bound. The error and
// the finished state hold at once, while the signals wait for the event loop, so a caller of
// abort() is not re-entered from within its own call.
void ChatHttpsReply::fail(NetworkError code, const QString& text, Bound bound)
{
    if (m_ended)
        return;
    m_ended = true;
    m_bound = bound;
    closeSocket();
    setError(code, text);
    setFinished(true);
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            emit errorOccurred(code);
            emit finished();
        },
        Qt::QueuedConnection);
}

void ChatHttpsReply::abort()
{
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 ChatHttpsReply::bytesAvailable() const
{
    // The base class counts bytes it has already fetched through readData but not yet handed out.
    // With a body of 100, 60 fetched and 10 of those still buffered, the answer is 50.
    return m_content.size() - m_readPos + QNetworkReply::bytesAvailable();
}

qint64 ChatHttpsReply::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, m_content.size() - m_readPos);
    // -1 tells the reader that nothing more will come, 0 that there is nothing yet.
    if (n <= 0)
        return m_ended ? -1 : 0;
    memcpy(data, m_content.constData() + m_readPos, size_t(n));
    m_readPos += n;
    return n;
}
