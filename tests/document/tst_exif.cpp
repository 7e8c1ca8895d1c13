/*
 * Checks the EXIF window against JPEG files whose Exif block is assembled byte by byte, so each
 * expected row can be traced to known input. A test writes a file into the temporary folder, sets
 * its path as the main window's OriginalFile and runs the view command, then reads the rows and
 * title of the window. That window is reached through winEXIF::existing() and can outlast a test,
 * so it is deleted before each one.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "document/exiftags.h"
#include "document/winexif.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Low byte first, as the "II" mark in the TIFF header promises. put32() builds on this and writes
// its low half first.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// An Exif APP1 payload: little-endian TIFF header, IFD0 with Make, Model,
// Orientation and a GPS pointer, and a GPS IFD with GPSLatitudeRef.
QByteArray exifPayload()
{
    // The explicit lengths include the closing zero byte, because TIFF text counts it: 4 + 1 = 5
    // here and 14 + 1 = 15 for the model.
    const QByteArray make("Acme\0", 5);
    const QByteArray model("Model <b>X</b>\0", 15);
    const quint16 entries = 4;
    // Header 8, entry count 2, four entries of 12 bytes and the 4-byte link to the next directory:
    // the data starts at 62. Adding the 5 and 15 bytes of text puts the GPS directory at 82.
    // Offsets count from the "II" mark, not from the "Exif" prefix. A new entry must be counted in
    // entries, or the offsets point to the wrong bytes.
    const quint32 dataOffset = 8 + 2 + entries * 12 + 4;
    const quint32 gpsOffset = dataOffset + quint32(make.size() + model.size());

    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    put16(tiff, entries);
    // An entry holds tag, type, count, then four bytes for the value. Text (type 2) longer than
    // four bytes does not fit, so an offset to it is stored. Entries must stay in ascending order
    // of tag.
    put16(tiff, 0x010F); put16(tiff, 2); put32(tiff, quint32(make.size())); put32(tiff, dataOffset);
    put16(tiff, 0x0110); put16(tiff, 2); put32(tiff, quint32(model.size())); put32(tiff, dataOffset + quint32(make.size()));
    // A single 16-bit value (type 3) sits in the entry itself; the extra zero pads the field to
    // four bytes.
    put16(tiff, 0x0112); put16(tiff, 3); put32(tiff, 1); put16(tiff, 6); put16(tiff, 0);
    put16(tiff, 0x8825); put16(tiff, 4); put32(tiff, 1); put32(tiff, gpsOffset);
    put32(tiff, 0);
    tiff.append(make);
    tiff.append(model);
    put16(tiff, 1);
    // "N" and its zero byte make a count of 2, which fits into the entry, so no offset is used and
    // two more zeros fill the field.
    put16(tiff, 0x0001); put16(tiff, 2); put32(tiff, 2); tiff.append("N\0\0\0", 4);
    put32(tiff, 0);
    return QByteArray("Exif\0\0", 6) + tiff;
}

// A small JPEG, with the Exif segment right after the start marker when asked.
QByteArray jpeg(bool withExif)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    if (withExif) {
        const QByteArray payload = exifPayload();
        // The segment length counts its own two bytes but not the marker: a payload of 106 bytes
        // gives 108. JPEG stores it high byte first, the reverse of the order inside the TIFF
        // data.
        const quint16 length = quint16(payload.size() + 2);
        QByteArray segment;
        segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
        segment.append(payload);
        // Position 2 is just behind the two-byte start marker FF D8, which has to remain first in
        // the file.
        bytes.insert(2, segment);
    }
    return bytes;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this object goes out of scope, so the contents are complete on disk
    // by the time the caller gets the path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QList<QStringList> rows(const QTreeWidget* list)
{
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        out << QStringList{item->text(0), item->text(1), item->text(2)};
    }
    return out;
}

// No picture is loaded: the path alone is what the EXIF command works from.
winImageViewer* windowWithFile(const QString& file)
{
    winImageViewer* w = TestSupport::freshMainWindow();
    w->OriginalFile = file;
    return w;
}

} // namespace

class ExifTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, so files from earlier tests are still there; tests must not
    // assume that a name is unused.
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        TestSupport::resetUi();
        // A window left open would be shown again without reading the new file, and the next test
        // would see old rows. Deleting a null pointer is harmless.
        delete winEXIF::existing();
    }

    void tagList()
    {
        const QStringList& names = ExifTags::names();
        QCOMPARE(names.size(), 246);
        QCOMPARE(names.first(), QStringLiteral("GPSLatitudeRef"));
        QCOMPARE(names.last(), QStringLiteral("ImageUniqueID"));
        QCOMPARE(names.at(176), QStringLiteral("CFAPattern"));
        // CFAPattern is in the list twice, so a name does not identify one position. Dropping the
        // duplicate would change the size and shift the later entries.
        QCOMPARE(names.at(232), QStringLiteral("CFAPattern"));
    }

    void missingValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("missing");
        QTest::newRow("unknown") << "unknown" << true;
        QTest::newRow("empty answer") << "" << true;
        QTest::newRow("a value") << "Acme" << false;
        // Zero is a genuine value; just the word "unknown" and an empty answer count as missing.
        QTest::newRow("zero") << "0" << false;
    }
    void missingValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, missing);
        QCOMPARE(ExifTags::isMissing(value), missing);
    }

    void listsTheFileTagsInListOrder()
    {
        const QString file = writeFile(m_dir.filePath(QStringLiteral("camera.jpg")), jpeg(true));
        winImageViewer* w = windowWithFile(file);
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        winEXIF* window = winEXIF::existing();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - EXIF Information - Image = camera.jpg"));
        const QTreeWidgetItem* header = window->List->headerItem();
        QCOMPARE(QStringList({header->text(0), header->text(1), header->text(2)}),
                 QStringList({"Type", "Tag", "Value"}));
        // GPS tags first, as the list has them, not in the order of the file.
        const QList<QStringList> expected = {
            {"Exif", "EXIF:GPSLatitudeRef", "N"},
            {"Exif", "EXIF:Make", "Acme"},
            {"Exif", "EXIF:Model", "Model <b>X</b>"},
            {"Exif", "EXIF:Orientation", "6"},
            {"Exif", "EXIF:GPSInfo", "82"}, // the GPS directory's offset
        };
        // Comparing the full list also proves that the names without a value in this file get no
        // row. The markup in the model name must appear as plain text.
        QCOMPARE(rows(window->List), expected);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void readsTheFileNotThePicture()
    {
        const QString file = writeFile(m_dir.filePath(QStringLiteral("edited.jpg")), jpeg(true));
        winImageViewer* w = windowWithFile(file);
        // The document is swapped for an image without any tags. Five rows still appear, so they
        // can only come from the file on disk.
        w->mypict = QImage(3, 3, QImage::Format_ARGB32);
        w->mypict.fill(Qt::black);
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        QCOMPARE(winEXIF::existing()->List->topLevelItemCount(), 5);
    }

    // A title bar and a close box only: no minimise, maximise or full-screen button.
    void windowHasACloseBoxOnly()
    {
        const QString file = writeFile(m_dir.filePath(QStringLiteral("boxes.jpg")), jpeg(true));
        winImageViewer* w = windowWithFile(file);
        w->menuItem(QStringLiteral("ImageInfoViewEXIF"))->trigger();
        winEXIF* window = winEXIF::existing();
        QVERIFY(window);
        // windowHandle() is null until the widget has a native window, so the flags are read after
        // it is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // What the window system is handed, not only what the widget asked for.
        const Qt::WindowFlags flags = window->windowHandle()->flags();
        QVERIFY(flags & Qt::CustomizeWindowHint); // without it every button is added
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        // Dialog and tool windows contain the Qt::Window bit as well, so testing that bit would
        // accept them. Masking and comparing the whole type does not.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    }

    void anOpenWindowIsNotReadAgain()
    {
        const QString file = writeFile(m_dir.filePath(QStringLiteral("first.jpg")), jpeg(true));
        winImageViewer* w = windowWithFile(file);
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        winEXIF* window = winEXIF::existing();
        // This file has no tags, so reading it again would empty the list; five rows and the old
        // title show that the open window was left as it was.
        w->OriginalFile = writeFile(m_dir.filePath(QStringLiteral("plain.jpg")), jpeg(false));
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        QCOMPARE(winEXIF::existing(), window);
        QCOMPARE(window->List->topLevelItemCount(), 5);
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR - EXIF Information - Image = first.jpg"));

        // Closed and opened again: the new file is read.
        window->close();
        // Closing a widget does not by itself destroy it. Deleting it here makes sure the next
        // command has to build a new window and read the second file.
        delete winEXIF::existing();
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        QVERIFY(winEXIF::existing());
        QCOMPARE(winEXIF::existing()->List->topLevelItemCount(), 0);
    }

    void fileWithoutTagsOrReadableContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("create");
        QTest::newRow("no Exif block") << "plain.jpg" << jpeg(false) << true;
        QTest::newRow("deleted since loading") << "gone.jpg" << QByteArray() << false;
        QTest::newRow("not a picture") << "notes.jpg" << QByteArray("just some text\n") << true;
        QTest::newRow("empty file") << "empty.jpg" << QByteArray() << true;
    }
    void fileWithoutTagsOrReadableContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, create);
        const QString file = m_dir.filePath(name);
        // Removes any file of that name from an earlier test; the "deleted since loading" row
        // depends on there being none.
        QFile::remove(file);
        if (create)
            writeFile(file, contents);
        winImageViewer* w = windowWithFile(file);
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        winEXIF* window = winEXIF::existing();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), "Zelvin OCR - EXIF Information - Image = " + name);
        // A missing, empty or unreadable file is treated like one without tags: the window opens
        // with an empty list, and no message appears.
        QCOMPARE(window->List->topLevelItemCount(), 0);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void noFileNoWindow()
    {
        winImageViewer* w = windowWithFile(QString());
        // Without a path the action still returns true, but it opens no window and shows no
        // message.
        QVERIFY(w->_ImageInfoViewEXIF_Action());
        QVERIFY(!winEXIF::existing());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }
};

ZELVIN_TEST_MAIN(ExifTest)
#include "tst_exif.moc"
