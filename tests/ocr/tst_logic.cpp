/*
 * Checks the parts of text recognition that work without a window: colours by confidence, font
 * size input, line endings, page modes, language names, engine start and the choice of data
 * folder. Qt Test runs the slots; a slot ending in "_data" fills a table, and the slot of the same
 * name then runs once per row, fetching its values with QFETCH. The tests share no members, and
 * those that need files build them in a temporary folder that goes when the slot returns. The
 * tests that start a working engine or prepare a usable data file need the English data in the
 * system folder.
 */
#include "testsupport.h"

#include "ocr/ocrengine.h"
#include "ocr/ocrlanguages.h"
#include "ocr/ocrresultlogic.h"
#include "ocr/pagesegmentation.h"
#include "ocr/tessdatafolder.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <omp.h>
#include <thread>

namespace {

// Linux keeps one directory per thread under /proc/self/task, so the count covers every thread of
// the process, including those that libraries start. Without /proc the list is empty and the
// result is 0.
int processThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines may rely on what
// earlier ones established. The remaining rows of the table still run.
class OcrLogicTest : public QObject {
    Q_OBJECT

private slots:
    // In each row red and green add up to 254 and blue is 0, so a change to the rounding must keep
    // that sum.
    void confidenceColor_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("full") << 100.0 << QColor(0, 254, 0);
        QTest::newRow("none") << 0.0 << QColor(254, 0, 0);
        QTest::newRow("half") << 50.0 << QColor(127, 127, 0);
        // The exact red share is 254 * 0.035 = 8.89 and the expected value is 8, so red is cut,
        // not rounded; green is the rest, 254 - 8 = 246.
        QTest::newRow("96.5") << 96.5 << QColor(8, 246, 0);
        // Word confidences are floats, so this value is widened from single precision and lies
        // slightly off 91.7. Red is 254 * 0.083 = 21.08, cut to 21.
        QTest::newRow("single precision 91.7") << double(91.7f) << QColor(21, 233, 0);
        // Values outside 0 to 100 give the colour of the nearer end.
        QTest::newRow("below range") << -3.0 << QColor(254, 0, 0);
        QTest::newRow("above range") << 130.0 << QColor(0, 254, 0);
    }
    void confidenceColor()
    {
        QFETCH(double, confidence);
        QFETCH(QColor, expected);
        QCOMPARE(OcrResultLogic::confidenceColor(confidence), expected);
    }

