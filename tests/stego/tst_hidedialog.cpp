// The hide-message dialog, opened through Image Info Tools > "Encrypt A
// Message": its form, its refusals, its ways out, and the command around it
// (undo copy, zoom, the success box).
#include "stegotest.h"

#include <QScrollBar>

using namespace StegoTest;

namespace {

QString revealed(const QImage& picture, const QString& password)
{
    const StegoResult result = StegoCodec::reveal(picture, password);
    if (const StegoError* error = std::get_if<StegoError>(&result))
        return QStringLiteral("error: ") + error->ErrorMessage;
    return std::get<QString>(result);
}

// count characters in lines of 100, line breaks included.
QString longMessage(qsizetype count)
{
    QString text(count, u'x');
    for (qsizetype i = 99; i < count; i += 100)
        text[i] = u'\n';
    return text;
}

QRect geometryOf(QWidget* dialog, const char* name)
{
    return dialog->findChild<QWidget*>(QString::fromLatin1(name))->geometry();
}

} // namespace

class HideDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    // The six named controls, the masked field, the title, the frame.
    void form()
    {
        winImageViewer* w = TestSupport::windowWith(pattern(60, 40));
        QVERIFY(withHideDialog(w, [&](winEncryptSteganography* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Encrypt a Message (Steganography)"));
            QCOMPARE(d->size(), QSize(750, 400));
            QCOMPARE(d->minimumSize(), QSize(64, 64));
            QCOMPARE(d->maximumSize(), QSize(32000, 32000));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QCOMPARE(d->findChild<QPushButton*>("btnOK")->text(), QStringLiteral("OK"));
            QCOMPARE(d->findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("Cancel"));
            QCOMPARE(d->findChild<QLabel*>("lblPassword")->text(), QStringLiteral("Password:"));
            QCOMPARE(d->findChild<QLabel*>("lblMessage")->text(), QStringLiteral("Message"));
            auto* password = d->findChild<QLineEdit*>("txtPassword");
            auto* message = d->findChild<QTextEdit*>("txtMessage");
            QVERIFY(password && message);
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            QVERIFY(password->inputMethodHints().testFlag(Qt::ImhSensitiveData));
            QVERIFY(password->text().isEmpty());
            QVERIFY(message->document()->isEmpty());
            QCOMPARE(message->geometry(), QRect(20, 91, 710, 289));
            QCOMPARE(geometryOf(d, "btnOK"), QRect(670, 20, 60, 29));
            QCOMPARE(geometryOf(d, "btnCancel"), QRect(598, 20, 60, 29));
            QCOMPARE(password->geometry(), QRect(92, 20, 494, 22));
            for (QWidget* control : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                QVERIFY2(!(control->focusPolicy() & Qt::TabFocus), qPrintable(control->objectName()));
            // Grown: the buttons keep to the right, the field and the area stretch.
            d->resize(1000, 500);
            QCOMPARE(geometryOf(d, "btnOK"), QRect(920, 20, 60, 29));
            QCOMPARE(geometryOf(d, "btnCancel"), QRect(848, 20, 60, 29));
            QCOMPARE(password->geometry(), QRect(92, 20, 744, 22));
            QCOMPARE(message->geometry(), QRect(20, 91, 960, 389));
            const QRect caption = geometryOf(d, "lblMessage");
            QCOMPARE(caption.center().x(), message->geometry().center().x());
            QVERIFY(caption.bottom() < message->y());
            // Tab types no tab character.
            message->setFocus();
            QTest::keyClick(message, Qt::Key_Tab);
            QVERIFY(!FormControls::textOf(message).contains(u'\t'));
            d->btnCancel_Pressed();
        }));
    }

    // Built from the product title each time, never doubled; fields start empty.
    void freshEveryOpening()
    {
        winImageViewer* w = TestSupport::windowWith(pattern(60, 40));
        QPointer<winEncryptSteganography> first;
        QVERIFY(withHideDialog(w, [&](winEncryptSteganography* d) {
            first = d;
            type(d->txtMessage, QStringLiteral("typed"));
            type(d->txtPassword, QStringLiteral("secret"));
            click(d->btnCancel);
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(withHideDialog(w, [&](winEncryptSteganography* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Encrypt a Message (Steganography)"));
            QVERIFY(FormControls::textOf(d->txtMessage).isEmpty());
            QVERIFY(d->txtPassword->text().isEmpty());
            click(d->btnCancel);
        }));
    }

    // OK hides the message in a new picture, shown at the zoom from before,
    // with the two-line box while the busy label is up; Undo gives back the
    // picture from before.
    void okHides()
    {
        // Notes whether the busy label showed while each message was up.
        auto watching = std::make_unique<TestSupport::WatchingUi>(TestSupport::busyLabelShows);
        TestSupport::WatchingUi* ui = watching.get();
        // The scripted Ui comes back however the test ends.
        std::shared_ptr<Ui> previous(Ui::install(std::move(watching)).release(),
                                     [](Ui* scripted) { Ui::install(std::unique_ptr<Ui>(scripted)); });
        const QImage before = pattern(300, 200);
        winImageViewer* w = TestSupport::windowWith(before);
        w->Canvas1->setZoomFactor(1.5);
        w->ModalResult = 0;
        QVERIFY(hideThroughDialog(w, QStringLiteral("two\nlines"), QStringLiteral("pw")));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(ui->messages, QStringList{kDone});
        QCOMPARE(ui->messages.first().split(u'\n').size(), 2);
        QCOMPARE(ui->seen, QList<bool>{true});
        QVERIFY(!w->lblWorking->isVisible());
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.5);
        QCOMPARE(w->Canvas1->Pic().cacheKey(), w->mypict.cacheKey());
        QCOMPARE(revealed(w->mypict, QStringLiteral("pw")), QStringLiteral("two\nlines"));
        QCOMPARE(w->UndoMypict, before);
        w->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w->mypict, before);
    }

    // Every way out but OK answers 0, whatever the last dialog answered, and
    // leaves the document and the undo copy as they were.
    void waysOutButOk_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("window manager") << "close";
    }
    void waysOutButOk()
    {
        QFETCH(QString, way);
        winImageViewer* w = TestSupport::windowWith(pattern(200, 100));
        QVERIFY(hideThroughDialog(w, QStringLiteral("first"), QString()));
        QCOMPARE(w->ModalResult, 1);
        TestSupport::resetUi();
        const QImage picture = w->mypict;
        const QImage undo = w->UndoMypict;
        QVERIFY(withHideDialog(w, [&](winEncryptSteganography* d) {
            type(d->txtMessage, QStringLiteral("second"));
            if (way == QLatin1String("Cancel"))
                click(d->btnCancel);
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        }));
        QCOMPARE(w->ModalResult, 0);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QVERIFY(!w->lblWorking->isVisible());
        QCOMPARE(revealed(w->mypict, QString()), QStringLiteral("first"));
    }

    // Refused with a box: the dialog stays open, nothing changes, and the
    // user may still Cancel.
    void refusals_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("pasted"); // pasted into the message area
        QTest::addColumn<QString>("box");
        QTest::newRow("empty") << QSize(50, 50) << QString()
                               << QStringLiteral("You do not have a message to encrypt.");
        QTest::newRow("euro") << QSize(50, 50) << QStringLiteral("5 \u20AC")
                              << QStringLiteral("The message contains \"\u20AC\", which cannot be hidden. Only "
                                                "characters with codes 0 to 255 (Latin-1) come back as they were "
                                                "typed.");
        QTest::newRow("emoji") << QSize(50, 50) << QStringLiteral("\U0001F600")
                               << QStringLiteral("The message contains \"\U0001F600\", which cannot be hidden. Only "
                                                 "characters with codes 0 to 255 (Latin-1) come back as they were "
                                                 "typed.");
        QTest::newRow("too long") << QSize(50, 50) << longMessage(10'000'001)
                                  << QStringLiteral("The message has 10000001 characters, but at most 10000000 can "
                                                    "be read back from a picture.");
        QTest::newRow("too small") << QSize(6, 3) << QStringLiteral("Hi")
                                   << QStringLiteral("Image is too small to store the message. Need 19 pixels, but "
                                                     "image has only 18 pixels.");
        QTest::newRow("exactly enough is no refusal") << QSize(19, 1) << QStringLiteral("Hi") << QString();
    }
    void refusals()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, pasted);
        QFETCH(QString, box);
        winImageViewer* w = TestSupport::windowWith(pattern(picture.width(), picture.height()));
        const QImage before = w->mypict;
        const QImage undoBefore = w->UndoMypict;
        w->ModalResult = 1; // as an earlier dialog left it
        bool stayedOpen = false;
        QVERIFY(withHideDialog(w, [&](winEncryptSteganography* d) {
            if (!pasted.isEmpty())
                paste(d->txtMessage, pasted);
            QCOMPARE(FormControls::textOf(d->txtMessage), pasted);
            click(d->btnOK);
            stayedOpen = d->isVisible();
            if (stayedOpen) {
                QCOMPARE(w->mypict.cacheKey(), before.cacheKey());
                click(d->btnCancel);
            }
        }));
        if (box.isEmpty()) {
            QVERIFY(!stayedOpen);
            QCOMPARE(TestSupport::ui().messages, QStringList{kDone});
            QCOMPARE(revealed(w->mypict, QString()), pasted);
            return;
        }
        QVERIFY(stayedOpen);
        QCOMPARE(TestSupport::ui().messages, QStringList{box});
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict.cacheKey(), before.cacheKey());
        QCOMPARE(w->UndoMypict.cacheKey(), undoBefore.cacheKey());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Blanks and line breaks are a message; a line break is hidden as "\n",
    // a no-break space as U+00A0; the password as typed, blanks and all.
    void typedTextAsItStands()
    {
        winImageViewer* w = TestSupport::windowWith(pattern(100, 100));
        const QString message = QStringLiteral(" \n \u00A0caf\u00E9\n");
        QVERIFY(hideThroughDialog(w, message, QStringLiteral(" pw ")));
        QCOMPARE(revealed(w->mypict, QStringLiteral(" pw ")), message);
        QVERIFY(revealed(w->mypict, QStringLiteral("pw")) != message);
    }

    // No picture: the box, no dialog, no undo copy, the busy label off.
    void noPicture()
    {
        winImageViewer* w = TestSupport::windowWith(pattern(30, 30));
        const QImage undo = w->UndoMypict;
        w->mypict = QImage();
        QVERIFY(!withHideDialog(w, [](winEncryptSteganography* d) { d->reject(); }));
        QCOMPARE(TestSupport::ui().messages, QStringList{StegoCodec::kNoPicture});
        QCOMPARE(w->UndoMypict.cacheKey(), undo.cacheKey());
        QVERIFY(w->mypict.isNull());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The start-up prompt picture is a picture like any other.
    void startUpPicture()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        QVERIFY(hideThroughDialog(w, QStringLiteral("on the prompt"), QString()));
        QCOMPARE(revealed(w->mypict, QString()), QStringLiteral("on the prompt"));
    }

    // Neither the password nor the message reaches any log, the content
    // category aside, which is off.
    void nothingSecretLogged()
    {
        static QStringList captured;
        captured.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zelvin.*=true\nzelvin.content=false"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { captured << text; });
        winImageViewer* w = TestSupport::windowWith(pattern(200, 200));
        QVERIFY(hideThroughDialog(w, QStringLiteral("very private words"), QStringLiteral("s3cr3t-pw")));
        winDecryptSteganography* window = openRevealWindow(w);
        QVERIFY(window);
        QCOMPARE(decryptWith(window, QStringLiteral("s3cr3t-pw")), QStringLiteral("very private words"));
        closeRevealWindow();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!captured.isEmpty()); // the command did log
        for (const QString& line : std::as_const(captured)) {
            QVERIFY2(!line.contains(QStringLiteral("s3cr3t")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("private")), qPrintable(line));
        }
    }
};

ZELVIN_TEST_MAIN(HideDialogTest)
#include "tst_hidedialog.moc"
