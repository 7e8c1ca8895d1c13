/*
 * Drives the main window through its ways of getting a picture from disk: the open dialog, the
 * menu item, reload and a command-line argument. A test queues the dialog's answer in the scripted
 * Ui, starts the load and then compares the picture, OriginalFile, title, labels and collected
 * messages with what it expects. Refused and cancelled loads get the same care as good ones, since
 * the document that was open before must survive them. The scripted Ui is reset before each test,
 * but the temporary folder is shared by the whole run, so files written by one test are still
 * there for the next.
 */
#include "testsupport.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "document/picturewriter.h"
#include "platform/magick/magicksetup.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <Magick++.h>

namespace {

// ARGB32 matters for the comparisons: QImage's equality also looks at the format, so comparing the
// document with this picture checks how it is held as well as its pixels.
QImage filled(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// A picture with a white left half and a red right half, stored in CMYK in
// the format the name gives.
void writeCmyk(const QString& path)
{
    // The canvas starts out white, so only columns 8 to 15 have to be painted.
    Magick::Image image(Magick::Geometry(16, 8), Magick::ColorRGB(1.0, 1.0, 1.0));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            image.pixelColor(x, y, Magick::ColorRGB(1.0, 0.0, 0.0));
    // Setting the colour space converts the pixels already there, so it has to follow the drawing,
    // which is done in RGB.
    image.colorSpace(Magick::CMYKColorspace);
    image.quality(95);
    // The permit lives until the function returns and so covers the write that follows.
    MagickSetup::WritePermit permit(path);
    image.write(QFile::encodeName(path).toStdString());
}

// ping reads the file's attributes without decoding its pixels, so the answer describes the file
// as stored and not a converted picture.
Magick::ColorspaceType storedSpace(const QString& path)
{
    MagickSetup::ReadPermit permit(path);
    Magick::Image image;
    image.ping(QFile::encodeName(path).toStdString());
    return image.colorSpace();
}

// Allows 4 steps of difference in each colour channel, for lossy storage and colour conversion,
// but none in alpha. Against pure red, (251, 4, 4) passes and (250, 0, 0) does not.
bool near(QRgb pixel, QRgb expected)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= 4 && qAbs(qGreen(pixel) - qGreen(expected)) <= 4
        && qAbs(qBlue(pixel) - qBlue(expected)) <= 4 && qAlpha(pixel) == 255;
}

// The answer must be queued first, because the dialog is asked for while trigger() runs.
void openThroughTheMenu(winImageViewer* w, const QString& path)
{
    TestSupport::ui().openAnswers << path;
    w->menuItem(QStringLiteral("FileLoad"))->trigger();
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without the
// ending runs once for each row and fetches its values.
class LoadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs before each test and also before each data row, so the tests can count dialogs and
    // messages from zero.
    void init() { TestSupport::resetUi(); }

    void openMakesTheFileTheDocument()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("open me.png"), filled(120, 80, QColor(0, 0, 255)));
        winImageViewer* w = TestSupport::freshMainWindow();
        // Any zoom but 100 would do; it makes the later check prove that loading resets the slider
        // and the canvas.
        w->sldZoom->setValue(250);
        TestSupport::ui().openAnswers << path;
        // LoadingImage is called directly here, so the test turns the working state on itself and
        // then demands that lblWorking is hidden once the load ends.
        w->WorkingOn();
        w->LoadingImage();
        QCOMPARE(TestSupport::ui().openCalls.size(), 1);
        QCOMPARE(TestSupport::ui().openCalls.first().filter,
                 fileDialogFilter({FileTypes1::LoadAll(), FileTypes1::AllFiles()}));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict, filled(120, 80, QColor(0, 0, 255)));
        QCOMPARE(w->OriginalFile, path);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = open me.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 120, Height: 80"));
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QVERIFY(w->menuItem(QStringLiteral("FileSave"))->isEnabled());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Starts below 100 where the test before starts above it, so the reset is checked from both
    // sides.
    void openAtEightyStillEndsAtActualSize()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("a.png"), filled(10, 10, Qt::red));
        winImageViewer* w = TestSupport::freshMainWindow();
        w->sldZoom->setValue(80);
        TestSupport::ui().openAnswers << path;
        w->LoadingImage();
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
    }

    // No answer is queued, which the scripted dialog treats as the user cancelling.
    void openCancelledChangesNothing()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        const QImage before = w->mypict;
        w->WorkingOn();
        w->LoadingImage();
        QCOMPARE(w->mypict, before);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    void openOfWhatIsNoPictureKeepsTheDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("text named png") << QByteArray("hello") << "text.png";
        QTest::newRow("empty file") << QByteArray() << "empty.jpg";
        // The length is given because the literal holds zero bytes, which would otherwise end it
        // early. The 16 bytes are the signature (8), the chunk length (4) and the chunk name (4),
        // so the data stops just before the header's values.
        QTest::newRow("truncated png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "cut.png";
        // The single dash is a marker for the test below: no file is created for this row.
        QTest::newRow("missing file") << QByteArray("-") << "gone.png";
        const QByteArray jpeg = TestSupport::encoded(TestSupport::coordinatePicture(64, 48), "JPEG");
        // The last third is cut away. The load must be refused as a whole and not give a partly
        // decoded picture.
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() * 2 / 3) << "cut.jpg";
    }

    // A good picture is opened first, so that the failed load has a document it could damage.
    void openOfWhatIsNoPictureKeepsTheDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString good = TestSupport::writePicture(m_dir.filePath("good.png"), filled(30, 20, Qt::green));
        const QString bad = m_dir.filePath(name);
        if (bytes != "-") {
            // The QFile ends with this block, which flushes and closes it before the window reads
            // the file.
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        winImageViewer* w = TestSupport::freshMainWindow({good});
        TestSupport::ui().openAnswers << bad;
        w->LoadingImage();
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Failed to load image.")});
        QCOMPARE(w->mypict, filled(30, 20, Qt::green));
        QCOMPARE(w->OriginalFile, good);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = good.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 30, Height: 20"));
        // Save still writes the previous document's file, never the failed one.
        w->mypict.fill(Qt::black);
        w->SavingImageToOriginal();
        QCOMPARE(QImage(good).pixel(1, 1), qRgb(0, 0, 0));
        // An unchanged size shows that the save did not go to the file that failed to open.
        if (bytes != "-")
            QCOMPARE(QFileInfo(bad).size(), bytes.size());
    }

    void reloadReadsTheFileAsItNowIs()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("changing.png"), filled(40, 30, Qt::red));
        winImageViewer* w = TestSupport::freshMainWindow({path});
        // An edit in memory only; the reload has to drop it in favour of what is on disk.
        w->mypict.fill(Qt::white);
        // The new file differs in both size and colour, so neither a stale picture nor a stale
        // size label can pass.
        TestSupport::writePicture(path, filled(50, 60, Qt::blue));
        w->sldZoom->setValue(300);
        w->WorkingOn();
        w->ReloadImage();
        QCOMPARE(w->mypict, filled(50, 60, Qt::blue));
        QCOMPARE(w->OriginalFile, path);
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 50, Height: 60"));
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QVERIFY(!w->lblWorking->isVisible());
    }

    // With no file behind the document there is nothing to read again, yet the working label must
    // still be cleared.
    void reloadWithoutAFileDoesNothing()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        const QImage before = w->mypict;
        w->WorkingOn();
        w->ReloadImage();
        QCOMPARE(w->mypict, before);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The picture in memory is then the only copy left, so the failed reload must leave it alone.
    void reloadOfADeletedFileSaysSo()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("soon-gone.png"), filled(12, 12, Qt::red));
        winImageViewer* w = TestSupport::freshMainWindow({path});
        QVERIFY(QFile::remove(path));
        w->ReloadImage();
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Failed to load image.")});
        QCOMPARE(w->mypict, filled(12, 12, Qt::red));
    }

    void cmykOpensInTrueColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg") << "cmyk.jpg";
        QTest::newRow("tiff") << "cmyk.tif";
    }

    void cmykOpensInTrueColours()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        writeCmyk(path);
        // Makes sure the file really is CMYK; had the writer stored RGB, the colour checks below
        // would prove nothing.
        QCOMPARE(storedSpace(path), Magick::CMYKColorspace);
        winImageViewer* w = TestSupport::freshMainWindow();
        openThroughTheMenu(w, path);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict.size(), QSize(16, 8));
        // The sample points keep at least two pixels away from the border at column 8, where JPEG
        // may blur one half into the other.
        for (const QPoint p : {QPoint(1, 1), QPoint(5, 6)})
            QVERIFY2(near(w->mypict.pixel(p), qRgb(255, 255, 255)), qPrintable(QString::number(w->mypict.pixel(p), 16)));
        for (const QPoint p : {QPoint(10, 1), QPoint(14, 6)})
            QVERIFY2(near(w->mypict.pixel(p), qRgb(255, 0, 0)), qPrintable(QString::number(w->mypict.pixel(p), 16)));
    }

    // The library's own limits would refuse these first, without a reason.
    void openOfAnOversizePictureSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // 32768 is the smallest side that is refused, one more than the 32767 the message allows.
        QTest::newRow("png one past the side")
            << "wide.png" << TestSupport::encoded(filled(32768, 2, Qt::gray), "PNG")
            << "The picture is 32768 x 2 pixels; pictures larger than 32767 pixels on a side cannot be opened.";
        QTest::newRow("jpeg panorama")
            << "panorama.jpg" << TestSupport::encoded(filled(40000, 8, Qt::gray), "JPEG")
            << "The picture is 40000 x 8 pixels; pictures larger than 32767 pixels on a side cannot be opened.";
        // Here the height is the side that is too long, so both dimensions are covered.
        QTest::newRow("tiff strip")
            << "strip.tif" << PictureWriter::encodeTiff(filled(3, 33000, Qt::gray))
            << "The picture is 3 x 33000 pixels; pictures larger than 32767 pixels on a side cannot be opened.";
    }

    void openOfAnOversizePictureSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString good = TestSupport::writePicture(m_dir.filePath("kept.png"), filled(30, 20, Qt::green));
        const QString big = m_dir.filePath(name);
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // This QFile lives until the end of the test, so it must be closed by hand for the bytes
        // to be on disk before the load.
        file.close();
        winImageViewer* w = TestSupport::freshMainWindow({good});
        openThroughTheMenu(w, big);
        QCOMPARE(TestSupport::ui().messages, QStringList{message});
        QCOMPARE(w->mypict, filled(30, 20, Qt::green));
        QCOMPARE(w->OriginalFile, good);
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Opening another picture must not replace the undo copy taken before it.
    void loadingKeepsTheUndoCopy()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("b.png"), filled(9, 9, Qt::red));
        winImageViewer* w = TestSupport::freshMainWindow();
        w->takeUndoCopy();
        const QImage undo = w->UndoMypict;
        TestSupport::ui().openAnswers << path;
        w->LoadingImage();
        QCOMPARE(w->UndoMypict, undo);
    }

    // A name on the command line is refused only when it is a URL; a local
    // file opens whatever its name looks like. Relative names are in the
    // working folder, which also holds files under the names the URLs would
    // have as paths ("http:/host/x.png"): a URL still never opens them.
    void commandLineNames_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("opens"); // the file in the working folder that becomes the document; "": none
        const QString colon = QStringLiteral("shot-12:30.png");
        QTest::newRow("colon in the name, relative") << colon << colon;
        QTest::newRow("colon in the name, absolute") << m_dir.filePath(colon) << colon;
        QTest::newRow("drive-letter look") << "C:shot.png" << "C:shot.png";
        QTest::newRow("existing file named like a data URL") << "data:shot.png" << "data:shot.png";
        QTest::newRow("file URL") << QUrl::fromLocalFile(m_dir.filePath(colon)).toString() << colon;
        QTest::newRow("file URL, one slash") << "file:" + m_dir.filePath(colon) << colon;
        QTest::newRow("http") << "http://host/x.png" << "";
        QTest::newRow("https") << "https://host/x.png" << "";
        QTest::newRow("ftp") << "ftp://host/x.png" << "";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << "";
        QTest::newRow("mailto") << "mailto:x" << "";
        QTest::newRow("missing local name") << "missing-12:30.png" << "";
    }
    void commandLineNames()
    {
        QFETCH(QString, argument);
        QFETCH(QString, opens);
        const QImage picture = TestSupport::coordinatePicture(12, 7);
        const QStringList files = {"shot-12:30.png",   "C:shot.png",        "data:shot.png",
                                   "http:/host/x.png", "https:/host/x.png", "ftp:/host/x.png"};
        for (const QString& name : files) {
            // Creates folders such as "http:/host"; for a plain name the path is ".", which
            // already exists.
            QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(name).path()));
            TestSupport::writePicture(m_dir.filePath(name), picture);
        }

        const QString before = QDir::currentPath();
        // Relative arguments are resolved against the working folder, so it is changed just while
        // the window starts. It goes back before the checks, because a failing check leaves the
        // function at once.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        winImageViewer* w = TestSupport::freshMainWindow({argument});
        QDir::setCurrent(before);

        if (opens.isEmpty()) {
            QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Failed to load image.")});
            QVERIFY(w->OriginalFile.isEmpty());
            QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
        } else {
            QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
            // OriginalFile is expected as an absolute path with symbolic links resolved, even when
            // the argument was relative.
            QCOMPARE(w->OriginalFile, QFileInfo(m_dir.filePath(opens)).canonicalFilePath());
            QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = ") + opens);
            QCOMPARE(w->mypict, picture);
        }
        QVERIFY(!w->lblWorking->isVisible());
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
ZELVIN_TEST_MAIN(LoadingTest)
#include "tst_loading.moc"
