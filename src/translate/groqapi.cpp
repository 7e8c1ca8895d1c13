/*
 * Holds a conversation with a chat service over HTTPS. A message joins the history, the history
 * becomes a JSON body, and send() checks host and key before handing the request to the network
 * object. The reply comes back later through replyFinished(), which parts connection failures from
 * answers with an HTTP status; the latter go to Event_ContentReceived(), where a good chat reply
 * joins the history. Outcomes reach the owner through the three callbacks, and abortAll() cuts off
 * both those and the running replies. The history and the pointer to the running chat reply are
 * the state these steps share.
 */
#include "translate/groqapi.h"

#include "platform/cnumber.h"
#include "translate/chathttps.h"
#include "translate/chatlog.h"
#include "translate/chatprotocol.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>

using namespace ChatProtocol;

namespace {
// Name of a dynamic property on the reply: abortAll() sets it, and replyFinished() drops a reply
// that carries it without a report.
const char* const kAbortedByUs = "zelvinAborted";
// Also a property of the reply: the sslErrors handler keeps the error texts here until
// replyFinished() words the cause.
const char* const kSslErrors = "zelvinSslErrors";
} // namespace

GroqAPI::GroqAPI(QObject* parent)
    : QObject(parent)
    , m_network(new ChatNetworkAccess(this))
{
    m_network->limits.bodyBytes = kMaxReplyBytes;
    m_network->limits.headerBytes = kMaxHeaderBytes;
    // Read once: a setting changed later reaches the next window's client.
    m_hostSetting = qEnvironmentVariable("ZELVIN_CHAT_HOST");
    // An unusable setting does not fail here: m_service stays empty, and send() reports it when a
    // request is made.
    m_service = serviceUrl(m_hostSetting);
    APIKey = qEnvironmentVariable("ZELVIN_CHAT_API_KEY");
    Constructor();
}

GroqAPI::~GroqAPI()
{
    // Done while the members still exist: the QObject base deletes the network object, a child,
    // only after they are gone.
    abortAll();
}

void GroqAPI::Constructor()
{
    pMessages = QJsonArray();
}

// With Memory off and SystemMessage set, a "user" message "Hi" leaves exactly two entries, the
// system message and "Hi". With Memory on, "Hi" is added behind what was there.
void GroqAPI::AddMessage(const QString& role, const QString& content)
{
    // Both tests come before any change: a refused message never empties the history.
    if (role != QLatin1String("user") && role != QLatin1String("assistant") && role != QLatin1String("system")) {
        qCInfo(lcChat).noquote() << "Invalid role provided: " + role;
        return;
    }
    if (content.trimmed().isEmpty()) {
        qCInfo(lcChat).noquote() << "Content cannot be empty.";
        return;
    }
    // Without Memory this drops earlier replies as well as earlier questions.
    if (!Memory)
        pMessages = QJsonArray();
    // The system message goes to index 0, ahead of the conversation. An existing system entry
    // there is kept, even when SystemMessage has changed since it was inserted.
    if (!SystemMessage.trimmed().isEmpty()) {
        const bool headed = !pMessages.isEmpty() && pMessages.at(0).toObject().value(QLatin1String("role")).toString() ==
                                                         QLatin1String("system");
        if (!headed)
            pMessages.insert(0, QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                            {QStringLiteral("content"), SystemMessage}});
    }
    pMessages.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}});
}

// Settings are read at this moment, so one changed after AddMessage() still counts for the
// request.
QByteArray GroqAPI::ConstructRequestBody() const
{
    RequestSettings settings;
    settings.model = Model;
    settings.temperature = Temperature;
    settings.maxTokens = MaxTokens;
    settings.topP = TopP;
    settings.stop = Stop;
    return requestBody(pMessages, settings);
}

void GroqAPI::GetAvailableModels()
{
    send("GET", kModelsPath, QByteArray());
}

void GroqAPI::SendChatCompletionRequest()
{
    // This test guards chat requests only: GetAvailableModels() has none, so a model list can be
    // fetched while a chat runs.
    if (chatInFlight()) {
        qCWarning(lcChat).noquote() << "Nothing sent: a chat request is still running";
        return;
    }
    // Built first: a body that cannot be written sends nothing.
    const QByteArray body = ConstructRequestBody();
    send("POST", kChatPath, body);
}

QString GroqAPI::chatUrl() const
{
    // The same text that send() reports for a chat request it refuses for its host, so an owner
    // can match an Error event's url against this one.
    if (!m_service)
        return QString::fromLatin1(kChatPath);
    return endpoint(*m_service, kChatPath).toString();
}

