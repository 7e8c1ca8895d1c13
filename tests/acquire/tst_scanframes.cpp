// Frames of a scan turned into a picture, and the frame layouts refused
// before any memory is taken for them.
#include "acquire/scanframes.h"
#include "errorof.h"
#include "platform/errors.h"

#include <QtTest>
#include <cstring>

using ScanFrames::Format;
using ScanFrames::Params;

// Lets Params be a column type in the test tables, which store their cells as QVariant. It stands
// at global scope because the macro specialises a template.
Q_DECLARE_METATYPE(ScanFrames::Params)

namespace {

// Builds a layout. Lines of -1 mean the length is unknown. A negative bpl asks for rows without
// padding, rounded up to whole bytes: 10 gray pixels at 1 bit give (10 + 7) / 8 = 2 bytes. Any
// other bpl, even one too short, is taken as it is.
Params params(Format format, int ppl, int lines, int depth, int bpl = -1, bool last = true)
{
    Params p;
    p.format = format;
    p.pixelsPerLine = ppl;
    p.lines = lines;
    p.depth = depth;
    // Only Rgb carries three samples per pixel; a Red, Green or Blue frame holds one, like Gray.
    const int channels = format == Format::Rgb ? 3 : 1;
    p.bytesPerLine = bpl >= 0 ? bpl : (ppl * channels * depth + 7) / 8;
    p.lastFrame = last;
    return p;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(static_cast<char>(v));
    return data;
}

QByteArray samples16(std::initializer_list<quint16> values)
{
    QByteArray data;
    for (quint16 v : values)
        data.append(reinterpret_cast<const char*>(&v), 2); // host byte order, as scanners send them
    return data;
}

// The picture row by row from the top, each row from the left. The mask drops the alpha byte, so
// expected colours can be written as plain 0xrrggbb.
QList<QRgb> pixels(const QImage& picture)
{
    QList<QRgb> out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out << (picture.pixel(x, y) & 0xffffff);
    return out;
}

} // namespace

class ScanFramesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a fragment of the reason that check() should give, with the numbers from the
    // layout where the message quotes them.
    void refusedLayouts_data()
    {
        QTest::addColumn<Params>("layout");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown format") << params(Format::Unknown, 10, 10, 8, 10) << "unknown format";
        QTest::newRow("depth 4") << params(Format::Gray, 10, 10, 4, 10) << "depth of 4 bits";
        QTest::newRow("no pixels") << params(Format::Gray, 0, 10, 8, 10) << "0 pixels per line";
        // The row length is given outright, since one worked out from -3 pixels would be negative.
        QTest::newRow("negative pixels") << params(Format::Rgb, -3, 10, 8, 30) << "-3 pixels per line";
        // Zero lines are refused, while -1 is accepted as a length not yet known.
        QTest::newRow("no lines") << params(Format::Gray, 10, 0, 8) << "0 lines";
        // Ten pixels of three bytes need 30; 29 is one short.
        QTest::newRow("rows too short") << params(Format::Rgb, 10, 10, 8, 29) << "shorter than the 10 pixels";
        // 17 pixels at 1 bit need three bytes, as two hold only 16.
        QTest::newRow("1-bit rows too short") << params(Format::Gray, 17, 10, 1, 2) << "shorter than the 17 pixels";
        // One past the largest side; acceptedLayouts takes 32767.
        QTest::newRow("too wide") << params(Format::Gray, 32768, 1, 8) << "32767 pixels on a side";
        QTest::newRow("too tall") << params(Format::Gray, 1, 32768, 8) << "32767 pixels on a side";
        // Both sides are within the limit, so only their product, 900 million pixels, can cause
        // the refusal.
        QTest::newRow("pixel budget") << params(Format::Gray, 30000, 30000, 8) << "megapixels";
        // The picture is tiny, but each 10-byte row claims a gigabyte, so a check of the pixels
        // alone would let it through.
        QTest::newRow("absurd stride") << params(Format::Gray, 10, 10, 8, 1 << 30) << "far longer";
    }
    void refusedLayouts()
    {
        QFETCH(Params, layout);
        QFETCH(QString, reason);
        // check() returns the reason a layout can't be used, or nothing when it can.
        const std::optional<QString> why = ScanFrames::check(layout);
        QVERIFY(why);
        QVERIFY2(why->contains(reason), qPrintable(*why));
        // The assembler refuses it too, before it reads a byte.
        const QString message = errorOf([&] { ScanFrames::Assembler().addFrame(layout, QByteArray(64, 0)); });
        // A layout such as 10 by 10 gray needs 100 bytes and gets 64. The message must still be
        // about the layout, so the layout has to be checked before the length of the data.
        QCOMPARE(message, ScanFrames::unusableMessage(*why));
        QVERIFY(message.startsWith("The scan could not be used: "));
    }

    void acceptedLayouts()
    {
        QVERIFY(!ScanFrames::check(params(Format::Gray, 157, 196, 8)));
        QVERIFY(!ScanFrames::check(params(Format::Rgb, 157, -1, 16)));
        // 157 pixels of three bits are 471 bits, or 59 bytes; the 60th is padding.
        QVERIFY(!ScanFrames::check(params(Format::Rgb, 157, 196, 1, 60))); // padded rows
        QVERIFY(!ScanFrames::check(params(Format::Gray, 32767, 1, 8)));
    }

    // One-frame scans: samples of every depth, in gray and colour.
    void singleFrame_data()
    {
        QTest::addColumn<Params>("layout");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRgb>>("expected");
        QTest::newRow("gray 8") << params(Format::Gray, 3, 1, 8) << bytes({0, 128, 255}) << QSize(3, 1)
                                << QList<QRgb>{0x000000, 0x808080, 0xffffff};
        // 0x12ff becomes 0x12: the low byte is dropped, not rounded in.
        QTest::newRow("gray 16 takes the high byte") << params(Format::Gray, 2, 1, 16) << samples16({0x12ff, 0xfe01})
                                                     << QSize(2, 1) << QList<QRgb>{0x121212, 0xfefefe};
        // Line art: a set bit is black; bits run from the high bit of each byte.
        QTest::newRow("gray 1, set is black") << params(Format::Gray, 10, 1, 1) << bytes({0b10100000, 0b01000000})
                                              << QSize(10, 1)
                                              << QList<QRgb>{0x000000, 0xffffff, 0x000000, 0xffffff, 0xffffff,
                                                             0xffffff, 0xffffff, 0xffffff, 0xffffff, 0x000000};
        QTest::newRow("rgb 8") << params(Format::Rgb, 2, 1, 8) << bytes({255, 0, 0, 1, 2, 3}) << QSize(2, 1)
                               << QList<QRgb>{0xff0000, 0x010203};
        QTest::newRow("rgb 16") << params(Format::Rgb, 1, 1, 16) << samples16({0xff00, 0x8000, 0x00ff}) << QSize(1, 1)
                                << QList<QRgb>{0xff8000};
        // A set bit is the channel at full strength.
        QTest::newRow("rgb 1") << params(Format::Rgb, 2, 1, 1) << bytes({0b10000100}) << QSize(2, 1)
                               << QList<QRgb>{0xff0000, 0x0000ff};
        // Each row is four bytes for two pixels. The 99s are filler and must not show up in the
        // picture.
        QTest::newRow("stride skips padding") << params(Format::Gray, 2, 2, 8, 4) << bytes({10, 20, 99, 99, 30, 40, 99, 99})
                                              << QSize(2, 2) << QList<QRgb>{0x0a0a0a, 0x141414, 0x1e1e1e, 0x282828};
        // Six bytes at two per row make three rows; the height comes from the data alone.
        QTest::newRow("lines unknown: read to the end") << params(Format::Gray, 2, -1, 8) << bytes({1, 2, 3, 4, 5, 6})
                                                        << QSize(2, 3)
                                                        << QList<QRgb>{0x010101, 0x020202, 0x030303, 0x040404,
                                                                       0x050505, 0x060606};
    }
    void singleFrame()
    {
        QFETCH(Params, layout);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(QList<QRgb>, expected);
        ScanFrames::Assembler assembler;
        assembler.addFrame(layout, data);
        // One gray or Rgb frame is a whole picture.
        QVERIFY(assembler.complete());
        const QImage picture = assembler.result();
        QCOMPARE(picture.size(), size);
        // Checked separately because pixels() masks the alpha away.
        QVERIFY(!picture.hasAlphaChannel());
        QCOMPARE(pixels(picture), expected);
    }

    // One frame per colour, sent as blue, red, green. The channel must follow from the format of
    // the frame and not from its turn, or the expected 0x010203 would come out with its colours
    // swapped.
    void threePass()
    {
        ScanFrames::Assembler assembler;
        assembler.addFrame(params(Format::Blue, 2, 1, 8, -1, false), bytes({3, 30}));
        QVERIFY(!assembler.complete());
        assembler.addFrame(params(Format::Red, 2, 1, 8, -1, false), bytes({1, 10}));
        // The last missing colour, also marked as the last frame, completes the picture.
        assembler.addFrame(params(Format::Green, 2, 1, 8, -1, true), bytes({2, 20}));
        QVERIFY(assembler.complete());
        QCOMPARE(pixels(assembler.result()), (QList<QRgb>{0x010203, 0x0a141e}));
    }

    // Frames and data are parallel lists: data[i] holds the bytes of frames[i], so both need the
    // same length.
    void badData_data()
    {
        QTest::addColumn<QList<Params>>("frames");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::addColumn<QString>("reason");
        // Four bytes at two per row fill two of the three rows announced.
        QTest::newRow("data ends early") << QList<Params>{params(Format::Gray, 2, 3, 8)}
                                         << QList<QByteArray>{bytes({1, 2, 3, 4})} << "ended after 2 of 3 rows";
        // With the length unknown, the odd third byte is the only sign that data is missing.
        QTest::newRow("data ends mid-row") << QList<Params>{params(Format::Gray, 2, -1, 8)}
                                           << QList<QByteArray>{bytes({1, 2, 3})} << "middle of a row";
        QTest::newRow("no rows at all") << QList<Params>{params(Format::Rgb, 2, -1, 8)} << QList<QByteArray>{QByteArray()}
                                        << "no rows came";
        // 32768 rows of one byte. The layout passes because its length is unknown, so the side
        // limit has to be applied again once the data is there.
        QTest::newRow("hand scanner past the limit")
            << QList<Params>{params(Format::Gray, 1, -1, 8)} << QList<QByteArray>{QByteArray(32768, 'x')}
            << "32767 pixels on a side";
        QTest::newRow("colour frames differ in size")
            << QList<Params>{params(Format::Red, 2, 1, 8, -1, false), params(Format::Green, 3, 1, 8, -1, false)}
            << QList<QByteArray>{bytes({1, 2}), bytes({1, 2, 3})} << "differ in size (2 x 1 and 3 x 1)";
        QTest::newRow("colour frame twice")
            << QList<Params>{params(Format::Red, 1, 1, 8, -1, false), params(Format::Red, 1, 1, 8, -1, false)}
            << QList<QByteArray>{bytes({1}), bytes({1})} << "came twice";
        // The gray frame is not marked as the last, yet it already makes a whole picture, so
        // nothing may follow it.
        QTest::newRow("frame after a whole picture")
            << QList<Params>{params(Format::Gray, 1, 1, 8, -1, false), params(Format::Blue, 1, 1, 8)}
            << QList<QByteArray>{bytes({1}), bytes({1})} << "more frames";
        // Green claims to be the last frame while no blue has come.
        QTest::newRow("last frame with a colour missing")
            << QList<Params>{params(Format::Red, 1, 1, 8, -1, false), params(Format::Green, 1, 1, 8, -1, true)}
            << QList<QByteArray>{bytes({1}), bytes({1})} << "colour frame is missing";
    }
    void badData()
    {
        QFETCH(QList<Params>, frames);
        QFETCH(QList<QByteArray>, data);
        QFETCH(QString, reason);
        // Both addFrame() and result() are inside, so the test does not depend on which of them
        // reports the error.
        const QString message = errorOf([&] {
            ScanFrames::Assembler assembler;
            for (int i = 0; i < frames.size(); ++i)
                assembler.addFrame(frames[i], data[i]);
            assembler.result();
        });
        QVERIFY2(message.startsWith("The scan could not be used: ") && message.contains(reason), qPrintable(message));
    }

    // A scanner that does not know its length may send no more rows than a picture holds.
    void byteLimit()
    {
        // The length is known, so the limit is just the rows announced: 157 pixels of three bytes
        // are 471 bytes per row.
        QCOMPARE(ScanFrames::byteLimit(params(Format::Rgb, 157, 196, 8)), 471LL * 196);
        // Length unknown: the tallest picture allowed, counted with the full 128 bytes per row,
        // padding included, and not the 100 that hold pixels.
        QCOMPARE(ScanFrames::byteLimit(params(Format::Gray, 100, -1, 8, 128)), 128LL * 32767);
        // Wide rows: the pixel budget is reached before the side limit.
        QCOMPARE(ScanFrames::byteLimit(params(Format::Gray, 20000, -1, 8)), 20000LL * (256LL * 1024 * 1024 / 20000));
    }
};

// QImage works without an application object, so none is created.
QTEST_APPLESS_MAIN(ScanFramesTest)
#include "tst_scanframes.moc"
