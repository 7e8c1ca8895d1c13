#pragma once
#include "translate/httpresponse.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

class QSslSocket;

// The chat client's network access. Qt's own HTTP stack keeps every header
// line a server sends and restarts its time-out with every byte, so a server
// that never ends its headers, or sends one byte now and then, holds a
// request and its memory for as long as it likes. Here each HTTPS request is
// one HTTP/1.1 exchange on its own TLS connection with three bounds: the
// header block, the body, and the time from sending to the last byte.
//
// The request's transferTimeout() bounds the whole exchange (not a pause);
// 0 leaves it unbounded. Redirects are never followed. Only HTTPS GET and
// POST are served; anything else fails at once.
class ChatNetworkAccess : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit ChatNetworkAccess(QObject* parent = nullptr);

    HttpResponse::Limits limits; // for requests made from now on

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData = nullptr) override;
};

class ChatHttpsReply : public QNetworkReply {
    Q_OBJECT
public:
    // Which bound ended the exchange, if any.
    enum class Bound { None, Headers, Body, Time };

    ChatHttpsReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, const QByteArray& body,
                   HttpResponse::Limits limits, QObject* parent);
    ~ChatHttpsReply() override;

    Bound boundReached() const { return m_bound; }

    void abort() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void start();
    void sendRequest();
    void readSocket();
    void socketDisconnected();
    void socketFailed();
    void timeUp();
    void complete();
    void fail(NetworkError code, const QString& text, Bound bound = Bound::None);
    void closeSocket();

    QByteArray m_requestBytes;
    HttpResponse m_response;
    QSslSocket* m_socket = nullptr;
    QTimer m_deadline;
    QByteArray m_content;
    qint64 m_readPos = 0;
    Bound m_bound = Bound::None;
    bool m_ended = false;
};
