/*
 * Turns messages and settings into the URL and JSON body of a chat request, and picks typed values
 * out of the reply. Reading works as a chain: parse() gives a value, member() steps into it, and
 * object(), array(), string() and integer() check its type; whatever does not fit throws
 * JsonError. isEmptyChatReply() and errorMessage() use the same chain but catch that error, so for
 * them a reply of another shape is an ordinary answer.
 */
#include "translate/chatprotocol.h"

#include "platform/cnumber.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ChatProtocol {

// Writes 15 decimals and trims them: 0.7 becomes "0.700000000000000" and then "0.7", while 1 ends
// as "1.0". JSON has no form for NaN or infinity, so these throw.
QString jsonDouble(double value)
{
    if (!std::isfinite(value))
        throw JsonError(QStringLiteral("A number that is not finite cannot be written as JSON"));
    QString text = QString::number(value, 'f', 15);
    // Trailing zeros go, one digit after the point stays.
    qsizetype end = text.size();
    // The point stands before the 15 decimals, so the loop stops there at the latest and end - 2
    // stays inside the text.
    while (end > 0 && text.at(end - 1) == u'0' && text.at(end - 2) != u'.')
        --end;
    text.truncate(end);
    return text;
}

QString jsonText(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    // QJsonDocument writes only arrays and objects: write [value] and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts the brackets off again: [true] gives true. Quotes and escapes of a string are kept, so
    // the result can go straight into the body.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QByteArray requestBody(const QJsonArray& messages, const RequestSettings& settings)
{
    // Written by hand for the member order and for doubles as "1.0", which
    // QJsonDocument would write as 1.
    QString body;
    body += QStringLiteral("{\"messages\":");
    body += QString::fromUtf8(QJsonDocument(messages).toJson(QJsonDocument::Compact));
    body += QStringLiteral(",\"model\":") + jsonText(settings.model);
    body += QStringLiteral(",\"temperature\":") + jsonDouble(settings.temperature);
    body += QStringLiteral(",\"max_tokens\":") + QString::number(settings.maxTokens);
    body += QStringLiteral(",\"top_p\":") + jsonDouble(settings.topP);
    body += QStringLiteral(",\"stop\":") + jsonText(settings.stop);
    body += QLatin1Char('}');
    return body.toUtf8();
}

// Accepts a bare host with an optional port: "localhost:8080" gives host localhost and port 8080.
// A scheme, a path or a user name does not fit the pattern and gives nothing; an empty setting
// stands for the default host.
std::optional<QUrl> serviceUrl(const QString& hostSetting)
{
    const QString setting = hostSetting.isEmpty() ? QString::fromLatin1(kDefaultHost) : hostSetting;
    static const QRegularExpression form(QStringLiteral(
        "^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(setting);
    if (!match.hasMatch())
        return std::nullopt;
    QString host = match.captured(1);
    if (host.startsWith(u'['))
        host = host.mid(1, host.size() - 2);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    if (!match.captured(2).isEmpty()) {
        // Five digits also allow numbers such as 70000, which are refused here, as is port 0.
        const int port = match.captured(2).toInt();
        if (port < 1 || port > 65535)
            return std::nullopt;
        url.setPort(port);
    }
    // The pattern is looser than the rules for hosts: "[::::]" passes it, but QUrl refuses that
    // address in strict mode.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QUrl endpoint(const QUrl& service, const char* path)
{
    QUrl url = service;
    url.setPath(QString::fromLatin1(path));
    return url;
}

// Accepts printable ASCII, space to tilde, so line breaks and other control characters are
// refused. An empty key passes, as there is nothing to test.
bool keyIsSendable(const QString& key)
{
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// 1024 of 4096 gives 25. A capacity of 0 does not trap, as the division is in floating point: 0
// tokens give NaN, which usageText spells out, and more give infinity.
double usagePercent(qint64 tokens, qint64 capacity)
{
    // Divide first: (tokens x 100) / capacity can differ in the last bit.
    return static_cast<double>(tokens) / static_cast<double>(capacity) * 100.0;
}

QString usageText(double percent)
{
    if (std::isnan(percent))
        return QStringLiteral("NaN");
    return cnum::text(percent);
}

QJsonValue parse(const QByteArray& content)
{
    QJsonParseError error;
    // Wrapped in an array so that a bare value is JSON too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + content + "]", &error);
    // The size test catches what the wrapping lets through: empty content becomes [] with no
    // value, and "1,2" becomes an array of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw JsonError(QStringLiteral("The reply is not JSON: ") +
                        (error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("no single value")));
    return doc.array().at(0);
}

QJsonValue member(const QJsonValue& value, const QString& name)
{
    if (!value.isObject())
        throw JsonError(QStringLiteral("\"%1\" read from a value that is not an object").arg(name));
    const QJsonObject object = value.toObject();
    const auto found = object.constFind(name);
    // Only a missing member throws; one that is present with the value null is returned as null.
    if (found == object.constEnd())
        throw JsonError(QStringLiteral("No member \"%1\"").arg(name));
    return found.value();
}

QJsonObject object(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw JsonError(QStringLiteral("\"%1\" is not an object").arg(what));
    return value.toObject();
}

QJsonArray array(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        throw JsonError(QStringLiteral("\"%1\" is not an array").arg(what));
    return value.toArray();
}

QString string(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        throw JsonError(QStringLiteral("\"%1\" is not a string").arg(what));
    return value.toString();
}

// toInteger() returns its default for anything that is not a whole number, so it is asked twice
// with different defaults. 42 comes back as 42 both times; 1.5 or a string gives both defaults and
// throws. The smallest qint64 equals the first default, but the second call returns it too, so it
// is still accepted.
qint64 integer(const QJsonValue& value, const QString& what)
{
    constexpr qint64 a = std::numeric_limits<qint64>::min();
    constexpr qint64 b = std::numeric_limits<qint64>::max();
    const qint64 first = value.toInteger(a);
    const qint64 second = value.toInteger(b);
    // Both defaults came back: the value is no integer.
    if (first == a && second == b)
        throw JsonError(QStringLiteral("\"%1\" is not an integer").arg(what));
    return first == a ? second : first;
}

// True when content is absent, null or only white space. Content of another type, such as an
// array, counts as not empty.
bool replyIsEmpty(const QJsonObject& message)
{
    const QJsonValue text = message.value(QLatin1String("content"));
    return text.isUndefined() || text.isNull() || (text.isString() && text.toString().trimmed().isEmpty());
}

bool isEmptyChatReply(const QByteArray& content)
{
    try {
        const QJsonValue answer = parse(content);
        if (string(member(answer, QStringLiteral("object")), QStringLiteral("object")) !=
            QLatin1String("chat.completion"))
            return false;
        const QJsonArray choices = array(member(answer, QStringLiteral("choices")), QStringLiteral("choices"));
        // Only the first choice is looked at. A reply with no choices gives false, and the test
        // before && keeps at(0) from reading an empty array.
        return !choices.isEmpty() &&
               replyIsEmpty(object(member(choices.at(0), QStringLiteral("message")), QStringLiteral("message")));
    } catch (const JsonError&) {
        return false;
    }
}

// Reads error.message from the reply. Content that is not JSON, a missing member or a message that
// is not a string all give nothing, so the caller has to have a text of its own.
std::optional<QString> errorMessage(const QByteArray& content)
{
    try {
        const QJsonValue message = member(member(parse(content), QStringLiteral("error")), QStringLiteral("message"));
        if (message.isString())
            return message.toString();
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

} // namespace ChatProtocol
