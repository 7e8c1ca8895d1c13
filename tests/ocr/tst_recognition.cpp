#include "testsupport.h"

#include "ocrtesthelpers.h"
#include "../imageops/imageopstest.h"

#include "app/winimageviewer.h"
#include "ocr/windowocr.h"
#include "ocr/ocrresultlogic.h"
#include "ocr/tessdatafolder.h"
#include "platform/tempfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <utility>

using namespace OcrTest;

namespace {

QStringList g_logged;

void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_logged << QString::fromLatin1(context.category ? context.category : "") + ": " + text;
}

QString inputFile()
{
    return TempFolder::filePath(QStringLiteral("tempimage.png"));
}

// Counts the result windows that show while it lives.
struct ShownWatch : QObject {
    ShownWatch() { qApp->installEventFilter(this); }
    ~ShownWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<WindowOCR*>(watched))
            ++count;
        return false;
    }
    int count = 0;
};

// Result windows, shown or not.
QList<WindowOCR*> allResultWindows()
{
    QList<WindowOCR*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<WindowOCR*>(widget))
            windows << window;
    return windows;
}

} // namespace

class OcrRecognitionTest : public QObject {
    Q_OBJECT

private:
    winImageViewer* main = nullptr;

    WindowOCR* recogniseEnglish()
    {
        return newResultWindow([this] { main->DoOcrEnglish(1)->trigger(); });
    }

private slots:
    void init()
    {
        TestSupport::resetUi();
        main = TestSupport::freshMainWindow();
    }
    void cleanup() { closeResultWindows(); }

