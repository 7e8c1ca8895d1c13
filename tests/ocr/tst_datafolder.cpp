#include "testsupport.h"

#include "ocrtesthelpers.h"

#include "app/winimageviewer.h"
#include "ocr/tessdatafolder.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace OcrTest;

// Language data in "Tesseract-OCR/tessdata" under the working directory wins
// over the system's. This process starts its first OCR run from such a folder.
class OcrDataFolderTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString previousDirectory;

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        const QString data = work.filePath("Tesseract-OCR/tessdata");
        QVERIFY(QDir().mkpath(data));
        const QString english = TessdataFolder::kSystemFolder + "/eng.traineddata";
        QVERIFY(QFile::copy(english, data + "/eng.traineddata"));
        // A language only this folder has: recognising with it proves the folder is used.
        QVERIFY(QFile::copy(english, data + "/zzz.traineddata"));
        previousDirectory = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
    }
    void cleanupTestCase()
    {
        closeResultWindows();
        QDir::setCurrent(previousDirectory);
    }

    void workingDirectoryFolderWins()
    {
        winImageViewer* main = TestSupport::freshMainWindow();
        main->mypict = wordsPicture();
        WindowOCR* window = newResultWindow([main] { main->DoOCR("zzz"); });
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        QVERIFY(window);
        QVERIFY(window->EditField1->toPlainText().contains("Hello"));
        QCOMPARE(QDir(TessdataFolder::path()).canonicalPath(), QDir(work.filePath("Tesseract-OCR/tessdata")).canonicalPath());
        // The run did not move the working directory.
        QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(work.path()).canonicalPath());
    }

    // Resolved once: moving away later does not change where data is read.
    void resolvedOnce()
    {
        const QString first = TessdataFolder::path();
        QVERIFY(QDir::setCurrent(previousDirectory));
        QCOMPARE(TessdataFolder::path(), first);
        QVERIFY(QDir::setCurrent(work.path()));
    }
};

ZELVIN_TEST_MAIN(OcrDataFolderTest)
#include "tst_datafolder.moc"
