// The reveal-message window, opened through Image Info Tools > "Decrypt A
// Message", and whole round trips: typed into the hide dialog, revealed in
// the window, through picture files too.
#include "stegotest.h"

#include <QTemporaryDir>

using namespace StegoTest;

namespace {

// A picture that holds message, hidden by the codec.
QImage holding(const QString& message, const QString& password = QString(), QSize size = QSize(120, 90))
{
    return StegoCodec::hide(pattern(size.width(), size.height()), message, password).picture;
}

// Adds one for each top-level widget that is a winDecryptSteganography and visible: the bool
// result of the && counts as 0 or 1. A window that is hidden but not yet deleted is therefore not
// counted.
int revealWindowsOpen()
{
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        open += qobject_cast<winDecryptSteganography*>(top) && top->isVisible();
    return open;
}

} // namespace

// Each test sets up a fresh main window whose picture holds a message or none, opens the reveal
// window from it and compares what is shown, copied and reported in boxes. Boxes go to the
// scripted Ui, which collects their texts in order, so a comparison with its whole list also
// proves that no other box came up.
class RevealWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so the recorded
    // messages and queued file answers of one row never reach the next.
    void init() { TestSupport::resetUi(); }
    // Runs even when a failed check has left the test early, so an open reveal window, with its
    // typed password and text, is not taken over by the next test.
    void cleanup() { closeRevealWindow(); }

    void form()
    {
        winImageViewer* w = TestSupport::windowWith(holding(QStringLiteral("x")));
        winDecryptSteganography* window = openRevealWindow(w);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - Decrypt a Message (Steganography)"));
        QCOMPARE(window->size(), QSize(750, 400));
        QCOMPARE(window->minimumSize(), QSize(64, 64));
        QCOMPARE(window->maximumSize(), QSize(32000, 32000));
        for (const Qt::WindowType hint :
             {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
            QVERIFY(window->windowFlags().testFlag(hint));
        QCOMPARE(window->findChild<QPushButton*>("btnDecrypt")->text(), QStringLiteral("Decrypt"));
        QCOMPARE(window->findChild<QPushButton*>("btnCopy")->text(), QStringLiteral("Copy Message"));
        QCOMPARE(window->findChild<QLabel*>("lblPassword")->text(), QStringLiteral("Password:"));
        QCOMPARE(window->findChild<QLabel*>("lblMessage")->text(), QStringLiteral("Message"));
        auto* password = window->findChild<QLineEdit*>("txtPassword");
        auto* message = window->findChild<QTextEdit*>("txtMessage");
        QVERIFY(password && message);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(password->inputMethodHints().testFlag(Qt::ImhSensitiveData));
        QCOMPARE(message->geometry(), QRect(20, 102, 710, 278));
        QCOMPARE(window->btnDecrypt->geometry(), QRect(598, 14, 132, 29));
        QCOMPARE(window->btnCopy->geometry(), QRect(598, 55, 132, 29));
        // Direct children only, so the check covers the controls themselves and not the inner
        // widgets of the text area, such as its viewport and scroll bars. Controls may still take
        // focus by click; only the Tab bit must be clear.
        for (QWidget* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(!(control->focusPolicy() & Qt::TabFocus), qPrintable(control->objectName()));
        // The window grows by 250 x 100, from 750 x 400. The buttons keep their size and move
        // right, 598 + 250 = 848, while the message area stretches both ways: 710 + 250 = 960 and
        // 278 + 100 = 378. The margins of 20 on the right and below stay.
        window->resize(1000, 500);
        QCOMPARE(window->btnDecrypt->geometry(), QRect(848, 14, 132, 29));
        QCOMPARE(window->btnCopy->geometry(), QRect(848, 55, 132, 29));
        QCOMPARE(password->geometry(), QRect(92, 20, 744, 22));
        QCOMPARE(message->geometry(), QRect(20, 102, 960, 378));
        // The caption has to follow the stretched area, so its centre is compared after the
        // resize.
        QCOMPARE(window->findChild<QLabel*>("lblMessage")->geometry().center().x(), message->geometry().center().x());
        // The main window stays usable beside it.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // One window while it is open, with what it holds; closed, a new empty one.
    void oneInstance()
    {
        winImageViewer* w = TestSupport::windowWith(holding(QStringLiteral("kept")));
        winDecryptSteganography* first = openRevealWindow(w);
        // The message was hidden without a password, so the typed one has no effect on the result.
        // It only leaves a mark in the field, by which the reopened window is recognised below.
        QCOMPARE(decryptWith(first, QStringLiteral("typed")), QStringLiteral("kept"));
        QCOMPARE(openRevealWindow(w), first);
        QCOMPARE(revealWindowsOpen(), 1);
        QCOMPARE(first->txtPassword->text(), QStringLiteral("typed"));
        QCOMPARE(FormControls::textOf(first->txtMessage), QStringLiteral("kept"));
        // A QPointer turns null when its object is destroyed. That shows closing deletes the
        // window and does not merely hide it; first must not be used after that point.
        QPointer<winDecryptSteganography> guard = first;
        closeRevealWindow();
        QVERIFY(guard.isNull());
        winDecryptSteganography* second = openRevealWindow(w);
        QVERIFY(second);
        QVERIFY(second->txtPassword->text().isEmpty());
        QVERIFY(FormControls::textOf(second->txtMessage).isEmpty());
        QCOMPARE(revealWindowsOpen(), 1);
    }

    void noPicture()
    {
        winImageViewer* w = TestSupport::windowWith(pattern(20, 20));
        // The main window is set up with a real picture first and loses it only here, so the
        // command is reached in its usual state and has to notice the null image itself.
        w->mypict = QImage();
        QVERIFY(!openRevealWindow(w));
        // Exactly one box, and the busy label must be down again although the command ended early.
        QCOMPARE(TestSupport::ui().messages, QStringList{StegoCodec::kNoPicture});
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Each press reads the main window's picture as it is then; a failed
    // press shows its box and keeps the text; Copy copies that text.
    void currentPicturePerPress()
    {
        winImageViewer* w = TestSupport::windowWith(holding(QStringLiteral("first")));
        winDecryptSteganography* window = openRevealWindow(w);
        QCOMPARE(decryptWith(window, QString()), QStringLiteral("first"));
        // The document changes behind the open window, with no notice given to it. The next press
        // must find the new picture, which fails if the window kept a copy from when it was
        // opened.
        w->mypict = holding(QStringLiteral("second"));
        QCOMPARE(decryptWith(window, QString()), QStringLiteral("second"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        w->mypict = filled(850, 587); // the white start-up picture: flag 255, length 4,294,967,295
        QCOMPARE(decryptWith(window, QString()), QStringLiteral("second"));
        QCOMPARE(TestSupport::ui().messages, QStringList{StegoCodec::kInvalidLength});
        w->mypict = QImage(); // no picture at all: a box, never a crash
        QCOMPARE(decryptWith(window, QString()), QStringLiteral("second"));
        // The scripted Ui keeps adding to its list within one test, so the box of the earlier
        // press is still in front of the new one.
        QCOMPARE(TestSupport::ui().messages, (QStringList{StegoCodec::kInvalidLength, StegoCodec::kNoPicture}));
        // Emptied first, so that the text found afterwards can only have come from the button.
        QGuiApplication::clipboard()->clear();
        click(window->btnCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Each row pairs the password used for hiding with the one typed for revealing. When box is
    // set, that box must appear and the area stays empty; otherwise some text shows, and same
    // tells whether it is the message.
    void passwords_data()
    {
        QTest::addColumn<QString>("hiddenWith");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box"); // empty: the text shows
        QTest::addColumn<bool>("same");   // the text is the message
        QTest::newRow("none, none") << QString() << QString() << QString() << true;
        QTest::newRow("none, one typed is ignored") << QString() << QStringLiteral("any") << QString() << true;
        QTest::newRow("the password") << QStringLiteral("k3y") << QStringLiteral("k3y") << QString() << true;
        // A wrong password is not reported: no box comes up, and the area shows other text in
        // place of the message.
        QTest::newRow("a wrong one") << QStringLiteral("k3y") << QStringLiteral("key") << QString() << false;
        // The trailing blank is part of the password, so trimming the field anywhere on the way
        // would make this row reveal the message and fail.
        QTest::newRow("a blank more") << QStringLiteral("k3y") << QStringLiteral("k3y ") << QString() << false;
        QTest::newRow("none typed") << QStringLiteral("k3y") << QString() << StegoCodec::kNeedsPassword << false;
    }
    void passwords()
    {
        QFETCH(QString, hiddenWith);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(bool, same);
        const QString message = QStringLiteral("The quick brown fox");
        winImageViewer* w = TestSupport::windowWith(holding(message, hiddenWith));
        winDecryptSteganography* window = openRevealWindow(w);
        const QString shown = decryptWith(window, typed);
        // These rows end here, since there is no revealed text to compare.
        if (!box.isEmpty()) {
            QCOMPARE(TestSupport::ui().messages, QStringList{box});
            QVERIFY(shown.isEmpty());
            return;
        }
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // Even under a wrong password the text has as many characters as the message, here 19.
        // Only the characters differ, so the length alone says nothing about the password.
        QCOMPARE(shown.size(), message.size());
        QCOMPARE(shown == message, same);
    }

    // Revealed bytes are plain text: markup stays literal, NUL and controls
    // are copied as they were hidden, an empty message empties the area.
    void plainText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("markup") << QStringLiteral("<b>x</b>");
        // The length 9 must be given: without it fromLatin1 would stop at the NUL and the row
        // would test just "a". The nine are a, NUL, b, CR, LF, c, CR, d and the control character
        // 1.
        QTest::newRow("NUL and controls") << QString::fromLatin1("a\0b\r\nc\rd\x01", 9);
        QTest::newRow("empty") << QString();
    }
    void plainText()
    {
        QFETCH(QString, message);
        // Another text is revealed first, so for the empty row an empty area proves that the press
        // cleared it, not that it was never filled.
        winImageViewer* w = TestSupport::windowWith(holding(QStringLiteral("earlier")));
        winDecryptSteganography* window = openRevealWindow(w);
        decryptWith(window, QString());
        w->mypict = holding(message);
        decryptWith(window, QString());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(window->txtMessage->document()->isEmpty());
            // Copying from the emptied area gives the box for missing text, just as before the
            // first press.
            click(window->btnCopy);
            QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("There is not any text to copy.")});
            return;
        }
        // Read as markup, "<b>x</b>" would show as a bold "x".
        if (message.startsWith(u'<'))
            QCOMPARE(FormControls::textOf(window->txtMessage), message);
        // The row with controls is compared through the clipboard only. A text document turns line
        // ends into paragraph breaks, so CR LF and a lone CR can't be read back from the area
        // itself as they were hidden.
        click(window->btnCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
    }

    // Copy takes what the area holds: nothing yet, or the user's own edits.
    void copyMessage()
    {
        winImageViewer* w = TestSupport::windowWith(holding(QStringLiteral("shown")));
        winDecryptSteganography* window = openRevealWindow(w);
        // A known text on the clipboard shows that a refused copy leaves it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        click(window->btnCopy);
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("There is not any text to copy.")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        decryptWith(window, QString());
        // The cursor goes to the end so that the typed text follows "shown" and is not put in
        // front of it.
        window->txtMessage->moveCursor(QTextCursor::End);
        type(window->txtMessage, QStringLiteral(" and\nedited"));
        click(window->btnCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("shown and\nedited"));
        window->txtMessage->clear();
        // A blank and a line break count as text: only a wholly empty area is refused, and nothing
        // is trimmed on the way to the clipboard.
        type(window->txtMessage, QStringLiteral(" \n"));
        click(window->btnCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" \n"));
    }

    // Typed into the hide dialog, revealed in the window, copied: the same text.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("Meet at noon.") << QString();
        QTest::newRow("password") << QStringLiteral("Meet at noon.") << QStringLiteral("swordfish");
        // Covers message characters up to U+00FF, the top of Latin-1, and a password outside
        // ASCII. The no-break space must not come back as a plain one.
        QTest::newRow("Latin-1 and a no-break space")
            << QStringLiteral("Gr\u00FC\u00DFe, caf\u00E9, \u00FF\u00A0!") << QStringLiteral("\u00E9t\u00E9");
        QTest::newRow("several lines") << QStringLiteral("one\ntwo\n\nfour") << QStringLiteral("p");
    }
    void roundTrips()
    {
        QFETCH(QString, message);
        QFETCH(QString, password);
        winImageViewer* w = TestSupport::windowWith(pattern(160, 120));
        // The dialog works on the picture of this main window, and the reveal window then reads
        // the same one, so no file lies between the two steps here.
        QVERIFY(hideThroughDialog(w, message, password));
        winDecryptSteganography* window = openRevealWindow(w);
        QCOMPARE(decryptWith(window, password), message);
        click(window->btnCopy);
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
    }

    // Hidden, saved, opened again, revealed: the lossless formats keep the
    // message, JPEG does not.
    void throughFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("png") << "hidden.png" << true;
        QTest::newRow("bmp") << "hidden.bmp" << true;
        QTest::newRow("tiff") << "hidden.tif" << true;
        QTest::newRow("jpeg") << "hidden.jpg" << false;
    }
    void throughFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString message = QStringLiteral("Stored in the file, caf\u00E9.");
        winImageViewer* w = TestSupport::windowWith(pattern(160, 120));
        QVERIFY(hideThroughDialog(w, message, QStringLiteral("pw")));
        const QString path = dir.filePath(name);
        // Answers are queued before the command is triggered, because the scripted Ui hands them
        // out when the command asks for a file name.
        TestSupport::ui().saveAnswers << path;
        w->menuItem(QStringLiteral("FileSaveAs"))->trigger();
        w->mypict = pattern(160, 120); // something else, until the file is read back
        TestSupport::ui().openAnswers << path;
        w->menuItem(QStringLiteral("FileLoad"))->trigger();
        // One box over hiding, saving and loading together, so a save or load that reported
        // trouble would fail here and not show up later as a lost message.
        QCOMPARE(TestSupport::ui().messages, QStringList{kDone});
        QCOMPARE(w->OriginalFile, path);
        winDecryptSteganography* window = openRevealWindow(w);
        const QString shown = decryptWith(window, QStringLiteral("pw"));
        // For JPEG the test asks only that the text differs from the message. Whether the reveal
        // ends with other text or with a box is left open.
        QCOMPARE(shown == message, kept);
    }
};

// Supplies main, which runs the slots above under the program's real application object with the
// scripted Ui installed.
ZELVIN_TEST_MAIN(RevealWindowTest)
#include "tst_revealwindow.moc"