    // The text in the window is what the engine's own program reads from the
    // same file with the same language and mode. Mode 2 (layout without OSD)
    // makes that program print no text at all; the program recognises it like
    // the fully automatic mode 3, so that is what it is held to.
    void textEqualsCommandLine_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("commandLineMode");
        QTest::addColumn<QStringList>("words"); // in reading order
        QTest::newRow("words, mode 2") << wordsPicture() << 2 << 3 << QStringList{"Hello", "World", "Zelvin"};
        QTest::newRow("words, single block") << wordsPicture() << 6 << 6 << QStringList{"Hello", "reads"};
        QTest::newRow("one line, single line") << textPicture({440, 110}, 40, {{20, {"Hello World"}}}) << 7 << 7
                                               << QStringList{"Hello", "World"};
        QTest::newRow("page, mode 2") << pagePicture() << 2 << 3 << QStringList{"quick", "brown", "dozen"};
        QTest::newRow("page, automatic with orientation") << pagePicture() << 1 << 1 << QStringList{"quick", "jugs"};
        QTest::newRow("two columns, mode 2") << twoColumnPicture() << 2 << 3
                                             << QStringList{"left column", "turtle", "stones", "right column", "lakes"};
        QTest::newRow("two columns, single block") << twoColumnPicture() << 6 << 6
                                                   << QStringList{"left column", "right column", "turtle", "north"};
        QTest::newRow("two columns, sparse") << twoColumnPicture() << 11 << 11 << QStringList{"story", "frozen"};
        QTest::newRow("coloured text on transparent")
            << textPicture({440, 170}, 40, {{20, {"Hello World"}}}, QColor(20, 30, 160), Qt::transparent) << 2 << 3
            << QStringList{"Hello", "World"};
    }
    void textEqualsCommandLine()
    {
        QFETCH(QImage, picture);
        QFETCH(int, mode);
        QFETCH(int, commandLineMode);
        QFETCH(QStringList, words);
        main->mypict = picture;
        main->PageSegmentation = mode;
        const QString workingDirectory = QDir::currentPath();

        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        const QString text = window->EditField1->toPlainText();
        qsizetype at = 0;
        for (const QString& word : words) {
            at = text.indexOf(word, at);
            QVERIFY2(at >= 0, qPrintable(word + " in order in:\n" + text));
        }
        QCOMPARE(text, commandLineText(inputFile(), "eng", commandLineMode));
        QCOMPARE(App()->RecognisedString, text);
        QCOMPARE(window->OCRText, text);
        QCOMPARE(App()->LanguageChosen, QStringLiteral("English"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - Result Text"));
        QCOMPARE(window->pic.size(), picture.size());
        QVERIFY(main->lblWorking->isHidden());
        QCOMPARE(QDir::currentPath(), workingDirectory);
    }

    // The input file sits in the program's private folder, never in the
    // shared temporary folder, and declares the resolution the engine used.
    void inputFileIsPrivate()
    {
        main->mypict = wordsPicture();
        QVERIFY(recogniseEnglish());
        const QFileInfo file(inputFile());
        QVERIFY(file.isFile());
        QCOMPARE(file.absolutePath(), QFileInfo(TempFolder::path()).absoluteFilePath());
        QVERIFY(file.absolutePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                                  | QFile::WriteOther),
                 QFileDevice::Permissions());
        QImageReader reader(inputFile());
        const QImage written = reader.read();
        QCOMPARE(written.dotsPerMeterY(), kDotsPerMeter300);
        QCOMPARE(written.format(), QImage::Format_Grayscale8); // a grey page goes as one channel
    }

    // A document loaded from a file that declares its resolution is read at
    // that resolution: the text is what the engine's program reads from the
    // document's own file.
    void documentFileResolution()
    {
        QTemporaryDir dir;
        QImage picture = pagePicture().convertToFormat(QImage::Format_Grayscale8);
        const int dotsPerMeter200 = 7874;
        picture.setDotsPerMeterX(dotsPerMeter200);
        picture.setDotsPerMeterY(dotsPerMeter200);
        const QString path = TestSupport::writePicture(dir.filePath("page200.png"), picture);
        main = TestSupport::freshMainWindow({path});
        QCOMPARE(main->OriginalFile, path);
        main->PageSegmentation = 6;

        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QCOMPARE(QImageReader(inputFile()).read().dotsPerMeterY(), dotsPerMeter200);
        QCOMPARE(window->OCR->pageResolution(), 200);
        QCOMPARE(window->EditField1->toPlainText(), commandLineText(path, "eng", 6));
    }

    // The engine is told the resolution of the picture as it is now: scaling
    // scales it, crop, border and rotation keep it, Undo brings back the one
    // of the picture it puts back.
    void resolutionFollowsThePicture_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("resolution");
        QTest::newRow("as opened") << "" << 150;
        QTest::newRow("resized to half width") << "resize half" << 75;
        QTest::newRow("resized to double width") << "resize double" << 300;
        QTest::newRow("resized, then undone") << "resize half,undo" << 150;
        // The cancelled dialog leaves the undo copy of the first resize, resolution and all.
        QTest::newRow("resized, resize cancelled, undone") << "resize half,cancel,undo" << 150;
        QTest::newRow("resized, then rotated") << "resize half,rotate" << 75;
        QTest::newRow("cropped") << "crop" << 150;
        QTest::newRow("bordered") << "border" << 150;
        // A picture from no file has no known resolution, whatever the file before it said.
        QTest::newRow("picture data dropped on it") << "drop" << 300;
        QTest::newRow("picture pasted over it") << "paste" << 300;
    }
    void resolutionFollowsThePicture()
    {
        QFETCH(QString, steps);
        QFETCH(int, resolution);
        QTemporaryDir dir;
        QImage picture = wordsPicture();
        const int dotsPerMeter150 = 5906;
        picture.setDotsPerMeterX(dotsPerMeter150);
        picture.setDotsPerMeterY(dotsPerMeter150);
        const QString path = TestSupport::writePicture(dir.filePath("words150.png"), picture);
        main = TestSupport::freshMainWindow({path});
        QCOMPARE(main->mypict.size(), picture.size());

        // Answers the dialogs as the user would: the new size, or a border, then
        // OK; or Cancel, which leaves ModalResult as the dialog step set it.
        bool cancelNext = false;
        ImageOpsTest::DialogScript script([&](winImageViewer& w, ParameterDialog dialog) {
            if (std::exchange(cancelNext, false))
                return;
            if (dialog == ParameterDialog::Resize) {
                const double factor = steps.startsWith(QLatin1String("resize half")) ? 0.5 : 2.0;
                w.ImageWidth = qRound(picture.width() * factor);
                w.ImageHeight = qRound(picture.height() * factor);
                w.AspectRatio = true;
                w.ImageResizeFilter = 0;
            } else if (dialog == ParameterDialog::BorderSettings) {
                w.BorderWidth = 10;
            }
            w.ModalResult = 1;
        });
        for (const QString& step : steps.split(',', Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("resize")))
                main->ImageResize()->trigger();
            else if (step == QLatin1String("cancel")) {
                cancelNext = true;
                main->ImageResize()->trigger();
            } else if (step == QLatin1String("undo"))
                main->EditUndo()->trigger();
            else if (step == QLatin1String("rotate"))
                main->Rotate90Deg()->trigger();
            else if (step == QLatin1String("border"))
                main->ImageAddBorder()->trigger();
            else if (step == QLatin1String("drop")) {
                QMimeData data;
                data.setImageData(picture);
                QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(main->Canvas1, &enter);
                QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(main->Canvas1, &drop);
            } else if (step == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setImage(picture);
                main->EditPaste()->trigger();
            } else if (step == QLatin1String("crop")) {
                main->mSelectedRect = QRectF(10, 10, 200, 100);
                main->EditCropToSelection()->trigger();
            }
        }
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        if (steps == QLatin1String("resize half"))
            QCOMPARE(main->mypict.width(), picture.width() / 2);

        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QCOMPARE(window->OCR->pageResolution(), resolution);
    }

    // Before any picture is loaded the prompt picture is what is read.
    void placeholderIsRecognised()
    {
        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QVERIFY2(window->EditField1->toPlainText().contains("Load an image"), qPrintable(window->EditField1->toPlainText()));
        QCOMPARE(QImageReader(inputFile()).read().format(), QImage::Format_RGB32); // red text: colour kept
    }

    // Orientation-only mode gives the engine no text: an empty result, no failure.
    void orientationOnlyGivesEmptyText()
    {
        App()->RecognisedString = "earlier text";
        main->mypict = wordsPicture();
        main->PageSegmentation = 0;
        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(window->EditField1->toPlainText(), QString());
        QCOMPARE(App()->RecognisedString, QString());
        window->Out->grab(); // painting a page without words draws no box and does not fail
    }

    // Every run has its own window; the first keeps its text.
    void twoRunsTwoWindows()
    {
        main->mypict = wordsPicture();
        WindowOCR* first = recogniseEnglish();
        main->mypict = pagePicture();
        WindowOCR* second = recogniseEnglish();
        QVERIFY(first && second && first != second);
        QVERIFY(first->EditField1->toPlainText().contains("Hello"));
        QVERIFY(second->EditField1->toPlainText().contains("quick"));
        QCOMPARE(App()->RecognisedString, second->EditField1->toPlainText());
        // Later edits stay in the window.
        second->EditField1->setPlainText("edited");
        QVERIFY(App()->RecognisedString.contains("quick"));
    }

    // Words are outlined on the picture: black, or by confidence when asked;
    // nothing when rectangles are off.
    void wordBoxes()
    {
        main->mypict = wordsPicture();
        WindowOCR* window = recogniseEnglish();
        QVERIFY(window);
        QList<QPair<QRect, float>> words;
        window->OCR->forEachWord([&](const QRect& box, float confidence) { words.append({box, confidence}); });
        QCOMPARE(words.size(), 4);
        for (const auto& word : words)
            QVERIFY(QRect(QPoint(0, 0), window->Out->size()).contains(word.first));

        QVERIFY(window->CheckBox2->isChecked());
        QVERIFY(!window->CheckBox1->isChecked());
        QImage shot = window->Out->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const auto& word : words) {
            const QRect box = word.first;
            QCOMPARE(shot.pixelColor(box.topLeft()), QColor(Qt::black));
            QCOMPARE(shot.pixelColor(box.right(), box.bottom()), QColor(Qt::black));
            QCOMPARE(shot.pixelColor(box.left(), box.center().y()), QColor(Qt::black));
        }

        window->CheckBox1->click();
        shot = window->Out->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const auto& word : words) {
            const QColor expected = OcrResultLogic::confidenceColor(word.second);
            QCOMPARE(shot.pixelColor(word.first.topLeft()), expected);
            QCOMPARE(shot.pixelColor(word.first.right(), word.first.center().y()), expected);
            QVERIFY(expected.green() > 200); // clean large print: confident
        }

        window->CheckBox2->click();
        shot = window->Out->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage page = window->pic.convertToFormat(QImage::Format_RGB32);
        for (const auto& word : words)
            QCOMPARE(shot.pixel(word.first.topLeft()), page.pixel(word.first.topLeft()));
    }

    // A missing language never ends the program: the message names the data
    // and its package, the run's window goes, the document stays as it was.
    void missingLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("package");
        QTest::newRow("unknown code") << "xyz" << "tesseract-ocr-xyz";
        QTest::newRow("real code, not installed") << "dzo" << "tesseract-ocr-dzo";
        QTest::newRow("one of several") << "eng+dzo" << "tesseract-ocr-dzo";
    }
    void missingLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, package);
        if (QFileInfo::exists(TessdataFolder::path() + "/dzo.traineddata"))
            QSKIP("Dzongkha data is installed here");
        const QImage picture = wordsPicture();
        main->mypict = picture;
        main->UndoMypict = pagePicture();
        App()->RecognisedString = "kept";

        // No result window shows at any moment, not even behind the message.
        ShownWatch shownResults;
        main->DoOCR(code);
        QCOMPARE(shownResults.count, 0);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(allResultWindows().isEmpty());
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        const QString message = TestSupport::ui().messages.first();
        QVERIFY2(message.startsWith("failed to initialize"), qPrintable(message));
        QVERIFY2(message.contains(package), qPrintable(message));
        QTRY_VERIFY(resultWindows().isEmpty());
        QVERIFY(main->isVisible());
        QCOMPARE(main->mypict, picture);
        QCOMPARE(main->UndoMypict, pagePicture());
        QCOMPARE(App()->RecognisedString, QStringLiteral("kept"));
        QVERIFY(main->lblWorking->isHidden());

        // The program goes on: the next run in a known language works.
        TestSupport::resetUi();
        QVERIFY(recogniseEnglish());
        QVERIFY(App()->RecognisedString.contains("Hello"));
    }

    // Recognised text reaches the log only in the content category, which is
    // off unless switched on.
    void recognisedTextLoggedOnlyAsContent()
    {
        main->mypict = wordsPicture();
        g_logged.clear();
        QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        WindowOCR* quiet = recogniseEnglish();
        QLoggingCategory::setFilterRules(QStringLiteral("zelvin.content.info=true"));
        WindowOCR* told = recogniseEnglish();
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QVERIFY(quiet && told);

        QStringList withText;
        for (const QString& line : g_logged) {
            if (line.contains("Zelvin reads"))
                withText << line;
        }
        QCOMPARE(withText.size(), 1);
        QVERIFY2(withText.first().startsWith("zelvin.content: Setting OCR text: Hello World"), qPrintable(withText.first()));
    }

    // A file that holds no picture is reported; the window stays, empty.
    void notAPicture()
    {
        QTemporaryDir dir;
        QFile text(dir.filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is no picture\n");
        text.close();
        App()->RecognisedString = "previous";

        auto* window = new WindowOCR();
        window->show();
        main->WorkingOn();
        window->Init(text.fileName(), "eng");
        QCOMPARE(TestSupport::ui().messages, QStringList{"No picture?"});
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - Result Text"));
        QVERIFY(window->EditField1->toPlainText().isEmpty());
        QVERIFY(window->pic.isNull());
        QCOMPARE(App()->RecognisedString, QStringLiteral("previous"));
        QVERIFY(main->lblWorking->isHidden());
        window->Out->grab(); // nothing to draw, nothing fails
    }

    // A document without a picture cannot be written for the engine.
    void noPicture()
    {
        main->mypict = QImage();
        main->DoOcrEnglish(1)->trigger();
        QCOMPARE(TestSupport::ui().messages, QStringList{"No input image provided."});
        QTRY_VERIFY(resultWindows().isEmpty());
        QVERIFY(main->lblWorking->isHidden());
    }
};

ZELVIN_TEST_MAIN(OcrRecognitionTest)
#include "tst_recognition.moc"
