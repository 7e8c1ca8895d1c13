#pragma once
#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class ChatNetworkAccess;

// The chat-service client: keeps the conversation history, asks the service
// for its models and for chat completions over HTTPS, and reports each answer
// to its owner through direct callbacks on the GUI thread. It shows nothing.
//
// The service's host comes from ZELVIN_CHAT_HOST (host[:port], default
// api.groq.com) and the key from ZELVIN_CHAT_API_KEY, both read when the
// client is built. Certificates are always checked, redirects are never
// followed, and the key goes nowhere but the Authorization header. A reply's
// headers, its body and the time of the whole exchange are bounded, and one
// chat request runs at a time.
class GroqAPI : public QObject {
    Q_OBJECT
public:
    explicit GroqAPI(QObject* parent = nullptr);
    ~GroqAPI() override;

    // ---- Settings, read when an operation needs them ----
    QString APIKey;
    qint64 MaxTokens = 1024;
    qint64 max_context_tokens = 8192;
    bool Memory = false;
    QString Model = QStringLiteral("llama-3.3-70b-specdec");
    QJsonValue Stop{QJsonValue::Undefined}; // no value: written null
    QString SystemMessage;
    double Temperature = 1.0;
    double TopP = 1.0;

    // ---- Operations ----
    // Adds a message as the settings say, or refuses it with a log line only:
    // a role other than "user", "assistant", "system", or blank content.
    virtual void AddMessage(const QString& role, const QString& content);
    virtual void GetAvailableModels();
    // Refused with a log line only while a chat request is running.
    virtual void SendChatCompletionRequest();
    // Every answer with an HTTP status arrives here.
    virtual void Event_ContentReceived(const QString& url, qint64 status, const QString& content);

    // ---- Events: at most one handler each, called directly ----
    // An answer whose status is not 200, or a 200 answer that met a JSON fault.
    std::function<void(GroqAPI* sender, const QString& url, qint64 status, const QString& content)> ErrorReceived;
    // "chat.completion" with the history itself (the reply last), or
    // "available.models" with the answer's "data" array.
    std::function<void(GroqAPI* sender, const QString& kind, const QJsonArray& data)> ResponseReceived;
    // A request that ended without an answer, or that could not be sent:
    // cause says why in words meant for the user.
    std::function<void(GroqAPI* sender, const QString& url, const QString& cause)> Error;

    // Ends every request in flight; none of them raises an event afterwards,
    // and no handler is called again.
    void abortAll();

    // The conversation history, oldest first.
    const QJsonArray& messages() const { return pMessages; }
    // How many answers have been handled; an owner tells one answer's events apart by it.
    qint64 answersHandled() const { return m_answers; }
    // The chat request's URL, or the bare path when the host setting is unusable.
    QString chatUrl() const;

    // True from a chat request's start until its answer, or its failure, is reported.
    bool chatInFlight() const { return !m_chat.isNull(); }

    // The time from sending a request to the last byte of its answer; tests shorten it.
    int exchangeTimeoutMs = 60000;

    // What the user is told about a request that brought no answer.
    static QString noAnswerCause(QNetworkReply::NetworkError code, const QString& detail);
    static QString oversizeCause();
    static QString headersOversizeCause();
    static QString timeLimitCause(int timeoutMs);
    static QString unusableHostCause();
    static QString unusableKeyCause();

private:
    void Constructor();
    void CheckContextWindowUsage(qint64 tokens);
    QByteArray ConstructRequestBody() const;

    void send(const QByteArray& method, const char* path, const QByteArray& body);
    void replyFinished(QNetworkReply* reply);
    void raiseError(const QString& url, const QString& cause);

    QJsonArray pMessages;
    ChatNetworkAccess* m_network = nullptr;
    QPointer<QNetworkReply> m_chat; // the chat request running, if any
    QString m_hostSetting;
    std::optional<QUrl> m_service;
    qint64 m_answers = 0;
};
