/*
 * Tests the chat client in two ways: by handing answer bodies straight to Event_ContentReceived,
 * and by letting it talk to a local ChatServer over TLS. The host and key come from environment
 * variables, which init() resets before each test and setService() fills before the client is
 * built. A Recorder turns the client's callbacks into short strings in the order they came, and
 * LogCapture holds what was logged. Tests on the wire wait with waitFor() until the expected event
 * or request is there, and only then compare.
 */
#include "chatserver.h"
#include "logcapture.h"

#include "translate/chatprotocol.h"
#include "translate/groqapi.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

namespace {

const QByteArray kDummyKey = "gsk_ZelvinDummyKey7Q9x3Lm2Vb8Nc4Rt6Yp1Wd5Kf0Hj3Gs8Az2Ue";
// Handed to Event_ContentReceived as the address an answer came from. Tests that use it send
// nothing there.
const QString kUrl = QStringLiteral("https://127.0.0.1/openai/v1/chat/completions");

// What a client raised, as short lines, in order.
struct Recorder {
    // "response KIND" and "error STATUS" stand for an answer that came with an HTTP status, "no
    // answer" for a request that ended without a usable one. The body of an error and the cause of
    // a missing answer go to lists of their own, so events can be compared without their texts.
    QStringList events;
    QList<QJsonArray> data;
    QStringList errorContents;
    QStringList causes;

