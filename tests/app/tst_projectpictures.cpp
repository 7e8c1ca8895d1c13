/*
 * Checks that a ProjectPicture reads its file on demand, keeps a picture once it is read, and
 * gives a null image while none can be read. The shipped pictures are then reached through their
 * global functions.
 */
#include "testsupport.h"

#include "app/projectpictures.h"

#include <QTemporaryDir>

class ProjectPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void readOnceThenKept()
    {
        QTemporaryDir dir;
        QImage source(8, 6, QImage::Format_ARGB32);
        source.fill(QColor(0, 128, 255));
        TestSupport::writePicture(dir.filePath("Pic.png"), source);
        ProjectPicture picture(QStringLiteral("Pic.png"), dir.path());
        const QImage& first = picture.get();
        QCOMPARE(first, source);
        // QImage gives new pixel data a new cache key, so an equal key after the file is gone
        // means the same data was handed out, not a second read. The equal address shows that
        // references from get() stay usable.
        const qint64 key = first.cacheKey();
        // Deleting the file later changes nothing: the picture is kept.
        QVERIFY(QFile::remove(dir.filePath("Pic.png")));
        QCOMPARE(picture.get().cacheKey(), key);
        QCOMPARE(&picture.get(), &first);
    }

    void failedReadIsTriedAgain()
    {
        QTemporaryDir dir;
        ProjectPicture picture(QStringLiteral("Late.png"), dir.path());
        QVERIFY(picture.get().isNull());
        // Asked twice, so that a remembered failure would show: the file written afterwards must
        // still be found by the same object.
        QVERIFY(picture.get().isNull());
        QImage source(3, 3, QImage::Format_ARGB32);
        source.fill(Qt::green);
        TestSupport::writePicture(dir.filePath("Late.png"), source);
        QCOMPARE(picture.get(), source);
    }

    void aFileThatIsNoPictureGivesNone()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("Broken.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nope");
        file.close();
        ProjectPicture picture(QStringLiteral("Broken.png"), dir.path());
        QVERIFY(picture.get().isNull());
    }

    void shippedPicturesSitBesideTheProgram()
    {
        const QImage& crosshair = CrosshairImage();
        QVERIFY(!crosshair.isNull());
        QCOMPARE(crosshair.format(), QImage::Format_ARGB32);
        // Repeated calls must return the same object, so callers may hold the reference.
        QCOMPARE(&CrosshairImage(), &crosshair);
        const QImage& donate = DonatePayPal();
        QVERIFY(!donate.isNull());
        QVERIFY(donate.cacheKey() != crosshair.cacheKey());
    }
};

ZELVIN_TEST_MAIN(ProjectPicturesTest)
#include "tst_projectpictures.moc"
