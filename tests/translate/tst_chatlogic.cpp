/*
 * Checks the pure parts of the chat feature without a window, a socket or an event loop. The first
 * group of slots covers building a request body, reading JSON with checks, and judging host and
 * key settings; the next covers the rules for showing a transcript and for font sizes. The HTTP
 * cases feed raw bytes to a parser through readResponse, under small limits, and compare state,
 * fault, status and body. Slots whose names end in _data fill the table that the slot of the same
 * name then runs through once per row, fetching its columns by name.
 */
#include "translate/chatprotocol.h"
#include "translate/httpresponse.h"
#include "translate/transcriptlogic.h"

#include <QJsonDocument>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace ChatProtocol;
using TranscriptLogic::Run;

// Lets these types stand as columns of the data tables, which hold their values by meta type;
// fences and httpResponse fetch them back by the same type.
Q_DECLARE_METATYPE(QList<TranscriptLogic::Run>)
Q_DECLARE_METATYPE(HttpResponse::State)
Q_DECLARE_METATYPE(HttpResponse::Fault)

namespace {

// Small bounds so that a case shows where each one stops.
HttpResponse::Limits smallLimits()
{
    // The size rows further down are computed from these two numbers: a body of 50 bytes fits and
    // 51 does not, and header padding runs well past 200. Changing a limit means recounting those
    // rows.
    HttpResponse::Limits limits;
    limits.headerBytes = 200;
    limits.bodyBytes = 50;
    return limits;
}

// Feeds the bytes in pieces of the given size, then ends the connection when asked.
HttpResponse readResponse(const QByteArray& bytes, qsizetype piece, bool closed)
{
    // Feeding stops as soon as the state leaves Reading, so bytes behind a finished or failed
    // response are not offered when the pieces are small. With one large piece they arrive in the
    // same call, and the parser itself has to leave them alone.
    HttpResponse response(smallLimits());
    for (qsizetype at = 0; at < bytes.size() && response.state() == HttpResponse::State::Reading; at += piece)
        response.feed(bytes.mid(at, piece));
    // Ending the connection completes a body that has no announced length and turns any other
    // unfinished response into Truncated. It is also called when the response has already left
    // Reading, which must not change the outcome.
    if (closed)
        response.end();
    return response;
}

} // namespace

class ChatLogicTest : public QObject {
    Q_OBJECT

private slots:
    // The default body, byte for byte: doubles as "1.0", stop null, compact.
    void defaultBody()
    {
        // The nested message comes out with content before role although it is written the other
        // way round, because QJsonObject keeps its keys sorted. The outer keys are not in
        // alphabetical order (max_tokens follows temperature), so that order has to be written out
        // by requestBody itself.
        const QJsonArray messages{QJsonObject{{"role", "user"}, {"content", "Hi"}}};
        RequestSettings settings;
        settings.model = QStringLiteral("llama-3.3-70b-specdec");
        QCOMPARE(requestBody(messages, settings),
                 QByteArray(R"({"messages":[{"content":"Hi","role":"user"}],"model":"llama-3.3-70b-specdec",)"
                            R"("temperature":1.0,"max_tokens":1024,"top_p":1.0,"stop":null})"));
        // The first 14 bytes are the opening brace, the quoted key with its colon, and the empty
        // brackets: an empty history is still sent as an array and not left out.
        QCOMPARE(requestBody(QJsonArray(), settings).left(14), QByteArray(R"({"messages":[])"));
    }

    void settingsInBody()
    {
        RequestSettings settings;
        // The quotes in the name would end the JSON string early if they were not escaped; parsing
        // the body back proves that they survive.
        settings.model = QStringLiteral("m \"q\"");
        settings.temperature = 0.7;
        settings.topP = 2;
        settings.maxTokens = 5;
        settings.stop = QJsonArray{"\n\n"};
        const QJsonObject body = QJsonDocument::fromJson(requestBody({}, settings)).object();
        QCOMPARE(body.value("model").toString(), QStringLiteral("m \"q\""));
        QCOMPARE(body.value("max_tokens").toInteger(), 5);
        QCOMPARE(body.value("stop").toArray().at(0).toString(), QStringLiteral("\n\n"));
        // The doubles are looked up in the raw bytes because a parsed value cannot tell 2 from
        // 2.0. topP was set to the whole number 2 and still has to be written with its decimal.
        const QByteArray text = requestBody({}, settings);
        QVERIFY(text.contains(R"("temperature":0.7,)"));
        QVERIFY(text.contains(R"("top_p":2.0,)"));
    }