    // The handlers hold a pointer to this recorder, so it must stay in place while the client can
    // still raise something. They are plain assignments: a test that sets ResponseReceived
    // afterwards replaces the recording one and keeps the other two.
    void attach(GroqAPI& client)
    {
        client.ResponseReceived = [this](GroqAPI*, const QString& kind, const QJsonArray& array) {
            events << "response " + kind;
            data << array;
        };
        client.ErrorReceived = [this](GroqAPI*, const QString&, qint64 status, const QString& content) {
            events << "error " + QString::number(status);
            errorContents << content;
        };
        client.Error = [this](GroqAPI*, const QString&, const QString& cause) {
            events << QStringLiteral("no answer");
            causes << cause;
        };
    }
};

QStringList history(const GroqAPI& client)
{
    // Writes messages in the "role=content" form that the steps of historyRules use. A content
    // that is not a string shows as empty, so tests that care about such members compare the whole
    // object instead.
    QStringList lines;
    for (const QJsonValue& m : client.messages())
        lines << m.toObject().value("role").toString() + "=" + m.toObject().value("content").toString();
    return lines;
}

// The message and usage are any JSON value, not just objects, so that a row can put an array or a
// wrong type where the client expects an object.
QByteArray completion(const QJsonValue& message, const QJsonValue& usage = QJsonObject{{"total_tokens", 10}})
{
    return QJsonDocument(QJsonObject{{"object", "chat.completion"},
                                     {"choices", QJsonArray{QJsonObject{{"message", message}}}},
                                     {"usage", usage}})
        .toJson(QJsonDocument::Compact);
}

ChatServer::Reply rawSilent()
{
    ChatServer::Reply reply;
    reply.mode = ChatServer::Reply::Silent;
    return reply;
}

QJsonObject reply(const QString& text)
{
    return QJsonObject{{"role", "assistant"}, {"content", text}};
}

// Points new clients at host (empty: the variable unset) with key.
void setService(const QString& host, const QByteArray& key = QByteArray())
{
    // Only a null string takes the unset branch, and that is what init() passes; the client then
    // falls back to its built-in host, as defaults() checks.
    if (host.isNull())
        qunsetenv("ZELVIN_CHAT_HOST");
    else
        qputenv("ZELVIN_CHAT_HOST", host.toUtf8());
    // Written even when empty, so that a key from the surrounding environment or from an earlier
    // test takes no part.
    qputenv("ZELVIN_CHAT_API_KEY", key);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row and reads its values with QFETCH.
class ChatClientTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The trust holds for the whole process, so each later client
    // accepts the default server certificate; without it the tests on the wire would end as
    // untrustedCertificateRefused does.
    void initTestCase() { ChatServer::trustTestCertificate(); }
    // Runs before each test and each data row, so no setting carries over from one to the next.
    void init() { setService(QString()); }

    void defaults()
    {
        // Built with the host unset and the key empty, so this shows what a client has before its
        // owner sets anything. No request is made.
        GroqAPI client;
        QCOMPARE(client.Model, QStringLiteral("llama-3.3-70b-specdec"));
        QCOMPARE(client.MaxTokens, 1024);
        QCOMPARE(client.max_context_tokens, 8192);
        QVERIFY(!client.Memory);
        QVERIFY(client.SystemMessage.isEmpty());
        QVERIFY(client.APIKey.isEmpty());
        QCOMPARE(client.Temperature, 1.0);
        QCOMPARE(client.TopP, 1.0);
        QVERIFY(client.Stop.isUndefined());
        QVERIFY(client.messages().isEmpty());
        QCOMPARE(client.chatUrl(), QStringLiteral("https://api.groq.com/openai/v1/chat/completions"));
    }

    // Steps: "mem=1", "sys=T", "role=content" adds a message, "reply=A" an answer.
    void historyRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("logLines");
        QTest::newRow("bad role keeps history") << QStringList{"user=U1", "bogus=X"} << QStringList{"user=U1"}
                                                << QStringList{"Invalid role provided: bogus"};
        // The "=" is at index 0, so the role is the empty text left of it and the content is X.
        QTest::newRow("empty role") << QStringList{"=X"} << QStringList{} << QStringList{"Invalid role provided: "};
        // Both role and content are bad here, and the single expected line shows that the role is
        // tested first and ends the check.
        QTest::newRow("role tested first") << QStringList{"bogus=  "} << QStringList{}
                                           << QStringList{"Invalid role provided: bogus"};
        QTest::newRow("blank content") << QStringList{"user=U1", "user= \t "} << QStringList{"user=U1"}
                                       << QStringList{"Content cannot be empty."};
        QTest::newRow("blanks kept") << QStringList{"user= U1 "} << QStringList{"user= U1 "} << QStringList{};
        // Without memory the old exchange goes when the next message is added, not when the reply
        // arrives: U1 and A1 are both there until U2 replaces them.
        QTest::newRow("no memory starts over") << QStringList{"user=U1", "reply=A1", "user=U2"}
                                               << QStringList{"user=U2"} << QStringList{};
        QTest::newRow("no memory with system") << QStringList{"sys=T", "user=U1", "reply=A1", "user=U2"}
                                               << QStringList{"system=T", "user=U2"} << QStringList{};
        QTest::newRow("memory with system")
            << QStringList{"mem=1", "sys=T", "user=U1", "reply=A1", "user=U2"}
            << QStringList{"system=T", "user=U1", "assistant=A1", "user=U2"} << QStringList{};
        QTest::newRow("blank system") << QStringList{"sys=  ", "user=U1"} << QStringList{"user=U1"} << QStringList{};
        QTest::newRow("system kept with blanks") << QStringList{"sys= T ", "user=U1"}
                                                 << QStringList{"system= T ", "user=U1"} << QStringList{};
        // A system text set in the middle of a conversation goes to the front at the next
        // AddMessage, before U1 and A1. Adding U3 does not put it there a second time.
        QTest::newRow("system set later")
            << QStringList{"mem=1", "user=U1", "reply=A1", "sys=T", "user=U2", "user=U3"}
            << QStringList{"system=T", "user=U1", "assistant=A1", "user=U2", "user=U3"} << QStringList{};
        // The added message has the system role itself, yet the configured text still goes in
        // front of it, because the history was empty when it was added.
        QTest::newRow("system message added") << QStringList{"sys=T", "system=X"}
                                              << QStringList{"system=T", "system=X"} << QStringList{};
        // A history that already starts with a system message keeps it: T is neither put in front
        // of X nor swapped for it.
        QTest::newRow("system heads") << QStringList{"mem=1", "system=X", "sys=T", "user=U1"}
                                      << QStringList{"system=X", "user=U1"} << QStringList{};
    }
    void historyRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, logLines);
        LogCapture log;
        GroqAPI client;
        for (const QString& step : steps) {
            // Splits at the first "=", so a later one would stay in the value. Blanks are kept on
            // both sides, which the rows about blank content depend on.
            const qsizetype eq = step.indexOf('=');
            const QString key = step.left(eq);
            const QString value = step.mid(eq + 1);
            // The words mem, sys and reply are steps of this test, so they cannot serve as roles;
            // anything else goes to AddMessage, bad roles included.
            if (key == "mem")
                client.Memory = value == "1";
            else if (key == "sys")
                client.SystemMessage = value;
            else if (key == "reply")
                client.Event_ContentReceived(kUrl, 200, QString::fromUtf8(completion(reply(value))));
            else
                client.AddMessage(key, value);
        }
        QCOMPARE(history(client), expected);
        // A reply step also writes a usage line to the same category, so only the two kinds of
        // refusal are picked out before comparing.
        QStringList refused;
        for (const QString& line : log.lines("zelvin.chat")) {
            if (line.startsWith("Invalid role") || line.startsWith("Content cannot"))
                refused << line;
        }
        QCOMPARE(refused, logLines);
    }

    // historyAdded counts the messages the answer adds to the one already there. parseLine tells
    // whether a "JSON Parsing Error" line is expected, which is so for the status 200 answers that
    // cannot be used in full, and not for other statuses.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("historyAdded");
        QTest::addColumn<bool>("parseLine");
        const QByteArray good = completion(reply("Hi"));
        // The body is a good completion, so the unchanged history shows that a status other than
        // 200 settles the matter before the body is read. The 201 row does the same for another
        // success status.
        QTest::newRow("401 not read") << 401 << good << QStringList{"error 401"} << 0 << false;
        QTest::newRow("201") << 201 << good << QStringList{"error 201"} << 0 << false;
        QTest::newRow("204") << 204 << QByteArray() << QStringList{"error 204"} << 0 << false;
        QTest::newRow("chat") << 200 << good << QStringList{"response chat.completion"} << 1 << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>hi</html>") << QStringList{"error 200"} << 0 << true;
        QTest::newRow("empty") << 200 << QByteArray() << QStringList{"error 200"} << 0 << true;
        // The compact text ends in :10}} since QJsonObject sorts its members and usage comes last.
        // Cutting five bytes takes the number and both closing braces, so the text is no longer
        // valid JSON.
        QTest::newRow("truncated") << 200 << good.left(good.size() - 5) << QStringList{"error 200"} << 0 << true;
        // Not what was asked for: reported, not dropped in silence.
        QTest::newRow("other object") << 200 << QByteArray(R"({"object":"thing"})") << QStringList{"error 200"} << 0
                                      << true;
        // The good completion sits inside the array, but the client wants an object at the top and
        // does not look into it.
        QTest::newRow("top-level array") << 200 << QByteArray("[" + good + "]") << QStringList{"error 200"} << 0
                                         << true;
        QTest::newRow("object a number") << 200 << QByteArray(R"({"object":5})") << QStringList{"error 200"} << 0
                                         << true;
        QTest::newRow("no choices") << 200 << QByteArray(R"({"object":"chat.completion","choices":[]})")
                                    << QStringList{"error 200"} << 0 << true;
        QTest::newRow("message an array") << 200 << completion(QJsonArray{"x"}) << QStringList{"error 200"} << 0
                                          << true;
        QTest::newRow("content a number") << 200 << completion(QJsonObject{{"role", "assistant"}, {"content", 5}})
                                          << QStringList{"error 200"} << 0 << true;
        // A reply with no text joins no history: it is reported instead.
        QTest::newRow("content null") << 200 << completion(QJsonObject{{"role", "assistant"}, {"content", QJsonValue()}})
                                      << QStringList{"error 200"} << 0 << true;
        QTest::newRow("content empty") << 200 << completion(reply("")) << QStringList{"error 200"} << 0 << true;
        QTest::newRow("content blank") << 200 << completion(reply(" \n\t")) << QStringList{"error 200"} << 0 << true;
        QTest::newRow("content missing") << 200 << completion(QJsonObject{{"role", "assistant"}})
                                         << QStringList{"error 200"} << 0 << true;
        // The reply is kept and raised before usage is read, so a bad usage gives two events:
        // first the response, then an error with status 200. The history still grows by one, here
        // and in the next row.
        QTest::newRow("usage an array") << 200 << completion(reply("Hi"), QJsonArray{1})
                                        << QStringList{"response chat.completion", "error 200"} << 1 << true;
        QTest::newRow("tokens a text") << 200 << completion(reply("Hi"), QJsonObject{{"total_tokens", "9"}})
                                       << QStringList{"response chat.completion", "error 200"} << 1 << true;
        // The test passes the chat address for this row too, so the client must tell a model list
        // by the object member of the body and not by the address.
        QTest::newRow("model list") << 200 << ChatServer::modelList({{"a", 1}, {"b", 2}})
                                    << QStringList{"response available.models"} << 0 << false;
        QTest::newRow("data an object") << 200 << QByteArray(R"({"object":"list","data":{}})")
                                        << QStringList{"error 200"} << 0 << true;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        QFETCH(int, historyAdded);
        QFETCH(bool, parseLine);
        LogCapture log;
        GroqAPI client;
        client.AddMessage("user", "U1");
        Recorder recorder;
        recorder.attach(client);
        // Called directly, without a server. The callbacks have run by the time it returns, so the
        // comparisons below need no wait.
        client.Event_ContentReceived(kUrl, status, QString::fromUtf8(body));
        QCOMPARE(recorder.events, events);
        // U1 was added first and must still be there at index 0, whatever the answer was.
        QCOMPARE(client.messages().size(), 1 + historyAdded);
        QCOMPARE(client.messages().at(0).toObject().value("content").toString(), QStringLiteral("U1"));
        // An error hands its owner the whole body unchanged, even when it could not be parsed.
        // Rows without an error skip this loop.
        for (const QString& content : recorder.errorContents)
            QCOMPARE(content, QString::fromUtf8(body));
        const QStringList lines = log.lines("zelvin.chat");
        QCOMPARE(lines.filter("JSON Parsing Error: ").size(), parseLine ? 1 : 0);
        // A usage line is due only when the response is the sole event. In the "usage an array"
        // row an error follows the response, so the lists differ and no usage line may appear.
        const bool usage = !lines.filter("Percentage Used").isEmpty();
        QCOMPARE(usage, events == QStringList{"response chat.completion"});
    }

    void firstChoiceOnlyAndExtraMembersKept()
    {
        GroqAPI client;
        // The extra member reasoning must survive, so the stored message is compared as a whole
        // object at the end and not just by role and content.
        const QJsonObject first{{"role", "assistant"}, {"content", "one"}, {"reasoning", "r"}};
        const QByteArray body = QJsonDocument(QJsonObject{
            {"object", "chat.completion"},
            {"choices", QJsonArray{QJsonObject{{"message", first}}, QJsonObject{{"message", reply("two")}}}},
            {"usage", QJsonObject{{"total_tokens", 1}}}}).toJson();
        // Two choices could lead to two callbacks or two stored messages; both counts must be 1.
        // No user message was added, so the history holds the reply alone.
        int calls = 0;
        client.ResponseReceived = [&](GroqAPI*, const QString&, const QJsonArray&) { ++calls; };
        client.Event_ContentReceived(kUrl, 200, QString::fromUtf8(body));
        QCOMPARE(calls, 1);
        QCOMPARE(client.messages().size(), 1);
        QCOMPARE(client.messages().at(0).toObject(), first);
    }

    // The owner sees the history itself with the reply last; the usage line
    // follows its handler.
    void ownerSeesHistoryBeforeUsageLine()
    {
        LogCapture log;
        GroqAPI client;
        client.AddMessage("user", "U1");
        bool sameObject = false;
        QString last;
        // Starts at -1 so that a handler that never ran fails the test; 0 would look like a
        // correct result.
        qsizetype usageLinesDuringHandler = -1;
        client.ResponseReceived = [&](GroqAPI* sender, const QString&, const QJsonArray& data) {
            // Comparing addresses shows that the handler gets the client's own array and not a
            // copy with the same content.
            sameObject = &data == &sender->messages();
            last = data.last().toObject().value("content").toString();
            usageLinesDuringHandler = log.lines("zelvin.chat").filter("Percentage Used").size();
        };
        client.Event_ContentReceived(kUrl, 200, QString::fromUtf8(completion(reply("A1"), QJsonObject{{"total_tokens", 1024}})));
        QVERIFY(sameObject);
        QCOMPARE(last, QStringLiteral("A1"));
        QCOMPARE(usageLinesDuringHandler, 0);
        // 1024 of the default 8192 tokens is 12.5 percent. The line is there now, though none was
        // while the handler ran.
        QCOMPARE(log.lines("zelvin.chat").filter("Percentage Used"),
                 QStringList{"GroqAPI.CheckContextWindowUsage: Percentage Used: 12.5%"});
    }

    void usageLines_data()
    {
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QString>("line");
        QTest::newRow("12.5") << qint64(1024) << qint64(8192) << "12.5%";
        QTest::newRow("25") << qint64(2048) << qint64(8192) << "25%";
        QTest::newRow("100") << qint64(8192) << qint64(8192) << "100%";
        // More tokens than the capacity is not capped at 100: 10000 / 8192 * 100 is exactly
        // 122.0703125, and all its digits are written.
        QTest::newRow("122") << qint64(10000) << qint64(8192) << "122.0703125%";
        // The last digit depends on the order of the steps. In doubles, 1000 / 3000 * 100 gives
        // 33.33333333333333, while 1000 * 100 / 3000 would give 33.333333333333336.
        QTest::newRow("third") << qint64(1000) << qint64(3000) << "33.33333333333333%";
        // Zero divided by zero in floating point is NaN, which is written as such; integer
        // division would be undefined here.
        QTest::newRow("NaN") << qint64(0) << qint64(0) << "NaN%";
    }
    void usageLines()
    {
        QFETCH(qint64, tokens);
        QFETCH(qint64, capacity);
        QFETCH(QString, line);
        LogCapture log;
        GroqAPI client; // no handler installed: the reply is kept and the line written
        client.max_context_tokens = capacity;
        client.Event_ContentReceived(kUrl, 200,
                                     QString::fromUtf8(completion(reply("A"), QJsonObject{{"total_tokens", tokens}})));
        QCOMPARE(client.messages().size(), 1);
        QCOMPARE(log.lines("zelvin.chat").filter("Percentage Used"),
                 QStringList{"GroqAPI.CheckContextWindowUsage: Percentage Used: " + line});
    }

    void ownerFaults()
    {
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        // Replaces the recording handler, so a response leaves no event of its own and the list
        // below holds just the error. A JsonError thrown by the owner is caught by the client and
        // reported like a bad body.
        client.ResponseReceived = [&](GroqAPI*, const QString&, const QJsonArray&) {
            throw ChatProtocol::JsonError("owner's fault");
        };
        client.Event_ContentReceived(kUrl, 200, QString::fromUtf8(completion(reply("A"))));
        QCOMPARE(recorder.events, QStringList{"error 200"});
        // The reply had joined the history before the handler threw, and it stays there.
        QCOMPARE(client.messages().size(), 1);

        client.ResponseReceived = [&](GroqAPI*, const QString&, const QJsonArray&) {
            throw std::runtime_error("other");
        };
        // Any other exception passes through to the caller. Its reply is kept as well: the first
        // one is still there, since no AddMessage has started the history over, so the count is 2.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 client.Event_ContentReceived(kUrl, 200, QString::fromUtf8(completion(reply("B")))));
        QCOMPARE(client.messages().size(), 2);
    }

    // ---- Over the wire, against the local TLS server ----

    void requestsOnTheWire()
    {
        ChatServer server;
        setService(server.host());
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.GetAvailableModels();
        QVERIFY(waitFor([&] { return recorder.events.size() == 1; }));
        QCOMPARE(recorder.events, QStringList{"response available.models"});
        const ChatServer::Request get = server.requests.at(0);
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.path, QByteArray("/openai/v1/models"));
        QCOMPARE(get.headers.value("content-type"), QByteArray("application/json"));
        // With an empty key the header is still sent, with the blank after Bearer and nothing
        // behind it.
        QCOMPARE(get.headers.value("authorization"), QByteArray("Bearer "));
        QVERIFY(get.body.isEmpty());

        client.AddMessage("user", "Hi");
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return recorder.events.size() == 2; }));
        QCOMPARE(recorder.events.at(1), QStringLiteral("response chat.completion"));
        const ChatServer::Request post = server.requests.at(1);
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.path, QByteArray("/openai/v1/chat/completions"));
        QCOMPARE(post.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(post.headers.value("authorization"), QByteArray("Bearer "));
        // Compared byte for byte, so the order of the members, the decimal in 1.0 and the null for
        // a Stop that was never set are all fixed. A plain QJsonObject would sort the outer
        // members by name.
        QCOMPARE(post.body, QByteArray(R"({"messages":[{"content":"Hi","role":"user"}],"model":"llama-3.3-70b-specdec",)"
                                       R"("temperature":1.0,"max_tokens":1024,"top_p":1.0,"stop":null})"));
        // Memory is off, and the reply is in the history all the same until the next AddMessage.
        QCOMPARE(history(client), (QStringList{"user=Hi", "assistant=Hello"}));
    }

    void textRoundTrips()
    {
        ChatServer server;
        setService(server.host(), "key");
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        // Holds what a JSON writer can get wrong: quotes, a backslash, line break and tab, a
        // control character, letters outside ASCII, a character that takes two UTF-16 units, and a
        // closing tag. The request is parsed before comparing, so the way they are escaped is left
        // open.
        const QString text = QStringLiteral("He said \"hi\" \\ back\n\ttab \u0001 é 日本語 😀 </script>");
        client.AddMessage("user", text);
        client.SendChatCompletionRequest();
        // Waits for the request alone; what the server answers does not matter here.
        QVERIFY(waitFor([&] { return !server.requests.isEmpty(); }));
        const QJsonObject body = QJsonDocument::fromJson(server.requests.at(0).body).object();
        QCOMPARE(body.value("messages").toArray().at(0).toObject().value("content").toString(), text);
        QCOMPARE(server.requests.at(0).headers.value("authorization"), QByteArray("Bearer key"));
    }

    // The reply goes back out with its extra members in the next request.
    void replyGoesOutAgain()
    {
        ChatServer server;
        const QJsonObject message{{"role", "assistant"}, {"content", "A"}, {"reasoning", "why"}};
        server.chatFallback = ChatServer::json(200, completion(message));
        setService(server.host());
        GroqAPI client;
        client.Memory = true;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return recorder.events.size() == 1; }));
        // No message is added in between, so the second request carries exactly U1 and the stored
        // reply, two messages in all.
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return server.requests.size() == 2; }));
        const QJsonArray sent = QJsonDocument::fromJson(server.requests.at(1).body).object().value("messages").toArray();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).toObject(), message);
    }

    void untrustedCertificateRefused()
    {
        ChatServer server(QStringLiteral("untrusted"));
        setService(server.host(), kDummyKey);
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "secret text");
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return !recorder.events.isEmpty(); }));
        QCOMPARE(recorder.events, QStringList{"no answer"});
        QVERIFY2(recorder.causes.at(0).startsWith("The chat service's certificate was refused: "),
                 qPrintable(recorder.causes.at(0)));
        // A handshake was started, so the client did reach the server and ended there because of
        // the certificate. That no request was recorded shows that neither the key nor the text
        // went out.
        QVERIFY(server.handshakes >= 1);
        QVERIFY(server.requests.isEmpty());
    }

    void redirectNotFollowed()
    {
        ChatServer server;
        // This server has the trusted certificate, so a client that followed the redirect would
        // get through to it and be noticed.
        ChatServer elsewhere;
        ChatServer::Reply moved;
        moved.status = 302;
        moved.headers << qMakePair(QByteArray("Location"),
                                   ("https://" + elsewhere.host() + "/openai/v1/chat/completions").toUtf8());
        server.chatFallback = moved;
        setService(server.host(), kDummyKey);
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return !recorder.events.isEmpty(); }));
        QCOMPARE(recorder.events, QStringList{"error 302"});
        // Gives a second connection time to show up; checking at once would pass before one could
        // arrive.
        QTest::qWait(200);
        QCOMPARE(elsewhere.handshakes, 0);
        QVERIFY(elsewhere.requests.isEmpty());
    }

    void requestsWithoutAnswer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cause");
        const QString late = QStringLiteral("The chat service did not answer within 0.4 seconds.");
        QTest::newRow("time-out") << int(ChatServer::Reply::Silent) << late;
        // A byte now and then does not hold the request past its time.
        QTest::newRow("drip") << int(ChatServer::Reply::Drip) << late;
        // The server runs on to 12 MiB by default, beyond the 8 MiB at which the client stops, so
        // it is the client that ends this exchange.
        QTest::newRow("endless body") << int(ChatServer::Reply::Endless)
                                      << "The chat service's reply was larger than 8 MiB and was cut off.";
        QTest::newRow("endless headers") << int(ChatServer::Reply::EndlessHeaders) << GroqAPI::headersOversizeCause();
        QTest::newRow("endless status line") << int(ChatServer::Reply::EndlessStatusLine)
                                             << GroqAPI::headersOversizeCause();
        // Ends at the colon because the detail after it comes from the network layer; the test
        // compares causes by their beginning for this reason.
        QTest::newRow("hang-up") << int(ChatServer::Reply::Hangup) << "The chat service gave no answer: ";
    }
    void requestsWithoutAnswer()
    {
        QFETCH(int, mode);
        QFETCH(QString, cause);
        ChatServer server;
        server.chatFallback.mode = ChatServer::Reply::Mode(mode);
        server.dripMs = 20; // the whole answer would take seconds
        setService(server.host());
        GroqAPI client;
        // Short only where time is the bound: the others must meet theirs first.
        const bool slow = mode == ChatServer::Reply::Silent || mode == ChatServer::Reply::Drip;
        // The wait below is 40 seconds, longer than these 30, so an exchange that missed its size
        // bound would still end and fail with the wrong cause in the message.
        client.exchangeTimeoutMs = slow ? 400 : 30000;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return !recorder.events.isEmpty(); }, 40000));
        QCOMPARE(recorder.events, QStringList{"no answer"});
        QVERIFY2(recorder.causes.at(0).startsWith(cause), qPrintable(recorder.causes.at(0)));
        // A failed request takes nothing out of the history: U1 stays and no reply is added.
        QCOMPARE(history(client), QStringList{"user=U1"});
        QVERIFY(!client.chatInFlight());
        // The client must also close its connection, or a silent or endless server would keep the
        // socket open.
        QVERIFY(waitFor([&] { return server.openSockets() == 0; }));
    }

    void timeLimitIsWorded_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << 60000 << "The chat service did not answer within 60 seconds.";
        // Exactly one second takes the singular; a fraction such as 1.5 takes the plural again.
        QTest::newRow("one") << 1000 << "The chat service did not answer within 1 second.";
        QTest::newRow("fraction") << 1500 << "The chat service did not answer within 1.5 seconds.";
    }
    void timeLimitIsWorded()
    {
        QFETCH(int, ms);
        // QTEST reads the expected value from the column named "text", so that column has no
        // QFETCH.
        QTEST(GroqAPI::timeLimitCause(ms), "text");
        QCOMPARE(GroqAPI().exchangeTimeoutMs, 60000);
    }

    // A second chat request waits for the first one's end: it is refused, not stacked.
    void oneChatRequestAtATime()
    {
        ChatServer server;
        // The one silent reply goes to the first request. The list is then empty, so the request
        // at the end gets the ordinary answer of chatFallback.
        server.chatReplies = {rawSilent()};
        setService(server.host());
        LogCapture log;
        GroqAPI client;
        client.exchangeTimeoutMs = 400;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        // The flag is set before SendChatCompletionRequest returns, so a second call made right
        // after it is already refused.
        QVERIFY(client.chatInFlight());
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return !recorder.events.isEmpty(); }, 20000));
        // The refused request raises no callback: the single event is the time-out of the first
        // one, and the refusal shows only in the log.
        QCOMPARE(recorder.events, QStringList{"no answer"});
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(log.lines("zelvin.chat").filter("a chat request is still running").size(), 1);
        // Once it has ended, the next one goes out.
        client.SendChatCompletionRequest();
        QVERIFY(waitFor([&] { return recorder.events.size() == 2; }));
        QCOMPARE(recorder.events.at(1), QStringLiteral("response chat.completion"));
        QCOMPARE(server.requests.size(), 2);
    }

    void closedPort()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Once the probe is closed nothing listens there,
        // so a connection to it is refused at once.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        setService(QStringLiteral("127.0.0.1:") + QString::number(port));
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.GetAvailableModels();
        QVERIFY(waitFor([&] { return !recorder.events.isEmpty(); }));
        QVERIFY2(recorder.causes.at(0).startsWith("The chat service refused the connection: "),
                 qPrintable(recorder.causes.at(0)));
    }

    void causeOfEachFailure()
    {
        QVERIFY(GroqAPI::noAnswerCause(QNetworkReply::HostNotFoundError, "Host x not found")
                    .startsWith("The chat service's host name could not be found: "));
        // The detail "t" is left out for a time-out, while the other two causes carry the text of
        // the network error along.
        QCOMPARE(GroqAPI::noAnswerCause(QNetworkReply::TimeoutError, "t"),
                 QStringLiteral("The chat service did not answer in time."));
        QVERIFY(GroqAPI::noAnswerCause(QNetworkReply::RemoteHostClosedError, "closed").endsWith("closed"));
    }

    void abortedRequestsRaiseNothing()
    {
        ChatServer server;
        server.chatFallback.mode = ChatServer::Reply::Silent;
        setService(server.host());
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        // Aborting only after the request has arrived makes sure that an exchange is really under
        // way.
        QVERIFY(waitFor([&] { return !server.requests.isEmpty(); }));
        client.abortAll();
        QVERIFY(waitFor([&] { return server.openSockets() == 0; }));
        // A callback could still come after the connection has closed, so the test waits a little
        // before it checks that none did.
        QTest::qWait(100);
        QVERIFY(recorder.events.isEmpty());
    }

    void unusableSettingsSendNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("cause");
        // The %1 becomes the address of a running server, so a client that cleaned up the setting
        // and went on would reach it and start a handshake.
        QTest::newRow("scheme") << "https://%1" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("path") << "%1/openai" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("user") << "user@%1" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("blanks") << " %1 " << kDummyKey << GroqAPI::unusableHostCause();
        // A line break in the key would end the Authorization line and begin another header, so
        // such a key is turned down as a whole and not trimmed.
        QTest::newRow("key with line break") << "%1" << kDummyKey + "\r\nX-Injected: 1" << GroqAPI::unusableKeyCause();
        QTest::newRow("key with tab") << "%1" << kDummyKey + "\t" << GroqAPI::unusableKeyCause();
    }
    void unusableSettingsSendNothing()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, key);
        QFETCH(QString, cause);
        ChatServer server;
        setService(host.arg(server.host()), key);
        LogCapture log;
        GroqAPI client;
        Recorder recorder;
        recorder.attach(client);
        client.AddMessage("user", "U1");
        client.SendChatCompletionRequest();
        client.GetAvailableModels();
        // There is no wait before this: the refusals are raised inside the two calls. The model
        // list is turned down as well as the chat request.
        QCOMPARE(recorder.events, (QStringList{"no answer", "no answer"}));
        QCOMPARE(recorder.causes.at(0), cause);
        QTest::qWait(100);
        QCOMPARE(server.handshakes, 0);
        const QStringList lines = log.lines("zelvin.chat").filter("Nothing sent");
        QCOMPARE(lines.size(), 2);
        // Looks through all categories, since Qt's own network lines could carry the key too. The
        // bad keys in the table contain the dummy key as well, so this covers them.
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QString::fromUtf8(kDummyKey)), qPrintable(line));
    }

    // With every log category on, the key reaches the server's header and nothing else.
    void keyIsNeverLogged()
    {
        ChatServer server;
        ChatServer elsewhere;
        ChatServer::Reply moved;
        moved.status = 302;
        moved.headers << qMakePair(QByteArray("Location"), ("https://" + elsewhere.host() + "/x").toUtf8());
        // Three chat answers in order, a reply, a redirect and a rejected key, so that success and
        // both kinds of refusal get logged. The model list does not take from this list.
        server.chatReplies = {ChatServer::json(200, completion(reply("A"))), moved,
                              ChatServer::json(401, R"({"error":{"message":"Invalid API Key"}})")};
        setService(server.host(), kDummyKey);
        LogCapture log;
        GroqAPI client;
        client.Memory = true;
        Recorder recorder;
        recorder.attach(client);
        client.GetAvailableModels();
        QVERIFY(waitFor([&] { return recorder.events.size() == 1; }));
        for (int i = 0; i < 3; ++i) {
            client.AddMessage("user", "U");
            client.SendChatCompletionRequest();
            // The model list has already left one event, so round 0 waits for the second, round 1
            // for the third and round 2 for the fourth.
            QVERIFY(waitFor([&] { return recorder.events.size() == i + 2; }));
        }
        QCOMPARE(recorder.events,
                 (QStringList{"response available.models", "response chat.completion", "error 302", "error 401"}));
        for (const ChatServer::Request& request : std::as_const(server.requests))
            QCOMPARE(request.headers.value("authorization"), "Bearer " + kDummyKey);
        // Without this the loop below would pass on an empty log and prove nothing.
        QVERIFY(!log.lines().isEmpty());
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QString::fromUtf8(kDummyKey)), qPrintable(line));
        QCOMPARE(elsewhere.handshakes, 0);
    }
};

// Makes a QCoreApplication, whose event loop the sockets need, and no GUI. The moc include after
// it is needed because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(ChatClientTest)
#include "tst_chatclient.moc"