    // Sizes from 1 to 400 are accepted. Since 0 is itself refused, it can stand in the table for
    // "no size" without hiding a valid result.
    void fontSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 0: the size stays
        QTest::newRow("20") << "20" << 20;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("400") << "400" << 400;
        QTest::newRow("blanks around") << " 14 " << 14;
        QTest::newRow("leading zero") << "012" << 12;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("401") << "401" << 0;
        // Too large even for 64 bits, so the conversion must notice the overflow instead of
        // wrapping round to some size within the range.
        QTest::newRow("huge") << "99999999999999999999" << 0;
        QTest::newRow("negative") << "-5" << 0;
        // QString::toInt alone would take "+5" as 5; a sign has to be refused separately.
        QTest::newRow("plus") << "+5" << 0;
        QTest::newRow("fraction") << "12.5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("number then letters") << "12pt" << 0;
        QTest::newRow("empty") << "" << 0;
        // QChar::isDigit also accepts these characters, so a digit test built on it would let them
        // through; only 0 to 9 count.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << 0;
    }
    void fontSize()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // An empty optional is turned into -1 for the comparison, which no row expects, so a
        // refused size shows up as an ordinary mismatch.
        const std::optional<int> size = OcrResultLogic::fontSize(text);
        if (expected == 0)
            QVERIFY(!size);
        else
            QCOMPARE(size.value_or(-1), expected);
    }

    // A CR LF pair becomes one line feed and a lone CR becomes one too. Pairs must be handled
    // before lone CRs, or "\r\n" would turn into two line ends.
    void nativeLineEndings()
    {
        QCOMPARE(OcrResultLogic::nativeLineEndings(QStringLiteral("a\r\nb\rc\nd\r\n\r\n")),
                 QStringLiteral("a\nb\nc\nd\n\n"));
    }

    void segmentationRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        // The position in this list is the row. Modes 3 and 9 have no row, so row and mode drift
        // apart: row 2 is mode 2, row 3 is mode 4, row 8 is mode 10 and row 11 is mode 13.
        const QList<QPair<QString, int>> expected = {
            {"Orientation and script detection (OSD) only.", 0},
            {"Automatic page segmentation with OSD.", 1},
            {"Automatic page segmentation, but no OSD.", 2},
            {"Assume a single column of text of variable sizes.", 4},
            {"Assume a single uniform block of vertically aligned text.", 5},
            {"Assume a single uniform block of text.", 6},
            {"Treat the image as a single text line.", 7},
            {"Treat the image as a single word.", 8},
            {"Treat the image as a single character.", 10},
            {"Find as much text as possible in no particular order.", 11},
            {"Sparse text with OSD.", 12},
            {"Treat the image as a single text line, bypassing Tesseract's built-in line recognition.", 13},
        };
        for (int row = 0; row < expected.size(); ++row)
            QTest::newRow(qPrintable(QString::number(row))) << row << expected[row].first << expected[row].second;
    }
    void segmentationRows()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, mode);
        // The size comes first, so a table that has become too short is reported here before at()
        // reads beyond its end.
        QCOMPARE(PageSegmentationModes::rows().size(), 12);
        QCOMPARE(QString::fromUtf8(PageSegmentationModes::rows().at(row).text), text);
        QCOMPARE(PageSegmentationModes::modeForRow(row), mode);
        QCOMPARE(PageSegmentationModes::rowForMode(mode), row);
    }

    // Modes 3 and 9 are the gaps in the table and 14 lies past its last mode. Rows run from 0 to
    // 11, so -1 and 12 are the nearest invalid ones on either side. Both directions answer -1.
    void segmentationModesWithoutRow()
    {
        QCOMPARE(PageSegmentationModes::rowForMode(3), -1);
        QCOMPARE(PageSegmentationModes::rowForMode(9), -1);
        QCOMPARE(PageSegmentationModes::rowForMode(14), -1);
        QCOMPARE(PageSegmentationModes::modeForRow(-1), -1);
        QCOMPARE(PageSegmentationModes::modeForRow(12), -1);
    }

    // Two steps are held apart here: some codes have another name in Debian (kur is kmr, tgl is
    // fil), and the package name also swaps the underscore for a hyphen. The code itself keeps its
    // underscore, as chi_sim shows.
    void debianNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("debianCode");
        QTest::addColumn<QString>("package");
        QTest::newRow("eng") << "eng" << "eng" << "tesseract-ocr-eng";
        QTest::newRow("kur") << "kur" << "kmr" << "tesseract-ocr-kmr";
        QTest::newRow("tgl") << "tgl" << "fil" << "tesseract-ocr-fil";
        QTest::newRow("chi_sim") << "chi_sim" << "chi_sim" << "tesseract-ocr-chi-sim";
        QTest::newRow("srp_latn") << "srp_latn" << "srp_latn" << "tesseract-ocr-srp-latn";
        QTest::newRow("lat") << "lat" << "lat" << "tesseract-ocr-lat";
    }
    void debianNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, debianCode);
        QFETCH(QString, package);
        QCOMPARE(OcrLanguages::debianCode(code), debianCode);
        QCOMPARE(OcrLanguages::debianPackage(code), package);
    }

    // The engine starts with the code whose data is there: the old name when
    // present, else the name Debian ships today; what is missing is named.
    void languagesFor_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("present") << QStringList{"eng"} << "eng" << "eng" << QStringList{};
        QTest::newRow("old name present") << QStringList{"kur", "kmr"} << "kur" << "kur" << QStringList{};
        QTest::newRow("new name only") << QStringList{"kmr"} << "kur" << "kmr" << QStringList{};
        // With no file under either name, the newer name is both used and reported, so the message
        // leads to a package by its present name.
        QTest::newRow("neither") << QStringList{} << "tgl" << "fil" << QStringList{"fil"};
        // Each code is settled by itself and the order is kept: eng has its file, tgl falls back
        // to fil, and deu and xyz stay in the result although they are listed as missing.
        QTest::newRow("several") << QStringList{"eng", "fil"} << "eng+tgl+deu+xyz" << "eng+fil+deu+xyz"
                                 << QStringList{"deu", "xyz"};
        // A code with path separators is passed on unchanged and counted as missing, even though
        // the folder holds eng.traineddata.
        QTest::newRow("not a plain code") << QStringList{"eng"} << "../tessdata/eng" << "../tessdata/eng"
                                          << QStringList{"../tessdata/eng"};
    }
    void languagesFor()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, codes);
        QFETCH(QString, used);
        QFETCH(QStringList, missing);
        QTemporaryDir dir;
        for (const QString& name : files) {
            // Opening for writing creates an empty file, which is enough because the lookup goes
            // by the file's presence and not its content.
            QFile file(dir.filePath(name + ".traineddata"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList gotMissing;
        QCOMPARE(OcrEngine::languagesFor(codes, dir.path(), &gotMissing), used);
        QCOMPARE(gotMissing, missing);
    }

    // Language data that exists but cannot be read is reported, with the
    // package to reinstall; data that is missing names the package to install.
    void engineStartFailures_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("expectedParts");
        QTest::newRow("damaged") << "bad" << QStringList{"failed to initialize", "bad.traineddata", "could not be read",
                                                         "apt install --reinstall tesseract-ocr-bad"};
        QTest::newRow("missing") << "xyz" << QStringList{"failed to initialize", "xyz.traineddata", "is missing",
                                                         "apt install tesseract-ocr-xyz"};
        // "good" is a copy of real English data, so only the other code may cause the failure and
        // has to be named.
        QTest::newRow("one of two missing") << "good+chi_sim"
                                            << QStringList{"chi_sim.traineddata", "apt install tesseract-ocr-chi-sim"};
        QTest::newRow("one of two damaged") << "good+bad" << QStringList{"bad.traineddata", "could not be read"};
        QTest::newRow("no code") << "" << QStringList{"failed to initialize"};
    }
    void engineStartFailures()
    {
        QFETCH(QString, codes);
        QFETCH(QStringList, expectedParts);
        QTemporaryDir dir;
        QFile bad(dir.filePath("bad.traineddata"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not language data at all");
        // Closing writes out the buffered bytes, so the engine finds the text on disk and not an
        // empty file.
        bad.close();
        QVERIFY(QFile::copy(TessdataFolder::kSystemFolder + "/eng.traineddata", dir.filePath("good.traineddata")));

        OcrEngine engine;
        // start() returns the problem as text, and an empty optional means success. That is why
        // this test wants a value and the thread test below negates the call.
        const std::optional<QString> problem = engine.start(dir.path(), codes);
        QVERIFY(problem);
        for (const QString& part : expectedParts)
            QVERIFY2(problem->contains(part), qPrintable(*problem));
        // Every failure message names the folder that was searched, even the one for an empty
        // code.
        QVERIFY(problem->contains(dir.path()));
        // An engine that did not start recognises nothing and draws nothing.
        QVERIFY(engine.recognise(3).isEmpty());
        QVERIFY(!engine.hasResult());
    }

    // The engine's network would start a team of OpenMP threads on the thread
    // that recognises, which beside the image library's threads made a page
    // slower than on one thread. It runs there alone, and leaves that thread's
    // OpenMP setting as it found it, so the library's commands there keep their
    // teams. (Run without OMP_THREAD_LIMIT, which would hide the team.)
    void recognitionStartsNoThreadTeam()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"));
        QTemporaryDir dir;
        const QString file = dir.filePath("page.png");
        QImage page(900, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels keeps the letters equally large whatever resolution the image or screen
        // reports.
        font.setPixelSize(30);
        painter.setFont(font);
        painter.drawText(30, 80, QStringLiteral("The quick brown fox jumps over"));
        painter.drawText(30, 160, QStringLiteral("the lazy dog, five dozen jugs."));
        painter.end();
        QVERIFY(page.save(file));

        OcrEngine engine;
        QVERIFY(!engine.start(TessdataFolder::kSystemFolder, QStringLiteral("eng")));
        QVERIFY(engine.setPage(file));
        // The thread fills these through references; they are read only after join(), which also
        // keeps them alive long enough.
        int threadsBefore = 0;
        int threadsAfter = 0;
        int levelsBefore = 0;
        int levelsAfter = 0;
        QString text;
        // A thread of its own, as the program's worker: a team, once started,
        // would stay beside it until it ends.
        std::thread([&] {
            // Both counts are taken inside the thread, so it is included in each and they differ
            // only if recognition leaves other threads behind.
            threadsBefore = processThreads();
            levelsBefore = omp_get_max_active_levels();
            text = engine.recognise(3);
            levelsAfter = omp_get_max_active_levels();
            threadsAfter = processThreads();
        }).join();
        // Shows that recognition really ran; an engine that did nothing would also leave the
        // thread count unchanged.
        QVERIFY2(text.contains(QStringLiteral("quick brown fox")), qPrintable(text));
        QCOMPARE(threadsAfter, threadsBefore);
        // At 0 levels OpenMP would already run every parallel region on one thread, and the equal
        // counts would say nothing about the engine.
        QVERIFY(levelsBefore > 0);
        QCOMPARE(levelsAfter, levelsBefore);
    }

    void dataFolderOrder_data()
    {
        QTest::addColumn<bool>("inWorkingDirectory");
        QTest::addColumn<bool>("atPrefix");
        QTest::addColumn<QString>("expected"); // "cwd", "prefix" or "system"
        QTest::newRow("both: working directory wins") << true << true << "cwd";
        QTest::newRow("prefix only") << false << true << "prefix";
        QTest::newRow("working directory only") << true << false << "cwd";
        QTest::newRow("neither: system folder") << false << false << "system";
    }
    void dataFolderOrder()
    {
        QFETCH(bool, inWorkingDirectory);
        QFETCH(bool, atPrefix);
        QFETCH(QString, expected);
        QTemporaryDir work;
        QTemporaryDir prefixRoot;
        const QString local = work.filePath("Tesseract-OCR/tessdata");
        const QString prefix = prefixRoot.filePath("data");
        // Only the folders the row asks for are created, since resolve() takes the first candidate
        // that exists.
        if (inWorkingDirectory)
            QVERIFY(QDir().mkpath(local));
        if (atPrefix)
            QVERIFY(QDir().mkpath(prefix));
        const QString got = TessdataFolder::resolve(work.path(), prefix);
        const QString want = expected == "cwd" ? local : expected == "prefix" ? prefix : TessdataFolder::kSystemFolder;
        // Canonical paths resolve symbolic links, so a temporary folder reached through a link
        // still compares equal.
        QCOMPARE(QDir(got).canonicalPath(), QDir(want).canonicalPath());
        // The candidate list is the same in every row: it gives the search order and does not
        // depend on which folders exist.
        QCOMPARE(TessdataFolder::candidates(work.path(), prefix),
                 (QStringList{local, prefix, TessdataFolder::kSystemFolder}));
    }

    // An empty prefix drops out of the list instead of leaving an empty entry, so two candidates
    // remain. The working directory is bare here, so the system folder is chosen.
    void dataFolderWithoutPrefix()
    {
        QTemporaryDir work;
        QCOMPARE(TessdataFolder::candidates(work.path(), QString()),
                 (QStringList{work.filePath("Tesseract-OCR/tessdata"), TessdataFolder::kSystemFolder}));
        QCOMPARE(TessdataFolder::resolve(work.path(), QString()), TessdataFolder::kSystemFolder);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
ZELVIN_TEST_MAIN(OcrLogicTest)
#include "tst_logic.moc"