    void jsonDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1.0";
        QTest::newRow("0.7") << 0.7 << "0.7";
        QTest::newRow("two") << 2.0 << "2.0";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        // At most 15 decimals are written: a third stops after fifteen threes, and the next row is
        // rounded at the fifteenth place, where ...2345678 becomes ...2346.
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("rounded") << 0.1234567890123456789 << "0.123456789012346";
        // 1e-20 has nothing left within 15 decimals, so it becomes zero, and the one decimal that
        // marks a double stays.
        QTest::newRow("tiny") << 1e-20 << "0.0";
        // Large values are written out in full digits, without an exponent.
        QTest::newRow("large") << 1e20 << "100000000000000000000.0";
    }
    void jsonDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ChatProtocol::jsonDouble(value), text);
    }
    void jsonDoubleRefusesWhatJsonCannotHold()
    {
        // JSON has no notation for NaN or infinity, so the conversion throws and no body with an
        // unreadable number can be built.
        QVERIFY_THROWS_EXCEPTION(JsonError, ChatProtocol::jsonDouble(std::nan("")));
        QVERIFY_THROWS_EXCEPTION(JsonError, ChatProtocol::jsonDouble(std::numeric_limits<double>::infinity()));
    }

    void serviceUrl_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("url"); // empty: refused
        // An empty setting selects the default service and is not an error, unlike the row further
        // down that holds blanks alone.
        QTest::newRow("default") << "" << "https://api.groq.com";
        QTest::newRow("host") << "chat.example.org" << "https://chat.example.org";
        QTest::newRow("port") << "127.0.0.1:8443" << "https://127.0.0.1:8443";
        QTest::newRow("ipv6") << "[::1]:9000" << "https://[::1]:9000";
        // The setting is a host with an optional port. The scheme is added by serviceUrl, so a
        // setting that brings its own is refused, even when it is the same https.
        QTest::newRow("scheme") << "https://api.groq.com" << "";
        QTest::newRow("http scheme") << "http://api.groq.com" << "";
        QTest::newRow("path") << "api.groq.com/openai" << "";
        QTest::newRow("user") << "user@api.groq.com" << "";
        QTest::newRow("user and key") << "user:pw@api.groq.com" << "";
        // Blanks are refused and not trimmed away, at the start as well as inside.
        QTest::newRow("leading blank") << " api.groq.com" << "";
        QTest::newRow("inner blank") << "api groq.com" << "";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("query") << "api.groq.com?x=1" << "";
        // Ports run from 1 to 65535; both neighbours of that range are refused, and so is a colon
        // with no number behind it.
        QTest::newRow("port zero") << "api.groq.com:0" << "";
        QTest::newRow("port too big") << "api.groq.com:65536" << "";
        QTest::newRow("empty port") << "api.groq.com:" << "";
        // A line break in a host could carry a second header line into the request, so the whole
        // setting is refused.
        QTest::newRow("line break") << "api.groq.com\nX: y" << "";
    }
    void serviceUrl()
    {
        QFETCH(QString, setting);
        QFETCH(QString, url);
        const std::optional<QUrl> service = ChatProtocol::serviceUrl(setting);
        // An empty url column marks a refused setting. The early return matters, since the lines
        // below dereference the optional.
        if (url.isEmpty()) {
            QVERIFY(!service);
            return;
        }
        QVERIFY(service);
        QCOMPARE(service->toString(), url);
        // The expected address is plain concatenation, which also shows that neither side adds a
        // slash of its own; the port in the setting survives as well.
        QCOMPARE(endpoint(*service, kChatPath).toString(), url + "/openai/v1/chat/completions");
        QCOMPARE(endpoint(*service, kModelsPath).toString(), url + "/openai/v1/models");
    }

    void keys()
    {
        // No key at all is acceptable. A key that is present may hold printable ASCII; line
        // breaks, tabs, DEL and letters beyond ASCII are refused, because the key ends up inside a
        // header line.
        QVERIFY(keyIsSendable(QString()));
        QVERIFY(keyIsSendable(QStringLiteral("gsk_abcDEF0123456789")));
        QVERIFY(!keyIsSendable(QStringLiteral("gsk_abc\r\nX-Evil: 1")));
        QVERIFY(!keyIsSendable(QStringLiteral("gsk\tabc")));
        QVERIFY(!keyIsSendable(QStringLiteral("gsk\x7f")));
        QVERIFY(!keyIsSendable(QStringLiteral("gsk_é")));
    }

    void usage_data()
    {
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QString>("text");
        QTest::newRow("1024") << qint64(1024) << qint64(8192) << "12.5";
        QTest::newRow("2048") << qint64(2048) << qint64(8192) << "25";
        QTest::newRow("8192") << qint64(8192) << qint64(8192) << "100";
        // More tokens than the capacity give more than 100; the figure is not capped. 10000 / 8192
        // * 100 is 122.0703125.
        QTest::newRow("10000") << qint64(10000) << qint64(8192) << "122.0703125";
        // Pins the order of the arithmetic. 1000 / 3000 * 100 ends in ...3333, while 1000 * 100 /
        // 3000 would round to 33.333333333333336.
        QTest::newRow("divide first") << qint64(1000) << qint64(3000) << "33.33333333333333";
        QTest::newRow("zero") << qint64(0) << qint64(8192) << "0";
        QTest::newRow("negative") << qint64(-1024) << qint64(8192) << "-12.5";
        // With a capacity of zero the division is 0.0 / 0.0 in floating point, which yields NaN
        // and no crash as an integer division could.
        QTest::newRow("nan") << qint64(0) << qint64(0) << "NaN";
    }
    void usage()
    {
        QFETCH(qint64, tokens);
        QFETCH(qint64, capacity);
        QFETCH(QString, text);
        QCOMPARE(usageText(usagePercent(tokens, capacity)), text);
    }

    void checkedReads()
    {
        // Text that is empty, cut short, not JSON, or followed by a second value throws; blanks
        // around a single value are accepted.
        QVERIFY_THROWS_EXCEPTION(JsonError, parse(""));
        QVERIFY_THROWS_EXCEPTION(JsonError, parse("<html>"));
        QVERIFY_THROWS_EXCEPTION(JsonError, parse(R"({"object":)"));
        QVERIFY_THROWS_EXCEPTION(JsonError, parse("1 2"));
        QCOMPARE(parse(" [1] ").toArray().size(), 1);
        // member throws both when the value is not an object and when the key is absent, so a
        // caller needs no check of its own before reading on.
        QVERIFY_THROWS_EXCEPTION(JsonError, member(parse("[]"), "object"));
        QVERIFY_THROWS_EXCEPTION(JsonError, member(parse("{}"), "object"));
        QVERIFY_THROWS_EXCEPTION(JsonError, string(QJsonValue(3), "object"));
        // 2^60 lies above 2^53, the point from which a double can no longer hold each whole
        // number, and must still come back exactly. Fractions and numbers written as strings throw
        // instead of being converted.
        QCOMPARE(integer(QJsonValue(qint64(1) << 60), "n"), qint64(1) << 60);
        QCOMPARE(integer(QJsonValue(-5), "n"), qint64(-5));
        QVERIFY_THROWS_EXCEPTION(JsonError, integer(QJsonValue(1.5), "n"));
        QVERIFY_THROWS_EXCEPTION(JsonError, integer(QJsonValue("7"), "n"));
    }

    void errorMessages()
    {
        // Error bodies can come from anything that answers, so this read does not throw: whatever
        // is not an object holding error.message as a string gives nullopt.
        QCOMPARE(errorMessage(R"({"error":{"message":"Invalid API Key","type":"x"}})"),
                 std::optional<QString>(QStringLiteral("Invalid API Key")));
        QCOMPARE(errorMessage(""), std::nullopt);
        QCOMPARE(errorMessage("<html>401</html>"), std::nullopt);
        QCOMPARE(errorMessage(R"({"error":null})"), std::nullopt);
        QCOMPARE(errorMessage(R"({"error":"nope"})"), std::nullopt);
        QCOMPARE(errorMessage(R"({"error":{"message":["a"]}})"), std::nullopt);
        QCOMPARE(errorMessage(R"([{"error":{"message":"x"}}])"), std::nullopt);
    }

    void fences_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<Run>>("runs");
        const QString m = QStringLiteral("```");
        QTest::newRow("none") << "plain text" << QList<Run>{{"plain text", false}};
        // Empty content yields no runs at all, not one empty run.
        QTest::newRow("empty") << "" << QList<Run>{};
        QTest::newRow("pair") << "A" + m + "B" + m + "C" << QList<Run>{{"A", false}, {"B", true}, {"C", false}};
        // A marker without a partner fences nothing. It stays in the text, and the run that begins
        // with it is kept apart from the text before it.
        QTest::newRow("one marker") << "A" + m + "B" << QList<Run>{{"A", false}, {m + "B", false}};
        QTest::newRow("three markers") << "A" + m + "B" + m + "C" + m + "D"
                                       << QList<Run>{{"A", false}, {"B", true}, {"C", false}, {m + "D", false}};
        // The empty run between two adjacent markers is dropped, yet its neighbours are not
        // joined: A and C remain two runs.
        QTest::newRow("six accents") << "A" + m + m + "C" << QList<Run>{{"A", false}, {"C", false}};
        // Markers are matched from the left, so the first three accents open the fence and the
        // fourth belongs to the fenced text.
        QTest::newRow("four accents") << "A````B```C" << QList<Run>{{"A", false}, {"`B", true}, {"C", false}};
        // The word after the opening marker is not treated as a language name; it stays part of
        // the fenced text. The empty rest behind the closing marker is dropped.
        QTest::newRow("language tag") << "x\n" + m + "cpp\nint a;\n" + m
                                      << QList<Run>{{"x\n", false}, {"cpp\nint a;\n", true}};
        QTest::newRow("at start") << m + "B" + m << QList<Run>{{"B", true}};
    }
    void fences()
    {
        QFETCH(QString, content);
        QFETCH(QList<Run>, runs);
        QCOMPARE(TranscriptLogic::fenceRuns(content), runs);
    }

    void lineEnds()
    {
        // The role is compared without regard to case. A reply ends with one line break more than
        // the other roles.
        QCOMPARE(TranscriptLogic::lineEndsAfter("assistant"), QStringLiteral("\n\n\n"));
        QCOMPARE(TranscriptLogic::lineEndsAfter("Assistant"), QStringLiteral("\n\n\n"));
        QCOMPARE(TranscriptLogic::lineEndsAfter("user"), QStringLiteral("\n\n"));
        QCOMPARE(TranscriptLogic::lineEndsAfter("system"), QStringLiteral("\n\n"));
    }

    void plainTextKeepsNoBreakSpace()
    {
        // Both separators with which a text document marks its breaks become line feeds, while
        // U+00A0 stays; QTextDocument::toPlainText would turn it into an ordinary blank.
        const QString raw = QStringLiteral("a\u00A0b") + QChar(QChar::ParagraphSeparator) + "c" +
                            QChar(QChar::LineSeparator) + "d";
        QCOMPARE(TranscriptLogic::plainText(raw), QStringLiteral("a\u00A0b\nc\nd"));
    }

    void fontSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size"); // 0: refused
        QTest::newRow("14") << "14" << 14.0;
        QTest::newRow("15.5") << "15.5" << 15.5;
        QTest::newRow("blanks") << " 16 " << 16.0;
        // Both 1 and 400 are accepted as sizes, while 400.5 is already too large. Blanks around
        // the number are ignored, but a decimal comma is refused.
        QTest::newRow("1") << "1" << 1.0;
        QTest::newRow("400") << "400" << 400.0;
        QTest::newRow("400.5") << "400.5" << 0.0;
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("-3") << "-3" << 0.0;
        QTest::newRow("1e9") << "1e9" << 0.0;
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("comma") << "15,5" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
    }
    void fontSize()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        const std::optional<double> parsed = TranscriptLogic::fontSize(text);
        // Zero can mark a refused text in the table because it is not an accepted size itself.
        if (size == 0.0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed, std::optional<double>(size));
    }

    void httpResponse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<HttpResponse::State>("state");
        QTest::addColumn<HttpResponse::Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        using S = HttpResponse::State;
        using F = HttpResponse::Fault;
        // 17 bytes with its line end, which count towards the 200 of the header limit.
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // The body ends after the five announced bytes; what follows is not part of it.
        QTest::newRow("length") << ok + "Content-Length: 5\r\n\r\nhello and more" << false << S::Done << F::None
                                << 200 << QByteArray("hello");
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 401 No\ncontent-length: 2\n\nab") << false << S::Done
                                         << F::None << 401 << QByteArray("ab");
        // Sizes are hexadecimal: A announces ten bytes, a blank and nine digits. The extension
        // behind the semicolon and the trailer line leave no trace in the body.
        QTest::newRow("chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n 012345678\r\n"
                                         "0\r\nX-Trailer: t\r\n\r\n"
                                 << false << S::Done << F::None << 200 << QByteArray("hello 012345678");
        QTest::newRow("interim answer skipped") << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 1\r\n\r\nx"
                                                << false << S::Done << F::None << 200 << QByteArray("x");
        QTest::newRow("read to the close") << ok + "\r\nall of it" << true << S::Done << F::None << 200
                                           << QByteArray("all of it");
        // Without a length the end of the body is the end of the connection. Until then the state
        // stays Reading, though the bytes received so far can be read.
        QTest::newRow("not yet closed") << ok + "\r\nall of it" << false << S::Reading << F::None << 200
                                        << QByteArray("all of it");
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << S::Done
                                         << F::None << 204 << QByteArray();
        // Bounds: the header block, the announced or received body.
        QByteArray endlessHeaders = ok;
        // Each line adds 18 bytes, so the eleventh crosses the limit: 17 + 11 * 18 = 215. The
        // status line was complete by then, which is why 200 is still reported.
        while (endlessHeaders.size() < 1000)
            endlessHeaders += "X-Pad: ppppppppp\r\n";
        QTest::newRow("endless headers") << endlessHeaders << false << S::Failed << F::HeadersTooLarge << 200
                                         << QByteArray();
        // No line end arrives, so the status is not read and stays 0.
        QTest::newRow("endless status line") << "HTTP/1.1 200 OK" + QByteArray(1000, 'k') << false << S::Failed
                                             << F::HeadersTooLarge << 0 << QByteArray();
        QTest::newRow("endless blank lines") << QByteArray(1000, '\n') << false << S::Failed << F::HeadersTooLarge << 0
                                             << QByteArray();
        // Each interim answer is 25 bytes and small by itself. The limit covers them together, so
        // they cannot be sent without end.
        QTest::newRow("endless interim answers") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(40) << false
                                                 << S::Failed << F::HeadersTooLarge << 100 << QByteArray();
        QTest::newRow("endless trailers") << ok + "Transfer-Encoding: chunked\r\n\r\n0\r\n" +
                                                 QByteArray("X-T: t\r\n").repeated(100)
                                          << false << S::Failed << F::HeadersTooLarge << 200 << QByteArray();
        // Fails on the announcement, before any byte of the body has arrived.
        QTest::newRow("length too large") << ok + "Content-Length: 51\r\n\r\n" << false << S::Failed
                                          << F::BodyTooLarge << 200 << QByteArray();
        // This number does not fit into 64 bits. It has to count as too large, neither wrapping
        // round to a small length nor passing as malformed.
        QTest::newRow("length huge") << ok + "Content-Length: 99999999999999999999999\r\n\r\n" << false << S::Failed
                                     << F::BodyTooLarge << 200 << QByteArray();
        // Five chunks of ten bytes fill the limit of 50 exactly; the sixth crosses it. After a
        // failure the body is empty, even though some of it had been received.
        QTest::newRow("chunks too large") << ok + "Transfer-Encoding: chunked\r\n\r\n" +
                                                 QByteArray("a\r\n0123456789\r\n").repeated(6)
                                          << false << S::Failed << F::BodyTooLarge << 200 << QByteArray();
        QTest::newRow("body to the close too large") << ok + "\r\n" + QByteArray(51, 'b') << false << S::Failed
                                                     << F::BodyTooLarge << 200 << QByteArray();
        // The zeros add up to a size of zero and have no end, so the length of the size line needs
        // its own bound; reaching it counts as malformed.
        QTest::newRow("endless chunk line") << ok + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray(2000, '0')
                                            << false << S::Failed << F::Malformed << 200 << QByteArray();
        // Not HTTP, or ended early.
        QTest::newRow("not http") << QByteArray("<html>hello</html>\n") << false << S::Failed << F::Malformed << 0
                                  << QByteArray();
        QTest::newRow("lengths disagree") << ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab" << false
                                          << S::Failed << F::Malformed << 200 << QByteArray();
        QTest::newRow("bad chunk size") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" << false << S::Failed
                                        << F::Malformed << 200 << QByteArray();
        // Three of nine bytes arrived. A body that was cut short is withheld, so nobody takes it
        // for a complete one.
        QTest::newRow("cut in the body") << ok + "Content-Length: 9\r\n\r\nabc" << true << S::Failed << F::Truncated
                                         << 200 << QByteArray();
        QTest::newRow("cut in the headers") << ok + "Content-Le" << true << S::Failed << F::Truncated << 200
                                            << QByteArray();
        QTest::newRow("nothing") << QByteArray() << true << S::Failed << F::Truncated << 0 << QByteArray();
    }
    // The same outcome whether the bytes come at once or one by one.
    void httpResponse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closed);
        // One byte at a time splits each line end and each number; seven puts the cuts at shifting
        // places; the last step passes the bytes in one call. qMax keeps that step at 1 for the
        // row without bytes.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qMax<qsizetype>(1, bytes.size())}) {
            const HttpResponse response = readResponse(bytes, piece, closed);
            QTEST(response.state(), "state");
            QTEST(response.fault(), "fault");
            QTEST(response.status(), "status");
            QTEST(response.body(), "body");
        }
    }

    void httpResponseHeaders()
    {
        // Header names are found in any case and blanks around a value are removed. The redirect
        // is reported like any other answer, and a length of zero finishes it while the connection
        // is still open.
        const HttpResponse response = readResponse(
            "HTTP/1.1 302 Found\r\nLocation: https://x/\r\nX-A:  1 \r\nContent-Length: 0\r\n\r\n", 3, false);
        QCOMPARE(response.state(), HttpResponse::State::Done);
        QCOMPARE(response.header("location"), QByteArray("https://x/"));
        QCOMPARE(response.header("X-A"), QByteArray("1"));
        QVERIFY(response.header("X-B").isEmpty());
        QCOMPARE(response.headers().size(), 3);
    }

    void fontSizeText()
    {
        // The text is rounded to a whole number: 15.5 shows as 16 and 15.4 as 15. The size itself
        // keeps its fraction, so the text is not a way to read it back.
        QCOMPARE(TranscriptLogic::fontSizeText(14), QStringLiteral("14"));
        QCOMPARE(TranscriptLogic::fontSizeText(15.5), QStringLiteral("16"));
        QCOMPARE(TranscriptLogic::fontSizeText(15.4), QStringLiteral("15"));
    }
};

// Runs the slots without creating an application object, so nothing in this class may depend on
// events or widgets.
QTEST_APPLESS_MAIN(ChatLogicTest)
#include "tst_chatlogic.moc"
