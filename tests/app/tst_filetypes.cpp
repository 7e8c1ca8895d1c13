/*
 * Checks the program's file types: their fixed fields, their extension lists, their order in the
 * registry, and the dialog filters and name matching that come from them. Expected values are
 * written out in full or as counts, so a change to one extension shows up here. No dialog is
 * opened; patternsOf() takes a filter entry apart and filterAccepts() applies its patterns to a
 * file name. The tests only read the types, so they do not depend on each other's order.
 */
#include "testsupport.h"

#include "app/filetypes.h"

#include <QRegularExpression>

namespace {

// The patterns of a QFileDialog filter entry "Name (p1 p2 ...)".
QStringList patternsOf(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    return filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '));
}

// Case-sensitive, as file names are on Linux.
bool filterAccepts(const QString& filter, const QString& fileName)
{
    for (const QString& pattern : patternsOf(filter)) {
        // The expression made from a wildcard is anchored and must cover the whole name: "*.tif"
        // does not accept "page.tiff".
        const auto rx = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
        if (rx.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace

class FileTypesTest : public QObject {
    Q_OBJECT
private slots:
    void theSixTypes_data()
    {
        QTest::addColumn<const FileType*>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("macType");
        QTest::addColumn<QString>("conformsTo");
        QTest::addColumn<QString>("uti");
        // The comma and blank at the start of ", public.data" belong to the expected value; the
        // comparison is exact.
        QTest::newRow("LoadAll") << FileTypes1::LoadAll() << "Load/Images" << "" << ", public.data" << "";
        QTest::newRow("SaveAll") << FileTypes1::SaveAll() << "Save/Images" << "" << ", public.data" << "";
        QTest::newRow("TextPlain") << FileTypes1::TextPlain() << "text/plain" << "TEXT" << ", public.data" << "public.text";
        QTest::newRow("AllFiles") << FileTypes1::AllFiles() << "All/*.*" << "" << ", public.data" << "";
        QTest::newRow("Pdf") << FileTypes1::Pdf() << "PDF File/pdf" << "PDF " << "public.data, public.composite-content" << "com.adobe.pdf";
        // Shares its name, MacType and UTI with TextPlain; in this table only ConformsTo tells the
        // two apart.
        QTest::newRow("Text") << FileTypeGroup1::Text() << "text/plain" << "TEXT" << "public.data, public.content" << "public.text";
    }

    void theSixTypes()
    {
        QFETCH(const FileType*, type);
        QFETCH(QString, name);
        QFETCH(QString, macType);
        QFETCH(QString, conformsTo);
        QFETCH(QString, uti);
        QVERIFY(type);
        QCOMPARE(type->Name, name);
        QCOMPARE(type->MacType, macType);
        QCOMPARE(type->ConformsTo, conformsTo);
        QCOMPARE(type->UTI, uti);
        // These last three fields are the same for all six types and so have no column of their
        // own.
        QCOMPARE(type->MacCreator, QString());
        QCOMPARE(type->MIMEType, QString());
        QVERIFY(type->Imported);
    }

    void accessorsGiveTheSameObject()
    {
        // Compares pointers: an accessor must give the same object at each call, which the
        // registry test relies on when it compares find() with AllFiles().
        QCOMPARE(FileTypes1::LoadAll(), FileTypes1::LoadAll());
        QCOMPARE(FileTypes1::Pdf(), FileTypes1::Pdf());
        // The blank that ends "PDF " counts; without it the code would have three characters.
        QCOMPARE(FileTypes1::Pdf()->MacType.size(), 4);
    }

    void extensionLists()
    {
        const QStringList load = FileTypes1::LoadAll()->extensionList();
        const QStringList save = FileTypes1::SaveAll()->extensionList();
        QCOMPARE(load.size(), 162);
        QCOMPARE(save.size(), 126);
        // The length of the raw text with its separators, which catches a changed spelling that
        // leaves the number of extensions the same.
        QCOMPARE(FileTypes1::LoadAll()->Extensions.size(), 905);
        QCOMPARE(FileTypes1::SaveAll()->Extensions.size(), 715);
        // A set drops repeats, so a set as large as the list means that no extension is listed
        // twice.
        QCOMPARE(QSet<QString>(load.begin(), load.end()).size(), 162);
        QCOMPARE(QSet<QString>(save.begin(), save.end()).size(), 126);
        QCOMPARE(save.first(), QStringLiteral(".PNG"));
        QCOMPARE(save.count(QStringLiteral(".PNG")), 1);
        QVERIFY(load.contains(".TIF") && !save.contains(".TIF"));
        QVERIFY(load.contains(".TIFF") && save.contains(".TIFF"));
        QVERIFY(!load.contains(".PDF") && !save.contains(".PDF"));
        QCOMPARE(load.indexOf(".TIFF") + 1, load.indexOf(".TIF"));
        QCOMPARE(load.first(), QStringLiteral(".APP1"));
        QCOMPARE(load.last(), QStringLiteral(".YUV"));
        // Ascending by character code, but for ".TIFF" before ".TIF".
        QStringList sorted = load;
        // A plain sort puts ".TIF" before the longer ".TIFF"; swapping the two gives the order the
        // list really has.
        std::sort(sorted.begin(), sorted.end());
        sorted.swapItemsAt(sorted.indexOf(".TIF"), sorted.indexOf(".TIFF"));
        QCOMPARE(load, sorted);
        // ".PNG" leads the save list out of order, so only what follows it is compared with its
        // sorted copy. No swap is needed here, as this list has no ".TIF".
        QStringList rest = save.mid(1);
        QStringList restSorted = rest;
        std::sort(restSorted.begin(), restSorted.end());
        QCOMPARE(rest, restSorted);
    }

    void registeredInOrder()
    {
        QCOMPARE(FileTypeRegistry::names(),
                 QStringList({"Load/Images", "Save/Images", "text/plain", "All/*.*", "PDF File/pdf", "text/plain"}));
        QCOMPARE(FileTypeRegistry::find("All/*.*"), FileTypes1::AllFiles());
        // Two registered types have this name and the same UTI; the one found is checked by its
        // contents.
        const FileType* text = FileTypeRegistry::find("text/plain");
        QCOMPARE(text->Extensions, QStringLiteral(".txt;.text"));
        QCOMPARE(text->UTI, QStringLiteral("public.text"));
    }

    void dialogFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        const QString load = FileTypes1::LoadAll()->filter();
        const QString all = FileTypes1::AllFiles()->filter();
        const QString save = FileTypes1::SaveAll()->filter();
        // Matching is case-sensitive, so this row and the next pass only because the filter lists
        // each extension in both spellings.
        QTest::newRow("upper case") << load << "SCAN.PNG" << true;
        QTest::newRow("lower case") << load << "scan.png" << true;
        QTest::newRow("jpeg") << load << "holiday.jpg" << true;
        QTest::newRow("tif only in load") << load << "page.tif" << true;
        QTest::newRow("tif not in save") << save << "page.tif" << false;
        QTest::newRow("pdf not a picture") << load << "paper.pdf" << false;
        QTest::newRow("no extension, pictures") << load << "README" << false;
        // Works because the pattern is "*"; a "*.*" would ask for a dot in the name.
        QTest::newRow("no extension, all files") << all << "README" << true;
        QTest::newRow("anything, all files") << all << "a.b.c" << true;
        QTest::newRow("pdf") << FileTypes1::Pdf()->filter() << "out.pdf" << true;
        QTest::newRow("text") << FileTypes1::TextPlain()->filter() << "notes.TEXT" << true;
    }

    void dialogFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        QCOMPARE(filterAccepts(filter, fileName), accepted);
    }

    void openDialogFilterIsPicturesThenAllFiles()
    {
        const QString filter = fileDialogFilter({FileTypes1::LoadAll(), FileTypes1::AllFiles()});
        // Qt separates the entries of a dialog filter with ";;".
        const QStringList entries = filter.split(QStringLiteral(";;"));
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].startsWith(QStringLiteral("Load/Images (*.APP1 *.app1 ")));
        QCOMPARE(entries[1], QStringLiteral("All/*.* (*)"));
        // Each extension appears in upper and in lower case, so 162 extensions make 324 patterns.
        QCOMPARE(patternsOf(entries[0]).size(), 2 * 162);
    }

    void dropMatching_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("picture");
        // Unlike the dialog filter, which holds only the two plain spellings, matches() has to
        // accept mixed case.
        QTest::newRow("mixed case") << "/x/Photo.JpG" << true;
        QTest::newRow("tiff") << "/x/scan.tiff" << true;
        // A name that is nothing but an extension does not count as a picture.
        QTest::newRow("only an extension") << "/x/.png" << false;
        QTest::newRow("document") << "/x/letter.docx" << false;
        QTest::newRow("no extension") << "/x/photo" << false;
    }

    void dropMatching()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, picture);
        QCOMPARE(FileTypes1::LoadAll()->matches(fileName), picture);
        // Checked for each row, so "all files" has to take the names without a usable extension
        // too.
        QVERIFY(FileTypes1::AllFiles()->matches(fileName));
    }
};

ZELVIN_TEST_MAIN(FileTypesTest)
#include "tst_filetypes.moc"
