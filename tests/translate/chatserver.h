#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>
#include <functional>

// A small HTTP/1.1 responder on 127.0.0.1 behind TLS with a test certificate,
// standing in for the chat service. It records every request and answers the
// model list with modelsReply and each chat request with the next of chatReplies.
class ChatServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Reply {
        // Endless: a body with no length that runs on; EndlessHeaders: header
        // lines that run on; EndlessStatusLine: a status line with no end;
        // Drip: the headers, then the body one byte every dripMs.
        enum Mode { Answer, Silent, Endless, Hangup, EndlessHeaders, EndlessStatusLine, Drip };
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Answer;
    };

    // certificate: "trusted" or "untrusted", from the checked-in test files.
    explicit ChatServer(const QString& certificate = QStringLiteral("trusted"), QObject* parent = nullptr);
    ~ChatServer() override;

    quint16 port() const;
    // The host setting that points the client here: "127.0.0.1:port".
    QString host() const;

    Reply modelsReply;
    QList<Reply> chatReplies; // taken in order; when empty, chatFallback answers
    Reply chatFallback;
    // Where the endless modes stop on their own: past every bound of the client.
    qint64 endlessCap = 12 * 1024 * 1024;
    int dripMs = 50;
    qint64 bytesSent = 0; // by the endless and drip modes

    QList<Request> requests;
    int handshakes = 0;      // TLS handshakes started, refused ones included
    int openSockets() const; // connections still open

    QList<Request> requestsTo(const QByteArray& path) const;

    // Trusts certs/trusted.crt in this process, and nothing else that the
    // system would not trust already.
    static void trustTestCertificate();

    static Reply json(int status, const QByteArray& body);
    static QByteArray chatAnswer(const QString& content, qint64 totalTokens = 10);
    static QByteArray modelList(const QList<QPair<QString, qint64>>& models);

private:
    void serve(QSslSocket* socket);
    void respond(QSslSocket* socket, const Reply& reply);
    // Writes piece after piece while the client takes them, up to endlessCap.
    void writeEndlessly(QSslSocket* socket, const QByteArray& first, const QByteArray& piece);

    QSslServer m_server;
    QList<QSslSocket*> m_sockets;
};

// Polls until done() or the time is up; true when done.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);
