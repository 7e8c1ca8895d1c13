// The image library as the program has it: its module, loaded on first use
// and once for every thread that asks, and its failures in the program's own
// types. This test never links the library: what it has of it came through
// the module.
#include "testsupport.h"

#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/imagelibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_log << QString::fromLatin1(context.category) + QLatin1String(": ") + text;
    g_previous(type, context, text);
}

QByteArray mapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

int linesWith(const QString& text)
{
    return int(g_log.filter(text).size());
}

} // namespace

class ImageLibraryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zelvin.app.debug=true\nzelvin.magick.debug=true"));
        g_previous = qInstallMessageHandler(collect);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    // First: the start-up the program shares with this test has loaded none of it.
    void startUpLeavesTheLibraryOut()
    {
        const QByteArray now = mapped();
        QVERIFY(now.contains("/libQt6Core.so")); // the list is this process's
        QVERIFY(!now.contains("/libzelvin-magick.so"));
        QVERIFY(!now.contains("/libGraphicsMagick"));
    }

    // Threads asking while the load ahead runs wait for it and get the one
    // library, set up once.
    void everyCallerGetsTheOneLibrary()
    {
        ImageLibrary::preload();
        constexpr int kCallers = 6;
        std::atomic<bool> go = false;
        std::vector<ImageLibrary*> got(kCallers, nullptr);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kCallers; ++i) {
            threads.emplace_back(QThread::create([&go, &got, i] {
                while (!go)
                    QThread::yieldCurrentThread();
                got[size_t(i)] = &ImageLibrary::instance();
            }));
            threads.back()->start();
        }
        go = true;
        for (const auto& thread : threads)
            QVERIFY(thread->wait(60000));
        ImageLibrary::awaitPreload();
        ImageLibrary* const library = &ImageLibrary::instance();
        for (ImageLibrary* one : got)
            QCOMPARE(one, library);
        QCOMPARE(linesWith(QStringLiteral("libzelvin-magick.so")), 1);
        QCOMPARE(linesWith(QStringLiteral("GraphicsMagick ready")), 1);
        const QByteArray now = mapped();
        QVERIFY(now.contains("/libzelvin-magick.so"));
        QVERIFY(now.contains("/libGraphicsMagick"));
        // Loaded, a preload has nothing left to do.
        ImageLibrary::preload();
        ImageLibrary::awaitPreload();
        QCOMPARE(linesWith(QStringLiteral("GraphicsMagick ready")), 1);
    }

    void aPictureCrossesIntact()
    {
        QImage picture = TestSupport::coordinatePicture(9, 7);
        picture.setPixel(8, 6, qRgba(10, 20, 30, 40));
        const QString path = TestSupport::writePicture(m_dir.filePath(QStringLiteral("small.png")), picture);
        const LoadedPicture read = ImageLibrary::instance().readFile(path);
        QCOMPARE(read.picture, picture);
        QCOMPARE(read.depth, 8u);
        QCOMPARE(ImageLibrary::instance().negative(ImageLibrary::instance().negative(picture)), picture);
    }

    // The library's failures arrive as the program's own error, its kind and
    // text kept; the program's own errors arrive as they are.
    void failuresArriveInTheProgramsTypes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("no picture") << QByteArray("no picture here\n")
                                    << int(ImageLibraryError::Kind::CorruptImage) << "Improper image header";
        const QByteArray png = TestSupport::encoded(TestSupport::pattern(64, 48), "PNG");
        QTest::newRow("cut short") << png.left(png.size() / 2) << int(ImageLibraryError::Kind::Other)
                                   << "Read Exception";
        // Only warned about by the library, and refused by the program.
        const QByteArray jpeg = TestSupport::encoded(TestSupport::pattern(64, 48), "JPEG", 90);
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() * 2 / 3)
                                        << int(ImageLibraryError::Kind::CorruptImage) << "Premature end";
    }

    void failuresArriveInTheProgramsTypes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("broken.png"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        try {
            ImageLibrary::instance().readFile(path);
            QFAIL("a broken file was read");
        } catch (const ImageLibraryError& e) {
            QCOMPARE(int(e.kind()), kind);
            const QString what = QString::fromLocal8Bit(e.what());
            QVERIFY2(what.contains(text), qPrintable(what));
            try {
                throw;
            } catch (...) {
                QCOMPARE(ErrorBoundary::describeCurrentException(ErrorBoundary::kProcessingPrefix),
                         ErrorBoundary::kProcessingPrefix + what);
            }
        }
    }

    void oversizeArrivesAsTheProgramsWords()
    {
        const QImage wide = TestSupport::filled(40, 2);
        try {
            ImageLibrary::instance().resize(wide, {0, true, 32767, 16385});
            QFAIL("a picture beyond the pixel budget was made");
        } catch (const UserError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("The picture is 32767 x 16385 pixels (536.9 megapixels); pictures larger than "
                                    "268.4 megapixels cannot be opened."));
        }
    }
};

ZELVIN_TEST_MAIN(ImageLibraryTest)
#include "tst_imagelibrary.moc"
