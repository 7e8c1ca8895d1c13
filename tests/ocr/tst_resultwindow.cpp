/*
 * Drives the window that shows recognised text and checks its starting state, layout, font size
 * field, translate button, saving, menus and closing. Most tests build their window through
 * newWindow, act on its widgets or menu actions and compare the result at once or after waiting
 * for events. Dialog answers and messages pass through TestSupport::ui(), so an answer has to be
 * queued before the action that asks for it. State shared between tests is reset in init, and
 * cleanup closes the windows they leave. The last test starts a separate program and judges it by
 * its output and exit code.
 */
#include "testsupport.h"

#include "ocrtesthelpers.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "ocr/menubarocr.h"
#include "ocr/windowocr.h"
#include "translate/wndconversation.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace OcrTest;

namespace {

// Maps into the window's coordinates because a widget's own geometry is relative to its parent.
// Only then can rectangles of widgets with different parents be compared.
QRect geometryIn(QWidget* widget, QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

class OcrResultWindowTest : public QObject {
    Q_OBJECT

private:
    winImageViewer* main = nullptr;

    // Callers don't delete the window; cleanup closes it. Setting the text through setPlainText
    // also clears the undo history, so an undo in a test can't go back past the text given here.
    WindowOCR* newWindow(const QString& text = QString())
    {
        auto* window = new WindowOCR();
        window->show();
        window->EditField1->setPlainText(text);
        return window;
    }

private slots:
    // Runs once before the first test, so the tests share a single main window.
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    void init()
    {
        TestSupport::resetUi();
        // The chosen language belongs to the application, not to a window, so a value set by
        // translateButton would otherwise carry over into the next test.
        App()->LanguageChosen.clear();
    }
    // Runs after a failed test too. A failing QCOMPARE or QVERIFY returns from the test at once,
    // so closing windows at the end of each test body would be skipped.
    void cleanup() { closeResultWindows(); }

    void startState()
    {
        WindowOCR* w = newWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Result"));
        QVERIFY(w->CheckBox2->isChecked());
        QVERIFY(!w->CheckBox1->isChecked());
        QCOMPARE(w->CheckBox2->text(), QStringLiteral("Show rectangles"));
        QCOMPARE(w->CheckBox1->text(), QStringLiteral("Show Confidence (red is bad, green is good)"));
        QCOMPARE(w->txtFontSize->text(), QStringLiteral("12"));
        QCOMPARE(w->lblFontSize->text(), QStringLiteral("Font Size:"));
        QCOMPARE(w->btnTranslateToEnglish->text(), QStringLiteral("Translate To English"));
        QCOMPARE(w->EditField1->font().pointSize(), 12);
        QVERIFY(w->EditField1->toPlainText().isEmpty());
        QVERIFY(w->width() >= WindowOCR::kMinWidth);
    }

    // The picture with its check boxes sits beside the text, not under it,
    // at its given size; the top row stays clear of both.
    void layoutShowsEverything()
    {
        WindowOCR* w = newWindow();
        // Positions are read only once the window is on screen, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect text = geometryIn(w->EditField1, w);
        QWidget* const others[] = {w->Out, w->CheckBox1, w->CheckBox2, w->txtFontSize, w->lblFontSize,
                                   w->btnTranslateToEnglish};
        for (QWidget* control : others) {
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
            // Touching edges are allowed: a control 100 wide at x 0 covers 0 to 99 and doesn't
            // intersect one that starts at x 100.
            QVERIFY2(!geometryIn(control, w).intersects(text), qPrintable(control->objectName()));
            QVERIFY2(w->rect().contains(geometryIn(control, w)), qPrintable(control->objectName()));
        }
        // The loop compares each control with the text only, so these neighbours need checks of
        // their own.
        QVERIFY(!geometryIn(w->CheckBox1, w).intersects(geometryIn(w->CheckBox2, w)));
        QVERIFY(!geometryIn(w->Out, w).intersects(geometryIn(w->CheckBox1, w)));
        QVERIFY(w->Out->width() >= WindowOCR::kCanvasWidth);
        QVERIFY(w->Out->height() >= WindowOCR::kCanvasHeight);
        QVERIFY(w->EditField1->width() >= 300);
    }

    // Only whole sizes from 1 to 400 apply; anything else keeps the size.
    void fontSize_data()
    {
        // A refused entry expects 12 because each row gets a new window, which starts at that
        // size. The rows 400 and 401 sit on either side of the upper limit, 1 and 0 on either side
        // of the lower one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("20") << "20" << 20;
        QTest::newRow("400") << "400" << 400;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("0") << "0" << 12;
        QTest::newRow("401") << "401" << 12;
        QTest::newRow("letters") << "big" << 12;
        QTest::newRow("fraction") << "9.5" << 12;
        QTest::newRow("empty") << "" << 12;
        QTest::newRow("negative") << "-4" << 12;
    }
    void fontSize()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        WindowOCR* w = newWindow("text");
        w->txtFontSize->setText(text);
        // No events are processed in between, so the size has to change within setText itself.
        QCOMPARE(w->EditField1->font().pointSize(), size);
    }

    // Each key press applies at once: "2" gives 2, "20" gives 20, the first Backspace returns to
    // "2", and the second leaves an empty field that keeps the last valid size.
    void fontSizeFollowsTyping()
    {
        WindowOCR* w = newWindow("text");
        w->txtFontSize->clear();
        QTest::keyClick(w->txtFontSize, Qt::Key_2);
        QCOMPARE(w->EditField1->font().pointSize(), 2);
        QTest::keyClick(w->txtFontSize, Qt::Key_0);
        QCOMPARE(w->EditField1->font().pointSize(), 20);
        QTest::keyClick(w->txtFontSize, Qt::Key_Backspace);
        QTest::keyClick(w->txtFontSize, Qt::Key_Backspace); // empty: stays 2
        QCOMPARE(w->EditField1->font().pointSize(), 2);
    }

    void translateButton_data()
    {
        QTest::addColumn<QString>("language");
        // An empty list also means that a translation window is expected. "Middle English" makes
        // sure the language is compared as a whole, not searched for the word English.
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("English") << "English" << QStringList{"It is already in English"};
        QTest::newRow("Middle English") << "Middle English" << QStringList{};
        QTest::newRow("none chosen yet") << "" << QStringList{};
        QTest::newRow("Deutsch") << "Deutsch" << QStringList{};
    }
    void translateButton()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, messages);
        App()->LanguageChosen = language;
        App()->RecognisedString = "Hallo Welt";
        qputenv("ZELVIN_CHAT_HOST", "127.0.0.1:9"); // its model-list request stays on this machine
        WindowOCR* w = newWindow("Hallo Welt");
        w->btnTranslateToEnglish->click();
        QCOMPARE(TestSupport::ui().messages, messages);
        QVERIFY(w->isVisible());
        // Any other language opens the translation window with its prompt.
        wndConversation* translation = wndConversation::existing();
        QCOMPARE(translation != nullptr, messages.isEmpty());
        if (translation) {
            QVERIFY(translation->isVisible());
            // With no language chosen the name is empty, so the expected title has two spaces
            // between "of" and "to".
            QCOMPARE(translation->windowTitle(), "Zelvin OCR - Translation of " + language + " to English");
            // Removed here so that the next row's check can't find this row's window.
            delete translation;
        }
    }

    // File > Save Text As writes the edited text as UTF-8 into the chosen file.
    void saveTextAs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("result.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // These 49 bytes outnumber the 47 of the new text in UTF-8. If the file weren't truncated
        // on saving, its last two bytes would remain and the comparison below would fail.
        old.write("an older, longer file that is replaced as a whole");
        old.close();

        WindowOCR* w = newWindow("recognised");
        const QString edited = QString::fromUtf8("Grüße aus Zürich — ✓ 日本\nsecond line\n");
        // Replaces the text the window was opened with, so the saved file shows that the control's
        // current content is written.
        w->EditField1->setPlainText(edited);
        TestSupport::ui().saveAnswers << path;
        w->FileSaveAs()->trigger();

        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QCOMPARE(TestSupport::ui().saveCalls.first().filter, FileTypes1::TextPlain()->filter());
        // The recorded directory is a full path that ends in the suggested file name, so both
        // parts are checked from it.
        const QFileInfo suggested(TestSupport::ui().saveCalls.first().directory);
        QCOMPARE(suggested.fileName(), QStringLiteral("OCR-Text.txt"));
        QVERIFY(suggested.isAbsolute() && suggested.absoluteDir().exists());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), edited.toUtf8());
    }

    void saveTextAsCancelled()
    {
        WindowOCR* w = newWindow("text");
        // No answer is queued, which stands for a cancelled dialog. The action still returns true,
        // as it does in saveTextAsFails, so the result doesn't tell whether a file was written.
        QVERIFY(w->_FileSaveAs_Action());
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void saveTextAsFails()
    {
        QTemporaryDir dir;
        WindowOCR* w = newWindow("text");
        // The parent folders don't exist, so the file can't be created.
        TestSupport::ui().saveAnswers << dir.filePath("no/such/folder/result.txt");
        QVERIFY(w->_FileSaveAs_Action());
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(TestSupport::ui().messages.first().startsWith("Error saving file: "));
        QCOMPARE(w->EditField1->toPlainText(), QStringLiteral("text"));
    }

    // Each window's Save Text As saves its own text.
    void saveFromTwoWindows()
    {
        QTemporaryDir dir;
        WindowOCR* first = newWindow("first window");
        WindowOCR* second = newWindow("second window");
        // Answers are used in order: a.txt for the first save, b.txt for the second. Both windows
        // are open before either saves, so taking the text from the newest window would put the
        // wrong text into a.txt.
        TestSupport::ui().saveAnswers << dir.filePath("a.txt") << dir.filePath("b.txt");
        first->FileSaveAs()->trigger();
        second->FileSaveAs()->trigger();
        QFile a(dir.filePath("a.txt")), b(dir.filePath("b.txt"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("first window"));
        QCOMPARE(b.readAll(), QByteArray("second window"));
    }

    void menuBar()
    {
        WindowOCR* w = newWindow();
        // Each entry gives the object name, the text and any shortcut; items are indented under
        // their menu, and a separator shows as "-".
        const QStringList expected = {
            "FileMenu &File",
            "  FileSaveAs Save Text As",
            "EditMenu &Edit",
            "  EditUndo &Undo Ctrl+Z",
            "  EditSeparator1 -",
            "  EditCut Cu&t Ctrl+X",
            "  EditCopy &Copy Ctrl+C",
            "  EditPaste &Paste Ctrl+V",
            "  EditClear &Delete",
            "  EditSeparator2 -",
            "  EditSelectAll Select &All Ctrl+A",
            "HelpMenu &Help",
            "  HelpAbout About",
        };
        QCOMPARE(TestSupport::menuOutline(w->menuBar()), expected);
        QCOMPARE(w->HelpAbout(), w->menuBar()->findChild<QAction*>("HelpAbout"));
        QCOMPARE(w->EditSeparator2()->isSeparator(), true);
        // Two windows, two bars of the same shape.
        WindowOCR* other = newWindow();
        QVERIFY(other->menuBar() != w->menuBar());
        QCOMPARE(TestSupport::menuOutline(other->menuBar()), expected);
        // About runs the main window's About command and keeps the window.
        w->HelpAbout()->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // The Edit items work on the text control that has the focus.
    void editItems()
    {
        WindowOCR* w = newWindow("alpha beta");
        w->activateWindow();
        // A widget gets the application's focus only while its window is active, so the focus
        // check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->EditField1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->EditField1));

        w->EditSelectAll()->trigger();
        QCOMPARE(w->EditField1->textCursor().selectedText(), QStringLiteral("alpha beta"));
        w->EditCopy()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha beta"));
        // Deletes the selection, which copying left in place; a single undo brings it all back.
        w->EditClear()->trigger();
        QVERIFY(w->EditField1->toPlainText().isEmpty());
        w->EditUndo()->trigger();
        QCOMPARE(w->EditField1->toPlainText(), QStringLiteral("alpha beta"));
        w->EditSelectAll()->trigger();
        w->EditCut()->trigger();
        QVERIFY(w->EditField1->toPlainText().isEmpty());
        w->EditPaste()->trigger();
        // The first paste leaves the cursor behind the inserted text, so the second one appends
        // and the text appears twice without a gap.
        w->EditPaste()->trigger();
        QCOMPARE(w->EditField1->toPlainText(), QStringLiteral("alpha betaalpha beta"));

        // In the size field they act on the field.
        w->txtFontSize->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtFontSize));
        w->EditSelectAll()->trigger();
        w->EditClear()->trigger();
        QVERIFY(w->txtFontSize->text().isEmpty());
    }

    void closingDeletesWindow()
    {
        // QPointer turns null when the window is destroyed. The check below keeps processing
        // events, since deletion may come only after close has returned.
        QPointer<WindowOCR> w = newWindow("text");
        w->close();
        QTRY_VERIFY(w.isNull());
    }

    // A whole run quit with a result window open: the engine ends before the
    // program, so the engine library reports no leaked language data.
    void quitWithResultWindowOpen()
    {
        QTemporaryDir dir;
        const QString file = TestSupport::writePicture(dir.filePath("words.png"), wordsPicture());
        // Leaks are reported as a process ends, so the quit has to happen in a process of its own
        // whose output can be read afterwards.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ocr_quit_driver"), {file});
        // Waits up to four minutes, as the run includes a real recognition.
        QVERIFY(run.waitForFinished(240000));
        const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // Shows that a result window was really open with its text; without that, the missing leak
        // report below would prove nothing.
        QVERIFY2(out.contains(QStringLiteral("result windows: 1\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Hello World")), qPrintable(out));
        QVERIFY2(!errors.contains(QStringLiteral("LEAK!")), qPrintable(errors));
    }
};

ZELVIN_TEST_MAIN(OcrResultWindowTest)
#include "tst_resultwindow.moc"