// A refused request raises Error before this method returns, so the handler runs inside the
// caller's own call. An accepted one returns at once, and its outcome comes later from the event
// loop.
void GroqAPI::send(const QByteArray& method, const char* path, const QByteArray& body)
{
    if (!m_service) {
        // The setting itself is not logged: a "user:password@" in it would be.
        qCWarning(lcChat).noquote() << "Nothing sent: ZELVIN_CHAT_HOST is not a host name with an optional port";
        raiseError(QString::fromLatin1(path), unusableHostCause());
        return;
    }
    const QUrl url = endpoint(*m_service, path);
    if (!keyIsSendable(APIKey)) {
        qCWarning(lcChat).noquote() << "Nothing sent to" << url.toString()
                                    << ": ZELVIN_CHAT_API_KEY holds characters that cannot be sent";
        raiseError(url.toString(), unusableKeyCause());
        return;
    }

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    // The key has passed keyIsSendable(), so it is plain ASCII and the Latin-1 conversion loses no
    // character.
    request.setRawHeader("Authorization", "Bearer " + APIKey.toLatin1());
    // A redirect would carry the key elsewhere: it is an answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Bounds the whole exchange, not a pause: a server that drips bytes ends too.
    request.setTransferTimeout(exchangeTimeoutMs);

    // Whatever is not "GET" is posted; body counts only there.
    QNetworkReply* reply = method == "GET" ? m_network->get(request) : m_network->post(request, body);
    connect(reply, &QNetworkReply::sslErrors, this, [reply](const QList<QSslError>& errors) {
        // Never ignored: the handshake fails and the reply ends without an answer.
        QStringList texts;
        for (const QSslError& e : errors)
            texts << e.errorString();
        reply->setProperty(kSslErrors, texts.join(QStringLiteral("; ")));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    // Set for chat requests alone, which makes chatInFlight() true. As a QPointer it also turns
    // null if the reply is destroyed.
    if (method == "POST")
        m_chat = reply;
    qCDebug(lcChat).noquote() << method << url.toString() << "sent";
}

void GroqAPI::replyFinished(QNetworkReply* reply)
{
    // Deferred because this runs inside the reply's own signal; the reply stays readable for the
    // rest of this method.
    reply->deleteLater();
    if (reply == m_chat)
        m_chat = nullptr; // ended before its events: their handlers may send again
    if (reply->property(kAbortedByUs).toBool())
        return;
    const QString url = reply->request().url().toString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError code = reply->error();
    // Errors below 100 are the connection's own (refused, closed, time-out,
    // handshake): the body, if any, is not a whole answer.
    const bool connectionFailed = code > QNetworkReply::NoError && code < QNetworkReply::ProxyConnectionRefusedError;
    // A 404 has a valid status and an error code above the connection range, so it counts as an
    // answer. A connection lost halfway through a 200 has a status too, but counts as a failure.
    if (!status.isValid() || connectionFailed) {
        QString cause;
        // The bounds come before the error code, so a limit that was reached is named as such and
        // not as a general network error. A reply of another type gives null here and falls
        // through to the code.
        const auto* bounded = qobject_cast<ChatHttpsReply*>(reply);
        const ChatHttpsReply::Bound bound = bounded ? bounded->boundReached() : ChatHttpsReply::Bound::None;
        if (bound == ChatHttpsReply::Bound::Body)
            cause = oversizeCause();
        else if (bound == ChatHttpsReply::Bound::Headers)
            cause = headersOversizeCause();
        else if (bound == ChatHttpsReply::Bound::Time)
            cause = timeLimitCause(exchangeTimeoutMs);
        else if (code == QNetworkReply::SslHandshakeFailedError && reply->property(kSslErrors).isValid())
            cause = noAnswerCause(code, reply->property(kSslErrors).toString());
        else
            cause = noAnswerCause(code, reply->errorString());
        qCWarning(lcChat).noquote() << "No answer from" << url << ":" << cause;
        raiseError(url, cause);
        return;
    }
    // A reply that ended before the progress check saw its size is cut off here.
    const QByteArray body = reply->read(kMaxReplyBytes + 1);
    if (body.size() > kMaxReplyBytes) {
        qCWarning(lcChat).noquote() << "No answer from" << url << ":" << oversizeCause();
        raiseError(url, oversizeCause());
        return;
    }
    const QString content = QString::fromUtf8(body);
    // The callbacks end here: nothing of theirs crosses into the event loop.
    try {
        Event_ContentReceived(url, status.toLongLong(), content);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << "Handling the answer from" << url << "failed:" << e.what();
    }
}

void GroqAPI::raiseError(const QString& url, const QString& cause)
{
    if (Error)
        Error(this, url, cause);
}

void GroqAPI::Event_ContentReceived(const QString& url, qint64 status, const QString& content)
{
    // Counted before any handler runs, so the events of one answer see the same new number.
    ++m_answers;
    // The body is handed over as it came, unparsed: an error answer need not be JSON.
    if (status != 200) {
        if (ErrorReceived)
            ErrorReceived(this, url, status, content);
        return;
    }
    try {
        const QJsonValue answer = parse(content.toUtf8());
        const QString kind = string(member(answer, QStringLiteral("object")), QStringLiteral("object"));
        if (kind == QLatin1String("chat.completion")) {
            const QJsonArray choices = array(member(answer, QStringLiteral("choices")), QStringLiteral("choices"));
            if (choices.isEmpty())
                throw JsonError(QStringLiteral("\"choices\" is empty"));
            const QJsonObject reply =
                object(member(choices.at(0), QStringLiteral("message")), QStringLiteral("message"));
            // Checked before it joins the history, which goes out with every
            // later request: a role and a text. A reply with no text is no
            // translation, and would go out again as an empty message.
            string(member(reply, QStringLiteral("role")), QStringLiteral("role"));
            if (replyIsEmpty(reply))
                throw JsonError(QStringLiteral("The reply has no text"));
            // replyIsEmpty() lets a "content" of another type through, such as a number; this read
            // refuses it.
            string(member(reply, QStringLiteral("content")), QStringLiteral("content"));
            // The reply object is stored whole, with whatever members it has beyond role and
            // content.
            pMessages.append(reply);
            // The handler gets a reference to the live history, so an AddMessage() call made
            // inside it changes the array it is reading.
            if (ResponseReceived)
                ResponseReceived(this, QStringLiteral("chat.completion"), pMessages);
            // Read after the reply has been delivered: a completion without a usable "usage"
            // raises ResponseReceived first and then ErrorReceived, and its reply stays in the
            // history.
            const QJsonValue usage = member(answer, QStringLiteral("usage"));
            CheckContextWindowUsage(integer(member(usage, QStringLiteral("total_tokens")), QStringLiteral("total_tokens")));
        } else if (kind == QLatin1String("list")) {
            const QJsonArray data = array(member(answer, QStringLiteral("data")), QStringLiteral("data"));
            if (ResponseReceived)
                ResponseReceived(this, QStringLiteral("available.models"), data);
        } else {
            // Not what was asked for: the owner hears of it like any unreadable answer.
            throw JsonError(QStringLiteral("\"object\" is neither \"chat.completion\" nor \"list\": ") + kind);
        }
    } catch (const JsonError& e) {
        qCInfo(lcChat).noquote() << "JSON Parsing Error: " + e.message();
        if (ErrorReceived)
            ErrorReceived(this, url, 200, content);
    }
}

// Only logs; nothing is trimmed or refused when the share is high. 1024 tokens of the default 8192
// give "12.5%".
void GroqAPI::CheckContextWindowUsage(qint64 tokens)
{
    qCInfo(lcChat).noquote() << "GroqAPI.CheckContextWindowUsage: Percentage Used: " +
                                    usageText(usagePercent(tokens, max_context_tokens)) + "%";
}

void GroqAPI::abortAll()
{
    // The handlers go first, so nothing below can call the owner. They stay empty afterwards: an
    // owner that keeps using the client must set them again.
    ErrorReceived = nullptr;
    ResponseReceived = nullptr;
    Error = nullptr;
    m_chat = nullptr;
    // Found as children of the network object, which covers model requests too; m_chat knows only
    // the chat.
    const auto replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        reply->setProperty(kAbortedByUs, true);
        // Must come before abort(), which can emit finished() at once and would run
        // replyFinished() in the middle of this loop.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

QString GroqAPI::noAnswerCause(QNetworkReply::NetworkError code, const QString& detail)
{
    switch (code) {
    // Qt ends a reply that exceeds its transfer timeout as cancelled, so both codes mean lateness
    // here. Cancellations made by abortAll() do not get this far.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The chat service did not answer in time.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The chat service's certificate was refused: ") + detail;
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The chat service's host name could not be found: ") + detail;
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The chat service refused the connection: ") + detail;
    default:
        return QStringLiteral("The chat service gave no answer: ") + detail;
    }
}

// The size in the text is written by hand and has to change together with kMaxReplyBytes.
QString GroqAPI::oversizeCause()
{
    return QStringLiteral("The chat service's reply was larger than 8 MiB and was cut off.");
}

// Tied in the same way to kMaxHeaderBytes.
QString GroqAPI::headersOversizeCause()
{
    return QStringLiteral("The chat service's reply headers were larger than 64 KiB and were cut off.");
}

QString GroqAPI::timeLimitCause(int timeoutMs)
{
    // Divided as a double to keep fractions: 1500 gives 1.5. 1000 gives exactly 1, so the
    // comparison that picks the singular is exact.
    const double seconds = timeoutMs / 1000.0;
    return QStringLiteral("The chat service did not answer within ") + cnum::text(seconds) +
           (seconds == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds."));
}

QString GroqAPI::unusableHostCause()
{
    return QStringLiteral("Nothing was sent: ZELVIN_CHAT_HOST must be a host name with an optional port "
                          "(such as api.groq.com).");
}

QString GroqAPI::unusableKeyCause()
{
    return QStringLiteral("Nothing was sent: ZELVIN_CHAT_API_KEY holds characters that cannot be sent.");
}
