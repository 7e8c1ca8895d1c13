/*
 * Drives the translation window from outside against a local ChatServer. A test scripts the
 * server's replies, opens the window, clicks its button, then compares what the server received
 * with the chat history, the transcript and the recorded message boxes. Host and key travel
 * through environment variables, language and text through App(), and they have to be set before
 * the window is created. Each test gets its own server, and cleanup closes the windows before that
 * server goes, so counts of requests and boxes start from zero.
 */
#include "testsupport.h"

#include "chatserver.h"
#include "logcapture.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "platform/savelocation.h"
#include "translate/groqapi.h"
#include "translate/translatemenubar.h"
#include "translate/wndconversation.h"
#include "translate/wndfontsize.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Used where a test has to prove that the key stays out of logs, boxes, titles and saved files;
// the tests search for this exact text or its beginning.
const QByteArray kDummyKey = "gsk_ZelvinDummyKey7Q9x3Lm2Vb8Nc4Rt6Yp1Wd5Kf0Hj3Gs8Az2Ue";
// First line of the box for a failed request. The tests append the expected cause and compare the
// start of the box with the result.
const QString kFailed = QStringLiteral("The translation failed.\n");

QByteArray chatPath()
{
    return "/openai/v1/chat/completions";
}

void settle()
{
    // processEvents alone does not carry out a deleteLater that was posted outside a running event
    // loop, so the deferred deletions are sent explicitly. The events that remain are handled
    // afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void closeTranslationWindows()
{
    // The dialog goes first, while the window it was opened from still exists.
    if (wndFontSize* dialog = wndFontSize::existing())
        delete dialog;
    // Closing takes the normal path, in which the window is deleted later; settle lets that
    // deletion happen.
    if (wndConversation* window = wndConversation::existing()) {
        window->close();
        settle();
    }
    // Asked for again because the earlier pointer may be dangling by now. A window that survived
    // its closing is deleted directly, so the next test cannot be handed it by instance().
    if (wndConversation* window = wndConversation::existing())
        delete window;
}

QStringList roles(const QJsonArray& history)
{
    // One "role=content" line for each message, so that a whole history can be compared in one
    // step and a mismatch prints readably.
    QStringList lines;
    for (const QJsonValue& m : history)
        lines << m.toObject().value("role").toString() + "=" + m.toObject().value("content").toString();
    return lines;
}

ChatServer::Reply rawReply(int status, const QByteArray& body, ChatServer::Reply::Mode mode = ChatServer::Reply::Answer)
{
    // Starts from an ordinary JSON reply and changes just the mode, which decides how the server
    // delivers it: at once, in drips, without end or not at all.
    ChatServer::Reply reply = ChatServer::json(status, body);
    reply.mode = mode;
    return reply;
}

QByteArray chatAnswerJson(const QJsonValue& message, const QJsonValue& usage = QJsonObject{{"total_tokens", 10}})
{
    // The message and the usage can be any JSON value, so a test can put one odd part into an
    // otherwise well-formed reply.
    return QJsonDocument(QJsonObject{{"object", "chat.completion"},
                                     {"choices", QJsonArray{QJsonObject{{"message", message}}}},
                                     {"usage", usage}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Needed for the reply column in failures_data.
Q_DECLARE_METATYPE(ChatServer::Reply)

class TranslationWindowTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init and released by cleanup. A test may replace it before a window exists, as
    // untrustedCertificate does.
    std::unique_ptr<ChatServer> server;

    // A new window on the test server, opened for language and text; the
    // model list has arrived when it returns.
    wndConversation* open(const QString& language = QStringLiteral("French"),
                          const QString& text = QStringLiteral("Bonjour le monde"),
                          const QByteArray& key = QByteArray())
    {
        // All four values have to be in place before instance(), because a window that is already
        // open is returned as it is and reads nothing again.
        qputenv("ZELVIN_CHAT_HOST", server->host().toUtf8());
        qputenv("ZELVIN_CHAT_API_KEY", key);
        App()->LanguageChosen = language;
        App()->RecognisedString = text;
        wndConversation* w = wndConversation::instance();
        // Exactly one request is expected, so this helper suits the first window of a test. A
        // second one on the same server brings the count to 2 and has to be awaited by hand.
        const bool arrived = waitFor([&] { return server->requestsTo("/openai/v1/models").size() == 1; });
        // QVERIFY returns without a value and cannot stand in a function that returns a window, so
        // a missing request is reported as a warning and the caller's own checks decide.
        if (!arrived)
            qWarning("the model list was not asked for");
        // The condition does not come true, which makes this a plain wait of 50 ms. The request
        // has reached the server by now, but the window still has to take in the answer.
        waitFor([] { return false; }, 50); // the answer is handled
        return w;
    }

    // Presses the button and waits for the chat request to arrive.
    void press(wndConversation* w)
    {
        // Counted before the click, so the helper works for a second or third request too. It
        // cannot be used where the click should send nothing, since it would wait and then fail;
        // such tests click directly.
        const qsizetype before = server->requestsTo(chatPath()).size();
        QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        // A failure here leaves press but not the test that called it; the calling slot continues
        // with its next line.
        QVERIFY(waitFor([&] { return server->requestsTo(chatPath()).size() == before + 1; }));
    }

    QJsonArray sentMessages(qsizetype index) const
    {
        // The index counts chat requests alone; the request for the model list does not shift it.
        const QByteArray body = server->requestsTo(chatPath()).at(index).body;
        return QJsonDocument::fromJson(body).object().value("messages").toArray();
    }

private slots:
    void initTestCase()
    {
        // The certificate has to be trusted before the first connection, or the handshakes of all
        // the tests that expect an answer would be refused. The main window is needed because the
        // Help menu's About belongs to it.
        ChatServer::trustTestCertificate();
        TestSupport::freshMainWindow();
    }
    void init()
    {
        // Boxes and file dialogs are recorded and not shown, and tests compare absolute counts of
        // them, so the records have to be clear before each test.
        TestSupport::resetUi();
        server = std::make_unique<ChatServer>();
    }
    void cleanup()
    {
        // The windows go before the server they talk to. In the other order a pending request
        // would lose its connection under an open window. The last settle clears what both left
        // behind.
        closeTranslationWindows();
        server.reset();
        settle();
    }

    void opening()
    {
        wndConversation* w = open("French", "Bonjour\nle monde\n");
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Translation of French to English"));
        // The line break at the end of the recognised text is still in the field; trimming happens
        // when the prompt is sent.
        QCOMPARE(w->UserMessageTextField->toPlainText(),
                 QStringLiteral("Translate from French to English: Bonjour\nle monde\n"));
        QVERIFY(w->ResponsesTextArea->toPlainText().isEmpty());
        QVERIFY(w->ResponsesTextArea->isReadOnly());
        QVERIFY(w->btnRequest->isVisible());
        QCOMPARE(w->btnRequest->text(), QStringLiteral("Request The Translation"));
        QVERIFY(w->ResponsesTextArea->isVisible());
        // The prompt field and the model list exist and hold values but are hidden; other tests
        // read or change them directly.
        QVERIFY(!w->UserMessageTextField->isVisible());
        QVERIFY(!w->ModelsPopupMenu->isVisible());
        QCOMPARE(w->centralWidget()->size(), QSize(852, 680));
        QCOMPARE(w->FontSize(), 14.0);
        // Opening asks for the model list and nothing else. No text leaves the window before the
        // button is pressed.
        QCOMPARE(server->requests.size(), 1);
        QCOMPARE(server->requests.at(0).method, QByteArray("GET"));
        QVERIFY(TestSupport::ui().messages.isEmpty());

        // An open window is only returned: no second request, nothing re-read.
        App()->LanguageChosen = "German";
        App()->RecognisedString = "Hallo";
        QCOMPARE(wndConversation::instance(), w);
        // Time for an unwanted second request to arrive, since its absence cannot be waited for.
        QTest::qWait(100);
        QCOMPARE(server->requests.size(), 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Translation of French to English"));

        // Closed, the next one starts over with the values of that moment.
        closeTranslationWindows();
        QVERIFY(!wndConversation::existing());
        // open() is not used because the same server has already counted one model request and now
        // has to reach two.
        wndConversation* again = wndConversation::instance();
        QVERIFY(waitFor([&] { return server->requestsTo("/openai/v1/models").size() == 2; }));
        QCOMPARE(again->UserMessageTextField->toPlainText(), QStringLiteral("Translate from German to English: Hallo"));
    }

    void emptyLanguage()
    {
        wndConversation* w = open("", "");
        // With no language the sentence keeps its place empty, hence the two blanks in a row.
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Translation of  to English"));
        QCOMPARE(w->UserMessageTextField->toPlainText(), QStringLiteral("Translate from  to English: "));
    }

    void resizing()
    {
        wndConversation* w = open();
        // The central area grows from 852 x 680 to 952 x 730. The transcript takes the growth and
        // keeps its margins: 952 - 2 - 2 = 948 wide and 730 - 33 = 697 high. The button keeps its
        // place and size.
        w->resize(w->width() + 100, w->height() + 50);
        QCoreApplication::processEvents();
        QCOMPARE(w->ResponsesTextArea->geometry(), QRect(2, 33, 948, 697));
        QCOMPARE(w->btnRequest->geometry(), QRect(12, 0, 197, 30));
        QVERIFY(w->minimumWidth() == 388);
    }

    void request()
    {
        // A server that stays silent keeps the first request running, which the second half of the
        // test depends on.
        server->chatFallback.mode = ChatServer::Reply::Silent;
        wndConversation* w = open("French", "  Bonjour\n\n");
        press(w);
        // Trimmed at both ends only.
        const QStringList sent{"user=Translate from French to English:   Bonjour"};
        QCOMPARE(roles(w->Groq->messages()), sent);
        QCOMPARE(roles(sentMessages(0)), sent);
        // The field keeps the untrimmed prompt while the request runs, so it is still there to be
        // sent again should the request fail.
        QCOMPARE(w->UserMessageTextField->toPlainText(), QStringLiteral("Translate from French to English:   Bonjour\n\n"));
        QVERIFY(!w->UserMessageTextField->isVisible());
        // The button is not greyed out during a request; the click itself has to be ignored.
        QVERIFY(w->btnRequest->isEnabled());
        // A second press while the first request runs sends nothing and adds nothing.
        QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        QTest::qWait(200);
        QCOMPARE(server->requestsTo(chatPath()).size(), 1);
        QCOMPARE(w->Groq->messages().size(), 1);
    }

    // Presses while a request runs stack no boxes: one box when its time is up,
    // then the button sends again.
    void pressesWhileWaiting()
    {
        // One scripted reply for the first request; once it is used up the server goes back to its
        // normal answer, which the second request receives.
        server->chatReplies = {rawReply(200, "", ChatServer::Reply::Silent)};
        wndConversation* w = open();
        w->Groq->exchangeTimeoutMs = 500;
        press(w);
        // Clicked directly, because press would wait for requests that must not come.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        QVERIFY(waitFor([] { return !TestSupport::ui().messages.isEmpty(); }));
        // Gives boxes from the three extra clicks the time to appear before they are counted.
        QTest::qWait(300);
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(TestSupport::ui().messages.at(0).startsWith(kFailed + GroqAPI::timeLimitCause(500)));
        QCOMPARE(server->requestsTo(chatPath()).size(), 1);
        press(w);
        // The history now holds the prompt that failed, the same prompt sent again and the reply.
        // The second request therefore carried two messages.
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 3; }));
        QCOMPARE(sentMessages(1).size(), 2);
    }

    // Line breaks of every kind reach the service as the OCR text has them;
    // only the ends are trimmed.
    void promptSentAsRecognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("carriage returns") << QStringLiteral("one\rtwo\r\nthree\nfour");
        QTest::newRow("unicode separators") << QStringLiteral("one\u2028two\u2029three");
        QTest::newRow("all kinds") << QStringLiteral("a\rb\u2028c\u2029d\r\ne\n\nf\u000Bg\u0085h");
    }
    void promptSentAsRecognised()
    {
        QFETCH(QString, text);
        server->chatFallback.mode = ChatServer::Reply::Silent;
        // The added line break at the end is the part that has to disappear; the breaks inside the
        // text have to arrive unchanged.
        wndConversation* w = open("French", text + "\r\n");
        press(w);
        const QString prompt = "Translate from French to English: " + text;
        // A text field turns the different breaks into line feeds, so an untouched prompt cannot
        // simply be read back from it. The request and the stored history must both hold the
        // original.
        QCOMPARE(sentMessages(0).at(0).toObject().value("content").toString(), prompt);
        QCOMPARE(w->Groq->messages().at(0).toObject().value("content").toString(), prompt);
    }

    // Text typed into the field, where it is shown, is what goes out.
    void typedPromptIsSent()
    {
        server->chatFallback.mode = ChatServer::Reply::Silent;
        wndConversation* w = open("French", "a\rb");
        // The field is hidden by default and has to be shown before it can take key presses.
        w->UserMessageTextField->setVisible(true);
        QTest::keyClick(w->UserMessageTextField, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->UserMessageTextField, " typed");
        press(w);
        // Once edited, the field's own text counts, and there the carriage return has become a
        // line feed. Compare promptSentAsRecognised, where the untouched text keeps it.
        QCOMPARE(sentMessages(0).at(0).toObject().value("content").toString(),
                 QStringLiteral("Translate from French to English: a\nb typed"));
    }

    void noRequestAfterReply()
    {
        wndConversation* w = open();
        press(w);
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 2; }));
        // The first prompt is part of the history but is left out of the transcript, so the reply
        // stands alone with its three line ends.
        QCOMPARE(w->ResponsesTextArea->toPlainText(), QStringLiteral("Hello\n\n\n"));
        QVERIFY(w->UserMessageTextField->toPlainText().isEmpty());
        // The reply has emptied the prompt field, so this click finds nothing to send and adds
        // nothing to the history.
        QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        QTest::qWait(200);
        QCOMPARE(server->requestsTo(chatPath()).size(), 1);
        QCOMPARE(w->Groq->messages().size(), 2);
    }

    void transcript()
    {
        wndConversation* w = open();
        const QString m = QStringLiteral("```");
        const QJsonArray history{
            QJsonObject{{"role", "user"}, {"content", "prompt"}},
            QJsonObject{{"role", "assistant"}, {"content", "A" + m + "B" + m + "C"}},
            QJsonObject{{"role", "user"}, {"content", "U"}},
            QJsonObject{{"role", "assistant"}, {"content", "<b>x</b><img src=\"y.png\">&amp;"}},
            QJsonObject{{"role", "assistant"}, {"content", QJsonValue()}},
        };
        // Handed to the handler directly, so the transcript can be checked with a history of any
        // shape and without the server.
        w->Groq_ResponseReceived(w->Groq, "chat.completion", history);
        // The first message is skipped, the accents are gone and the markup appears as literal
        // text. The null content counts as empty but still gets its three line ends, which gives
        // six at the end.
        QCOMPARE(w->ResponsesTextArea->toPlainText(),
                 QStringLiteral("ABC\n\n\nU\n\n<b>x</b><img src=\"y.png\">&amp;\n\n\n\n\n\n"));
        auto formatAt = [&](int position) {
            QTextCursor cursor(w->ResponsesTextArea->document());
            // charFormat describes the character before the cursor, so the cursor has to stand one
            // place behind the character in question.
            cursor.setPosition(position + 1);
            return cursor.charFormat();
        };
        QCOMPARE(formatAt(0).fontWeight(), int(QFont::Normal));
        QCOMPARE(formatAt(0).foreground().color(), QColor(0, 0, 0));
        // Position 1 is the B between the markers: fenced text is bold and blue, and the C after
        // it is back to normal.
        QCOMPARE(formatAt(1).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(1).foreground().color(), QColor(0, 0, 255));
        QCOMPARE(formatAt(2).fontWeight(), int(QFont::Normal));
        // A run carries no size of its own. That is what lets it follow the size set for the whole
        // transcript.
        QVERIFY(!formatAt(2).hasProperty(QTextFormat::FontPointSize));
        QVERIFY(w->UserMessageTextField->toPlainText().isEmpty());

        // Another kind changes nothing; a history of the prompt alone shows nothing.
        w->Groq_ResponseReceived(w->Groq, "something", QJsonArray{});
        QVERIFY(w->ResponsesTextArea->toPlainText().startsWith("ABC"));
        // The transcript is rebuilt from the history on each call and not appended to, so the
        // earlier text disappears.
        w->Groq_ResponseReceived(w->Groq, "chat.completion", QJsonArray{history.at(0)});
        QVERIFY(w->ResponsesTextArea->toPlainText().isEmpty());
    }

    void modelList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("model");
        QTest::addColumn<qint64>("contextTokens");
        // The model the form starts with. It remains in use when the list does not offer it or
        // cannot be read.
        const QString form = QStringLiteral("llama-3.3-70b-versatile");
        // The form's model is found at row 1 and selected, and the context size comes from its
        // entry in the list.
        QTest::newRow("listed") << ChatServer::modelList({{"a", 100}, {form, 131072}, {"b", 5}})
                                << QStringList{"a", form, "b"} << 1 << form << qint64(131072);
        // The match ignores case, but the model sent from then on has the spelling of the list.
        QTest::newRow("other case") << ChatServer::modelList({{"LLAMA-3.3-70B-VERSATILE", 42}})
                                    << QStringList{"LLAMA-3.3-70B-VERSATILE"} << 0 << "LLAMA-3.3-70B-VERSATILE"
                                    << qint64(42);
        // The list replaces the rows even if the form's model is missing, so nothing is selected
        // while the model and its 8192 tokens stay. Equal names are kept as separate rows.
        QTest::newRow("not listed") << ChatServer::modelList({{"a", 1}, {"a", 2}}) << QStringList{"a", "a"} << -1
                                    << form << qint64(8192);
        QTest::newRow("empty") << QByteArray(R"({"object":"list","data":[]})") << QStringList{} << -1 << form
                               << qint64(8192);
        // An entry without a context size is still a valid row; the size in use stays as it was.
        QTest::newRow("no tag") << QByteArray(R"({"object":"list","data":[{"id":"llama-3.3-70b-versatile"}]})")
                                << QStringList{form} << 0 << form << qint64(8192);
        // A list that cannot be read leaves the form's row as it was.
        QTest::newRow("bad entry") << QByteArray(R"({"object":"list","data":[{"id":"x","context_window":1},[1]]})")
                                   << QStringList{form} << 0 << form << qint64(8192);
        QTest::newRow("id a number") << QByteArray(R"({"object":"list","data":[{"id":5}]})") << QStringList{form}
                                     << 0 << form << qint64(8192);
    }
    void modelList()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, rows);
        QFETCH(int, selected);
        QFETCH(QString, model);
        QFETCH(qint64, contextTokens);
        // Has to be set before open(), because the window asks for the list while it is being
        // created.
        server->modelsReply = ChatServer::json(200, list);
        wndConversation* w = open();
        QStringList texts;
        for (int i = 0; i < w->ModelsPopupMenu->count(); ++i)
            texts << w->ModelsPopupMenu->itemText(i);
        QCOMPARE(texts, rows);
        QCOMPARE(w->ModelsPopupMenu->currentIndex(), selected);
        QCOMPARE(w->Groq->Model, model);
        QCOMPARE(w->Groq->max_context_tokens, contextTokens);
        QVERIFY(TestSupport::ui().messages.isEmpty()); // the opening stays quiet
        // Each row carries its context size as item data; the third one in the "listed" case was
        // announced with 5.
        if (rows.size() == 3)
            QCOMPARE(w->ModelsPopupMenu->itemData(2).toLongLong(), qint64(5));
    }

    void chosenModelIsSent()
    {
        wndConversation* w = open();
        // The blanks around the name have to reach both the settings and the request, so a name
        // from the list is not trimmed.
        w->ModelsPopupMenu->addItem(" other ", QVariant(qint64(77)));
        w->ModelsPopupMenu->setCurrentIndex(w->ModelsPopupMenu->count() - 1);
        QCOMPARE(w->Groq->Model, QStringLiteral(" other "));
        QCOMPARE(w->Groq->max_context_tokens, qint64(77));
        press(w);
        QVERIFY(server->requestsTo(chatPath()).at(0).body.contains(R"("model":" other ")"));
    }

    void invalidKeyBox()
    {
        server->modelsReply = rawReply(401, R"({"error":{"message":"Invalid API Key","type":"invalid_request_error"}})");
        server->chatFallback = rawReply(401, R"({"error":{"message":"invalid api key"}})");
        wndConversation* w = open();
        // This error is reported even for the model list, whose other failures stay quiet.
        QCOMPARE(TestSupport::ui().messages,
                 QStringList{"Location: wndConversation.Groq.ErrorReceived\nError code: 401\nMessage: Invalid API Key"});
        press(w);
        QVERIFY(waitFor([] { return TestSupport::ui().messages.size() == 2; }));
        QTest::qWait(100);
        // The message is compared without regard to case, and the refused key gets its own box in
        // place of the usual failure text, not in addition to it.
        QCOMPARE(TestSupport::ui().messages.size(), 2);
        QCOMPARE(TestSupport::ui().messages.at(1),
                 QStringLiteral("Location: wndConversation.Groq.ErrorReceived\nError code: 401\nMessage: invalid api key"));
        // The refused prompt stays in the history, as after other failures.
        QCOMPARE(w->Groq->messages().size(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<ChatServer::Reply>("reply");
        QTest::addColumn<QString>("cause");
        const QByteArray good = ChatServer::chatAnswer("Hello");
        QTest::newRow("500") << rawReply(500, R"({"error":{"message":"Server overloaded"}})")
                             << "The chat service answered with HTTP status 500: Server overloaded";
        QTest::newRow("429") << rawReply(429, R"({"error":{"message":"Rate limit reached","code":"rate"}})")
                             << "The chat service answered with HTTP status 429: Rate limit reached";
        QTest::newRow("204") << rawReply(204, "") << "The chat service answered with HTTP status 204.";
        // A redirect is reported and not followed.
        QTest::newRow("302") << rawReply(302, "") << "The chat service answered with HTTP status 302.";
        // The full stop makes this a different message from the one that gets the key box, so it
        // is handled as an ordinary failure.
        QTest::newRow("401 other message") << rawReply(401, R"({"error":{"message":"Invalid API Key."}})")
                                           << "The chat service answered with HTTP status 401: Invalid API Key.";
        QTest::newRow("401 html") << rawReply(401, "<html><b>401</b></html>")
                                  << "The chat service answered with HTTP status 401.";
        QTest::newRow("401 empty") << rawReply(401, "") << "The chat service answered with HTTP status 401.";
        // A message that is not a string is left out, and the sentence ends after the status.
        QTest::newRow("error message array") << rawReply(500, R"({"error":{"message":["a"]}})")
                                             << "The chat service answered with HTTP status 500.";
        const QString unreadable = QStringLiteral("The chat service's reply could not be read.");
        QTest::newRow("empty 200") << rawReply(200, "") << unreadable;
        QTest::newRow("html 200") << rawReply(200, "<html><body>Hi</body></html>") << unreadable;
        // Half of a good reply is no longer valid JSON, though the HTTP answer itself came with
        // status 200.
        QTest::newRow("truncated") << rawReply(200, good.left(good.size() / 2)) << unreadable;
        QTest::newRow("top-level array") << rawReply(200, "[" + good + "]") << unreadable;
        QTest::newRow("object a number") << rawReply(200, R"({"object":1})") << unreadable;
        QTest::newRow("message an array")
            << rawReply(200, R"({"object":"chat.completion","choices":[{"message":["x"]}]})") << unreadable;
        QTest::newRow("choices empty") << rawReply(200, R"({"object":"chat.completion","choices":[]})")
                                       << unreadable;
        // Readable JSON of another kind is refused by the name in its object member.
        QTest::newRow("other object") << rawReply(200, R"({"object":"chat.completion.chunk","choices":[]})")
                                      << unreadable;
        const QString empty = QStringLiteral("The chat service's reply was empty.");
        // A reply without text is told apart from one that cannot be read; null, nothing and
        // blanks all count as empty, while a number is unreadable.
        QTest::newRow("content null") << rawReply(200, chatAnswerJson(QJsonObject{{"role", "assistant"},
                                                                                  {"content", QJsonValue()}}))
                                      << empty;
        QTest::newRow("content empty") << rawReply(200, ChatServer::chatAnswer("")) << empty;
        QTest::newRow("content blank") << rawReply(200, ChatServer::chatAnswer("\n  \n")) << empty;
        QTest::newRow("content a number")
            << rawReply(200, chatAnswerJson(QJsonObject{{"role", "assistant"}, {"content", 3}})) << unreadable;
        QTest::newRow("no answer") << rawReply(200, "", ChatServer::Reply::Silent)
                                   << "The chat service did not answer within 0.5 seconds.";
        // Bytes keep arriving here, so the time limit has to cover the whole exchange and not the
        // pause between two bytes.
        QTest::newRow("drip") << rawReply(200, good, ChatServer::Reply::Drip)
                              << "The chat service did not answer within 0.5 seconds.";
        // No end arrives, so the size limit has to stop the reading before the much longer time
        // limit does.
        QTest::newRow("endless") << rawReply(200, "", ChatServer::Reply::Endless)
                                 << "The chat service's reply was larger than 8 MiB and was cut off.";
        QTest::newRow("endless headers") << rawReply(200, "", ChatServer::Reply::EndlessHeaders)
                                         << GroqAPI::headersOversizeCause();
        QTest::newRow("endless status line") << rawReply(200, "", ChatServer::Reply::EndlessStatusLine)
                                             << GroqAPI::headersOversizeCause();
    }
    // One box naming the cause; history and transcript stay; the button sends again.
    void failures()
    {
        QFETCH(ChatServer::Reply, reply);
        QFETCH(QString, cause);
        server->chatReplies = {reply};
        wndConversation* w = open();
        // Short only where time is the bound: the others must meet theirs first.
        const bool slow = reply.mode == ChatServer::Reply::Silent || reply.mode == ChatServer::Reply::Drip;
        w->Groq->exchangeTimeoutMs = slow ? 500 : 30000;
        press(w);
        // Longer than the 30 seconds of the exchange, so that a missed size limit shows up as a
        // wrong cause and not as a missing box.
        QVERIFY(waitFor([] { return !TestSupport::ui().messages.isEmpty(); }, 40000));
        QTest::qWait(50);
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        const QString box = TestSupport::ui().messages.at(0);
        QVERIFY2(box.startsWith(kFailed + cause), qPrintable(box));
        QVERIFY(box.endsWith("\nPress \"Request The Translation\" to send it again."));
        // The failed prompt stays in the history and in the field, and nothing is added to the
        // transcript.
        QCOMPARE(w->Groq->messages().size(), 1);
        QVERIFY(w->ResponsesTextArea->toPlainText().isEmpty());
        QVERIFY(!w->UserMessageTextField->toPlainText().isEmpty());

        press(w);
        // The failed prompt and its repetition; the history is not cleaned up before sending
        // again.
        QCOMPARE(sentMessages(1).size(), 2);
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 3; }));
        // The transcript leaves out the first message alone, so the repeated prompt is shown here,
        // with two line ends, followed by the reply with three.
        QCOMPARE(w->ResponsesTextArea->toPlainText(), QStringLiteral("Translate from French to English: Bonjour le monde\n\nHello\n\n\n"));
        QCOMPARE(TestSupport::ui().messages.size(), 1);
    }

    // A fault met after the reply is shown (its token count) loses nothing: no box.
    void badUsageAfterReply()
    {
        // An array where the usage object belongs. By the time it is read the reply has already
        // been stored and shown, so the fault must not undo either.
        server->chatReplies = {rawReply(200, chatAnswerJson(QJsonObject{{"role", "assistant"}, {"content", "Hi"}},
                                                            QJsonArray{1}))};
        wndConversation* w = open();
        press(w);
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 2; }));
        QTest::qWait(50);
        QCOMPARE(w->ResponsesTextArea->toPlainText(), QStringLiteral("Hi\n\n\n"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void untrustedCertificate()
    {
        // Replaces the server made by init with one whose certificate is not among the trusted
        // ones. open() cannot be used, since it waits for a request and none gets through a
        // refused handshake.
        server = std::make_unique<ChatServer>(QStringLiteral("untrusted"));
        qputenv("ZELVIN_CHAT_HOST", server->host().toUtf8());
        App()->LanguageChosen = "French";
        App()->RecognisedString = "Bonjour";
        wndConversation* w = wndConversation::instance();
        // The attempt to fetch the model list, seen at the only stage it reaches.
        QVERIFY(waitFor([&] { return server->handshakes == 1; }));
        QTest::qWait(100);
        QVERIFY(TestSupport::ui().messages.isEmpty()); // the model list fails quietly
        QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        QVERIFY(waitFor([] { return !TestSupport::ui().messages.isEmpty(); }));
        QVERIFY2(TestSupport::ui().messages.at(0).startsWith(kFailed + "The chat service's certificate was refused: "),
                 qPrintable(TestSupport::ui().messages.at(0)));
        // The handshake failed both times, so neither request, nor any header with it, reached the
        // server.
        QVERIFY(server->requests.isEmpty());
    }

    void unusableSettings_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("cause");
        // %1 becomes the address of the running server, so the setting would lead somewhere real
        // if the unusable part were ignored.
        QTest::newRow("scheme") << "https://%1" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("path") << "%1/v1" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("user") << "user:secretpw@%1" << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("blank") << "%1 " << kDummyKey << GroqAPI::unusableHostCause();
        QTest::newRow("key") << "%1" << kDummyKey + "\nX: y" << GroqAPI::unusableKeyCause();
    }
    void unusableSettings()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, key);
        QFETCH(QString, cause);
        // Has to exist before the window, because the first refusal is logged while the window
        // opens.
        LogCapture log;
        qputenv("ZELVIN_CHAT_HOST", host.arg(server->host()).toUtf8());
        qputenv("ZELVIN_CHAT_API_KEY", key);
        App()->RecognisedString = "Bonjour";
        wndConversation* w = wndConversation::instance();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QTest::mouseClick(w->btnRequest, Qt::LeftButton);
        // Checked without waiting: the settings are judged before any connection, so the box is
        // there when the click returns.
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(TestSupport::ui().messages.at(0).startsWith(kFailed + cause));
        QTest::qWait(100);
        QCOMPARE(server->handshakes, 0);
        // One line for the model list at opening and one for the click.
        QCOMPARE(log.lines("zelvin.chat").filter("Nothing sent").size(), 2);
        // Searching for the first 20 characters finds a shortened key as well as the whole one.
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QString::fromLatin1(kDummyKey.left(20))) && !line.contains("secretpw"),
                     qPrintable(line));
    }

    void closedWithRequestInFlight()
    {
        server->chatFallback.mode = ChatServer::Reply::Silent;
        wndConversation* w = open();
        press(w);
        // Turns null when the window is destroyed, which is how its deletion after closing can be
        // observed.
        QPointer<wndConversation> watched = w;
        w->close();
        QVERIFY(waitFor([&] { return watched.isNull(); }));
        // The running request has to be dropped along with the window. The wait after it shows
        // that no late failure box comes from a window that is gone.
        QVERIFY(waitFor([&] { return server->openSockets() == 0; }));
        QTest::qWait(200);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void menus()
    {
        wndConversation* w = open();
        // The list stands in parentheses because the macro would otherwise split it at its commas.
        QCOMPARE(TestSupport::menuOutline(w->menuBar()), (QStringList{
            "FileMenu &File",
            "  FileSaveConversion &Save Translation",
            "  FileSeparator - hidden",
            "  FileQuit E&xit hidden",
            "EditMenu &Edit",
            "  EditUndo &Undo Ctrl+Z",
            "  EditSeparator1 -",
            "  EditCut Cu&t Ctrl+X",
            "  EditCopy &Copy Ctrl+C",
            "  EditPaste &Paste Ctrl+V",
            "  EditClear &Delete",
            "  EditSeparator2 -",
            "  EditSelectAll Select &All Ctrl+A",
            "StyleMenu &Style",
            "  StyleFontSize Font Size",
            "HelpMenu &Help",
            "  HelpAbout About",
        }));
        QCOMPARE(w->FileQuit()->objectName(), QStringLiteral("FileQuit"));
        QCOMPARE(w->HelpAbout()->text(), QStringLiteral("About"));
        QCOMPARE(w->EditUndo()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        // The four menus and their 13 entries, separators and hidden ones included, matching the
        // 17 lines above.
        QCOMPARE(TranslateMenuBar::items().size(), 17);

        w->StyleFontSize()->trigger();
        QVERIFY(wndFontSize::existing());
        QVERIFY(wndFontSize::existing()->isVisible());
        w->HelpAbout()->trigger(); // the main window's About, whatever it shows
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void save()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("translation.txt");
        wndConversation* w = open();

        // Cancelled: nothing written, nothing said.
        w->FileSaveConversion()->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QCOMPARE(TestSupport::ui().saveCalls.at(0).caption, QStringLiteral("Save Text File"));
        QCOMPARE(TestSupport::ui().saveCalls.at(0).filter, FileTypeGroup1::Text()->filter());
        QCOMPARE(TestSupport::ui().saveCalls.at(0).directory, SaveLocation::folder());
        QVERIFY(!QFile::exists(path));

        // Before any reply: an empty file.
        TestSupport::ui().saveAnswers << path;
        w->FileSaveConversion()->trigger();
        QCOMPARE(QFileInfo(path).size(), 0);

        // Over a longer file: replaced, U+00A0 kept, styles gone.
        QFile old(path);
        // A thousand bytes, far more than the new text, so that a file overwritten in place
        // without being cut would show its old tail.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'o'));
        old.close();
        w->Groq_ResponseReceived(w->Groq, "chat.completion",
                                 QJsonArray{QJsonObject{{"role", "user"}, {"content", "p"}},
                                            QJsonObject{{"role", "assistant"}, {"content", "a\u00A0b ```c```"}}});
        TestSupport::ui().saveAnswers << path;
        w->FileSaveConversion()->trigger();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds the transcript as plain UTF-8 text: the fence is gone, the no-break space
        // stays, and the three line ends of a reply are written too.
        QCOMPARE(saved.readAll(), QStringLiteral("a\u00A0b c\n\n\n").toUtf8());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // A place where no file can be made: a box, and an old file stays whole.
    void saveFailure()
    {
        QTemporaryDir dir;
        wndConversation* w = open();
        w->Groq_ResponseReceived(w->Groq, "chat.completion",
                                 QJsonArray{QJsonObject{{"role", "user"}, {"content", "p"}},
                                            QJsonObject{{"role", "assistant"}, {"content", "new"}}});
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("old");
        blocker.close();
        // The path leads through an ordinary file as if it were a folder, so saving fails on any
        // system and for any user.
        TestSupport::ui().saveAnswers << dir.filePath("file/inside.txt");
        w->FileSaveConversion()->trigger();
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(TestSupport::ui().messages.at(0).startsWith("Error saving file: "));

        // A read-only folder (root may write anyway, so only where it holds).
        const QString readOnly = dir.filePath("ro");
        QVERIFY(QDir().mkpath(readOnly));
        const QString target = readOnly + "/t.txt";
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        // Just the folder loses its write permission; the old file could still be opened for
        // writing. A save that fails here and leaves the file whole therefore depends on making a
        // new file in the folder, not on writing into the old one.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(readOnly + "/probe");
        // Finds out by trying whether the permission has any effect for the current user; if it
        // has none, the checks below are skipped.
        const bool folderIsReadOnly = !probe.open(QIODevice::WriteOnly);
        probe.remove();
        TestSupport::ui().saveAnswers << target;
        w->FileSaveConversion()->trigger();
        if (folderIsReadOnly) {
            QCOMPARE(TestSupport::ui().messages.size(), 2);
            QVERIFY(TestSupport::ui().messages.at(1).startsWith("Error saving file: "));
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("old"));
        }
        // Write permission has to come back, or the temporary folder could not remove its contents
        // at the end.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void fontSizeDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("16") << "16" << 16.0 << "16";
        // The exact size is applied, but the dialog shows it rounded to a whole number the next
        // time it opens.
        QTest::newRow("15.5") << "15.5" << 15.5 << "16";
        // Unusable input leaves the size at 14, closes the dialog all the same and shows no box.
        QTest::newRow("abc") << "abc" << 14.0 << "14";
        QTest::newRow("0") << "0" << 14.0 << "14";
        QTest::newRow("-3") << "-3" << 14.0 << "14";
        QTest::newRow("1e9") << "1e9" << 14.0 << "14";
    }
    void fontSizeDialog()
    {
        QFETCH(QString, typed);
        QFETCH(double, size);
        QFETCH(QString, shownAfter);
        wndConversation* w = open();
        w->StyleFontSize()->trigger();
        wndFontSize* dialog = wndFontSize::existing();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Set Font Size"));
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->txtFontSize->text(), QStringLiteral("14"));
        dialog->txtFontSize->setText(typed);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        QCOMPARE(w->FontSize(), size);
        QPointer<wndFontSize> closed = dialog;
        // OK destroys the dialog, so the next one is new and starts with the size now in use, not
        // with the text typed before.
        QVERIFY(waitFor([&] { return closed.isNull(); }));
        w->StyleFontSize()->trigger();
        QVERIFY(wndFontSize::existing());
        QCOMPARE(wndFontSize::existing()->txtFontSize->text(), shownAfter);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void fontSizeCancelKeepsText()
    {
        wndConversation* w = open();
        w->StyleFontSize()->trigger();
        wndFontSize* dialog = wndFontSize::existing();
        dialog->txtFontSize->setText("20");
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        // Cancel hides the dialog and does not destroy it. The same object comes back with the
        // typed 20 still in its field, although the window's size is still 14.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(w->FontSize(), 14.0);
        w->StyleFontSize()->trigger();
        QCOMPARE(wndFontSize::existing(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtFontSize->text(), QStringLiteral("20"));
        // Escape is Cancel; Return is OK.
        QTest::keyClick(dialog->txtFontSize, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        w->StyleFontSize()->trigger();
        QTest::keyClick(dialog->txtFontSize, Qt::Key_Return);
        // Return applies the text that outlived both Cancel and Escape.
        QCOMPARE(w->FontSize(), 20.0);
    }

    // Every appended run follows the transcript's size.
    void fontSizeReachesReplies()
    {
        wndConversation* w = open();
        w->setFontSize(22);
        press(w);
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 2; }));
        QTextCursor cursor(w->ResponsesTextArea->document());
        // Behind the first character, whose format the cursor then reports.
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().font().pointSizeF(), 22.0);
    }

    // The key goes into the Authorization header and nowhere else.
    void keyNowhereElse()
    {
        QTemporaryDir dir;
        const QString key = QString::fromLatin1(kDummyKey);
        // The first reply quotes the whole key in its error message, which would normally be
        // copied into the box. The second brings the opening letters of the key in ordinary text,
        // which is no reason to lose the reply.
        server->chatReplies = {rawReply(500, R"({"error":{"message":"bad key )" + kDummyKey + R"("}})"),
                               rawReply(200, ChatServer::chatAnswer("Hello " + key.left(3)))};
        LogCapture log;
        wndConversation* w = open("French", "Bonjour", kDummyKey);
        press(w);
        QVERIFY(waitFor([] { return !TestSupport::ui().messages.isEmpty(); }));
        press(w);
        QVERIFY(waitFor([&] { return w->Groq->messages().size() == 3; }));
        TestSupport::ui().saveAnswers << dir.filePath("t.txt");
        w->FileSaveConversion()->trigger();
        // Covers the request for the model list as well as both chat requests.
        for (const ChatServer::Request& request : std::as_const(server->requests))
            QCOMPARE(request.headers.value("authorization"), "Bearer " + kDummyKey);
        QFile saved(dir.filePath("t.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains(kDummyKey));
        for (const QString& text : TestSupport::ui().messages)
            QVERIFY2(!text.contains(key), qPrintable(text));
        QVERIFY(!w->windowTitle().contains(key));
        // Without any lines the loop below would pass with nothing checked.
        QVERIFY(!log.lines().isEmpty());
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(key), qPrintable(line));
    }
};

int main(int argc, char** argv)
{
    TranslationWindowTest test;
    return TestSupport::run(argc, argv, &test);
}
#include "tst_translationwindow.moc"
