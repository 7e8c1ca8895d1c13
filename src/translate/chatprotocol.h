#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

// The chat service's wire format, free of widgets and of the network: the
// request body, the endpoint, and checked reads of the JSON answers.
namespace ChatProtocol {

// A JSON answer that is not what it must be: text that is not JSON, a member
// read from something that is not an object, a missing member, a wrong type.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr const char* kModelsPath = "/openai/v1/models";
inline constexpr const char* kChatPath = "/openai/v1/chat/completions";
inline constexpr const char* kDefaultHost = "api.groq.com";
// Replies past this size are cut off: no answer of the service comes near it.
inline constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
// A reply's status line and headers together: the service sends a few hundred bytes.
inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// A double as the body writes it: plain decimals, at least one digit on each
// side of the point, at most fifteen after it, rounded. 1 gives "1.0", 0.7
// gives "0.7", -2.5 gives "-2.5", 1.0/3 gives "0.333333333333333". Throws
// JsonError for infinities and NaN, which JSON cannot hold.
QString jsonDouble(double value);

// A value as compact JSON text; an undefined value is written null.
QString jsonText(const QJsonValue& value);

struct RequestSettings {
    QString model;
    double temperature = 1.0;
    qint64 maxTokens = 1024;
    double topP = 1.0;
    QJsonValue stop; // undefined: written null
};

// The chat request body: "messages", "model", "temperature", "max_tokens",
// "top_p" and "stop" in this order, compact, with the history nested as JSON.
QByteArray requestBody(const QJsonArray& messages, const RequestSettings& settings);

// The service's base address from ZELVIN_CHAT_HOST's value: a host name or
// an IP address with an optional port, nothing else ("api.groq.com",
// "127.0.0.1:8443"). An empty value gives the default host. Nothing for a
// scheme, a path, a user name, blanks or a port outside 1..65535.
std::optional<QUrl> serviceUrl(const QString& hostSetting);
// The URL of one of the two paths on that service.
QUrl endpoint(const QUrl& service, const char* path);

// A key can be sent as a header when it holds printable ASCII only; a line
// break in it would start another header.
bool keyIsSendable(const QString& key);

// The token share logged for each chat answer: (tokens / capacity) x 100.0,
// in the shortest text that reads back as the same double ("12.5", "100",
// "33.33333333333333"); a share that is not a number is "NaN".
double usagePercent(qint64 tokens, qint64 capacity);
QString usageText(double percent);

// Checked reads: each throws JsonError when the value is not of the kind asked for.
QJsonValue parse(const QByteArray& content);
QJsonValue member(const QJsonValue& value, const QString& name);
QJsonObject object(const QJsonValue& value, const QString& what);
QJsonArray array(const QJsonValue& value, const QString& what);
QString string(const QJsonValue& value, const QString& what);
qint64 integer(const QJsonValue& value, const QString& what);

// A reply message whose "content" is missing, null, or a string of white space only.
bool replyIsEmpty(const QJsonObject& message);
// A chat completion whose first reply is empty as above; false for anything else.
bool isEmptyChatReply(const QByteArray& content);

// The "message" of an error answer's "error" object, or nothing when the body
// holds no such text (not JSON, no "error" object, no string "message").
std::optional<QString> errorMessage(const QByteArray& content);

} // namespace ChatProtocol
