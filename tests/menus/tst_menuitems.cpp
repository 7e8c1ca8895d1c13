/*
 * Holds the main window's menu bar against a fixed table of accessors, in both directions. Each
 * row of kAccessors names an accessor, calls it and says which index, if any, the found item must
 * carry; a second test walks the bar and requires a row for each named action. The remaining tests
 * cover the lookup itself: equal captions must not confuse it, and a wrong index or unknown name
 * must throw NilObjectError. One window, made before the first test, serves them all, and since
 * the tests only look items up and trigger none, their order does not matter.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "platform/errors.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <functional>

namespace {

// One row of the table below. The same struct serves accessors with and without an index argument,
// because the difference is hidden inside the stored lambda.
struct AccessorCase {
    // Comes from the macro argument, so it is spelled exactly like the method; it labels the test
    // row and is also the object name the item must have.
    const char* name;
    // Zero cannot mark "none", since OCREnglish really has index 0.
    qint64 index; // -1: the accessor takes none
    std::function<QAction*(const winImageViewer*)> call;
};

// The argument is used as text and as a method name: ACCESSOR(FileSave) gives {"FileSave", -1, a
// lambda calling w->FileSave()}. The trailing comma belongs to the macro, so the rows need no
// separators.
#define ACCESSOR(n) {#n, -1, [](const winImageViewer* w) { return w->n(); }},
// The index is used twice, as the accessor's argument and as the value expected on the item:
// ACCESSOR_AT(HelpAbout, 1) calls w->HelpAbout(1) and then expects the property to be 1.
#define ACCESSOR_AT(n, i) {#n, i, [](const winImageViewer* w) { return w->n(i); }},

// Every item of the main menu bar, menus last to first, each menu's items
// last to first, each submenu just ahead of its own items.
const AccessorCase kAccessors[] = {
    ACCESSOR(HelpMenu)
    ACCESSOR(HelpLicenseAgreement)
    ACCESSOR_AT(HelpAbout, 1)
    ACCESSOR(UntitledSeparator12)
    ACCESSOR(HelpBarSymbologies)
    ACCESSOR(ImageInfoMenu)
    ACCESSOR(ImageInfoViewEXIF)
    ACCESSOR(UntitledSeparator1)
    ACCESSOR(ImageInfoGenerateBarcode)
    ACCESSOR(ImageInfoReadBarcodes)
    ACCESSOR(UntitledSeparator10)
    ACCESSOR(DecryptAMessage)
    ACCESSOR(EncryptAMessage)
    ACCESSOR(UntitledSeparator8)
    ACCESSOR(ImageInfoUniqueColors)
    ACCESSOR(ImageInfoNumberofPixels)
    ACCESSOR(ImageInfoBitDepth)
    ACCESSOR(ImageInfoAspectRatio)
    ACCESSOR(OCR)
    ACCESSOR(DoOcrAll)
    ACCESSOR(OCRSetSegmentationMode)
    ACCESSOR(UntitledSeparator00)
    ACCESSOR(DoOCRYiddish)
    ACCESSOR(DoOCRWelsh)
    ACCESSOR(DoOCRVietnamese)
    ACCESSOR(OCRU)
    ACCESSOR(DoOCRUzbekCyrillic)
    ACCESSOR(DoOCRUzbek)
    ACCESSOR(DoOCRUkrainian)
    ACCESSOR(DoOCRUighurUyghur)
    ACCESSOR(OCRT)
    ACCESSOR(DoOCRTurkish)
    ACCESSOR(DoOCRTigrinya)
    ACCESSOR(DoOCRTibetan)
    ACCESSOR(DoOCRThai)
    ACCESSOR(DoOCRTelugu)
    ACCESSOR(DoOCRTamil)
    ACCESSOR(DoOCRTajik)
    ACCESSOR(DoOCRTagalog)
    ACCESSOR(OCRS)
    ACCESSOR(DoOCRSyriac)
    ACCESSOR(DoOCRSwedish)
    ACCESSOR(DoOCRSwahili)
    ACCESSOR(DoOCRSpanishCastilianOld)
    ACCESSOR(DoOcrSpanish)
    ACCESSOR(DoOCRSlovenian)
    ACCESSOR(DoOCRSlovak)
    ACCESSOR(DoOCRSinhalaSinhalese)
    ACCESSOR(DoOCRSerbianLatin)
    ACCESSOR(DoOCRSerbian)
    ACCESSOR(DoOCRSanskrit)
    ACCESSOR(OCRR)
    ACCESSOR(DoOCRRussian)
    ACCESSOR(DoOCRRomanian)
    ACCESSOR(OCRP)
    ACCESSOR(DoOCRPushtoPashto)
    ACCESSOR(DoOCRPortuguese)
    ACCESSOR(DoOCRPanjabi)
    ACCESSOR(DoOCROdiaOriya)
    ACCESSOR(OCRN)
    ACCESSOR(DoOCRNorwegian)
    ACCESSOR(DoOCRNepali)
    ACCESSOR(OCRM)
    ACCESSOR(DoOCRMarathi)
    ACCESSOR(DoOCRMaltese)
    ACCESSOR(DoOCRMalayalam)
    ACCESSOR(DoOCRMalay)
    ACCESSOR(DoOCRMacedonian)
    ACCESSOR(OCRL)
    ACCESSOR(DoOCRLithuanian)
    ACCESSOR(DoOCRLatvian)
    ACCESSOR(DoOCRLatin)
    ACCESSOR(DoOCRLao)
    ACCESSOR(OCRK)
    ACCESSOR(DoOCRKurdish)
    ACCESSOR(DoOCRKorean)
    ACCESSOR(DoOCRKirghizKyrgyz)
    ACCESSOR(DoOCRKhmerCentral)
    ACCESSOR(DoOCRKazakh)
    ACCESSOR(DoOCRKannada)
    ACCESSOR(OCRJ)
    ACCESSOR(DoOCRJavanese)
    ACCESSOR(DoOCRJapanese)
    ACCESSOR(OCRI)
    ACCESSOR(IItalian)
    ACCESSOR(DoOCRItalianOld)
    ACCESSOR(DoOcrItalian)
    ACCESSOR(DoOCRIrish)
    ACCESSOR(DoOCRInuktitut)
    ACCESSOR(DoOCRIndonesian)
    ACCESSOR(DoOCRIcelandic)
    ACCESSOR(OCRH)
    ACCESSOR(DoOCRHungarian)
    ACCESSOR(DoOCRHindi)
    ACCESSOR(DoOCRHebrew)
    ACCESSOR(DoOCRHaitianHaitianCreole)
    ACCESSOR(OCRG)
    ACCESSOR(DoOCRGujarati)
    ACCESSOR(OCRGreek)
    ACCESSOR_AT(DoOCRGreekAncient, 1)
    ACCESSOR_AT(DoOCRGreek, 3)
    ACCESSOR(DoOcrDeutsch)
    ACCESSOR(DoOCRGeorgianOld)
    ACCESSOR(DoOCRGeorgian)
    ACCESSOR(DoOCRGalician)
    ACCESSOR(OCRF)
    ACCESSOR(DoOcrFrench)
    ACCESSOR(DoOCRFinnish)
    ACCESSOR(OCRE)
    ACCESSOR(DoOCREstonian)
    ACCESSOR(DoOCREsperanto)
    ACCESSOR(OCRD)
    ACCESSOR(DoOCRDzongkha)
    ACCESSOR(DoOCRDutch)
    ACCESSOR(DoOCRDanish)
    ACCESSOR(OCRC)
    ACCESSOR(DoOCRCzech)
    ACCESSOR(DoOCRCroatian)
    ACCESSOR(OCRChinese)
    ACCESSOR_AT(DoOCRChineseTraditional, 2)
    ACCESSOR_AT(DoOCRSimplifiedChinese, 3)
    ACCESSOR(DoOCRCherokee)
    ACCESSOR(DoOCRCebuano)
    ACCESSOR(DoOCRCatalanValencian)
    ACCESSOR(OCRB)
    ACCESSOR(DoOCRBurmese)
    ACCESSOR(DoOCRBulgarian)
    ACCESSOR(DoOCRBosnian)
    ACCESSOR(DoOCRBelarusian)
    ACCESSOR(DoOCRBengali)
    ACCESSOR(DoOCRBasque)
    ACCESSOR(OCRA)
    ACCESSOR(OCRAzerbaijani)
    ACCESSOR_AT(DoOCRAzerbaijaniCyrillic, 1)
    ACCESSOR(DoOCRAzerbaijani)
    ACCESSOR(DoOCRAssamese)
    ACCESSOR(DoOCRArabic)
    ACCESSOR(DoOCRAmharic)
    ACCESSOR(DoOCRAlbanian)
    ACCESSOR(DoOCRAfrikaans)
    ACCESSOR(UntitledSeparator11)
    ACCESSOR_AT(OCREnglish, 0)
    ACCESSOR_AT(DoOCRMiddleEnglish, 1)
    ACCESSOR_AT(DoOcrEnglish, 1)
    ACCESSOR(ImageMenu)
    ACCESSOR(ImageSepia)
    ACCESSOR(ImagePrismEffect)
    ACCESSOR(ImagePencilSketch)
    ACCESSOR(PencilSketchColor)
    ACCESSOR(PencilSketchGray)
    ACCESSOR(ImageOilPainting)
    ACCESSOR(UntitledSeparator6)
    ACCESSOR(ImageEdgeEnhancement)
    ACCESSOR(EdgeEnhancementHigh)
    ACCESSOR(EdgeEnhancementMedium)
    ACCESSOR(EdgeEnhancementLow)
    ACCESSOR(ImageEnhance)
    ACCESSOR(ImageDespeckleLarge)
    ACCESSOR(DespeckleLargeLevel4)
    ACCESSOR(DespeckleLargeLevel3)
    ACCESSOR(DespeckleLargeLevel2)
    ACCESSOR(DespeckleLargeLevel1)
    ACCESSOR(ImageDespeckle)
    ACCESSOR(UntitledSeparator)
    ACCESSOR(ImageSharpen)
    ACCESSOR(ImageMatrixFilter)
    ACCESSOR(ImageEmboss)
    ACCESSOR(ImageConvolutionFilter)
    ACCESSOR(ImageBlur)
    ACCESSOR(UntitledSeparator4)
    ACCESSOR(ImageNormalize)
    ACCESSOR(ImageHistogram)
    ACCESSOR(ImageEqualize)
    ACCESSOR(ImageContrastStretch)
    ACCESSOR(ImageBrightnessandContrast)
    ACCESSOR(ImageBiasGain)
    ACCESSOR(UntitledSeparator3)
    ACCESSOR(ImageResize)
    ACCESSOR(ImageAddBorder)
    ACCESSOR(ColorMenu)
    ACCESSOR(ColorPosterize)
    ACCESSOR(ImageNegative)
    ACCESSOR(ImageGrayScale)
    ACCESSOR_AT(ImageBitone, 1)
    ACCESSOR(ColorAWB)
    ACCESSOR(OrientationMenu)
    ACCESSOR(ImageRotate)
    ACCESSOR(RotateFreeRotation)
    ACCESSOR(Rotate270Deg)
    ACCESSOR(Rotate180Deg)
    ACCESSOR(Rotate90Deg)
    ACCESSOR(ImageFlip)
    ACCESSOR(ImageVerticalFlip)
    ACCESSOR(ImageHorizontalFlip)
    ACCESSOR(OrientationDeskew)
    ACCESSOR(AnnotationMenu)
    ACCESSOR(AnnotationRemoveRuler)
    ACCESSOR(AnnotationRemoveProtractor)
    ACCESSOR(UntitledSeparator7)
    ACCESSOR(AnnotationColorMenu)
    ACCESSOR(ColorWhite)
    ACCESSOR(ColorBlack)
    ACCESSOR(ColorGreen)
    ACCESSOR(ColorBlue)
    ACCESSOR(ColorRed)
    ACCESSOR(EditMenu)
    ACCESSOR(EditCropToSelection)
    ACCESSOR(EditSeparator2)
    ACCESSOR(EditPasteSelection)
    ACCESSOR(EditPaste)
    ACCESSOR(EditCopySelection)
    ACCESSOR(EditCopyImage)
    ACCESSOR(EditSeparator1)
    ACCESSOR(EditUndo)
    ACCESSOR(FileMenu)
    ACCESSOR(FileQuit)
    ACCESSOR(UntitledSeparator2)
    ACCESSOR(FileSaveAs)
    ACCESSOR(FileSave)
    ACCESSOR(UntitledSeparator0)
    ACCESSOR(FileExporttoPDF)
    ACCESSOR(FilePrint)
    ACCESSOR(UntitledSeparator9)
    ACCESSOR(FileScanImageWindows)
    ACCESSOR(FileCameraCapture)
    ACCESSOR(UntitledSeparator5)
    ACCESSOR(FileReload)
    ACCESSOR(FileLoad)
};

#undef ACCESSOR
#undef ACCESSOR_AT

} // namespace

class MenuItemsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so m_window is set by the time any test reads
    // it.
    void initTestCase()
    {
        m_window = TestSupport::freshMainWindow();
    }

    // Qt Test calls this first, then runs the test once per row. The column holds only a position
    // in kAccessors; the test reads the struct back from the table, so the std::function never
    // passes through a test column.
    void everyAccessorFindsItsItem_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kAccessors)); ++row)
            QTest::newRow(kAccessors[row].name) << row;
    }

    // A failed check returns from the function at once, ending this row only; the other accessors
    // are still tried.
    void everyAccessorFindsItsItem()
    {
        QFETCH(int, row);
        const AccessorCase& c = kAccessors[row];
        QAction* item = c.call(m_window);
        // Has to come before the name check, which dereferences the pointer.
        QVERIFY(item);
        QCOMPARE(item->objectName(), QString::fromLatin1(c.name));
        // property() gives an invalid QVariant when the item has no such property, which keeps "no
        // index" apart from "index 0": for FileSave both sides of the next check are false, for
        // OCREnglish both are true.
        const QVariant index = item->property("index");
        QCOMPARE(index.isValid(), c.index >= 0);
        // Rows with -1 stop here, because an invalid QVariant converts to 0 and would not equal
        // -1.
        if (c.index >= 0)
            QCOMPARE(index.toLongLong(), c.index);
        // The item is on this window's own bar, and found again as the same object.
        QCOMPARE(item, c.call(m_window));
        // findChildren searches recursively, so an item deep inside a submenu is in the list as
        // well.
        QVERIFY(m_window->findChild<QMenuBar*>()->findChildren<QAction*>().contains(item));
    }

    // The reverse of the test above: that one goes from table to bar, this one from bar to table,
    // so a named item added to the bar without a row fails here.
    void accessorsCoverTheWholeBar()
    {
        QSet<QString> names;
        for (const AccessorCase& c : kAccessors)
            names.insert(QString::fromLatin1(c.name));
        // The set drops repeated names, so equal sizes prove that no accessor is listed twice.
        QCOMPARE(names.size(), int(std::size(kAccessors)));
        // A fixed figure notices when an item and its row disappear together, which the loop below
        // cannot see. Adding or removing a row means changing this number too.
        QCOMPARE(names.size(), 228);
        for (const QAction* item : m_window->findChild<QMenuBar*>()->findChildren<QAction*>()) {
            // An action without an object name cannot be looked up by name, so it needs no row.
            if (!item->objectName().isEmpty())
                QVERIFY2(names.contains(item->objectName()), qPrintable(item->objectName()));
        }
    }

    void itemsAreFoundByNameNotByCaption()
    {
        // Three items read "Color"; each name finds its own.
        QAction* colorMenu = m_window->ColorMenu();
        QAction* annotationColor = m_window->AnnotationColorMenu();
        QAction* pencilColor = m_window->PencilSketchColor();
        // The three captions are checked first, because the comparisons below prove something
        // about names only if the captions really are equal.
        QCOMPARE(colorMenu->text(), QStringLiteral("Color"));
        QCOMPARE(annotationColor->text(), QStringLiteral("Color"));
        QCOMPARE(pencilColor->text(), QStringLiteral("Color"));
        // All three pairs are compared, since two inequalities say nothing about the third: the
        // first and last could still be the same object.
        QVERIFY(colorMenu != annotationColor && annotationColor != pencilColor && colorMenu != pencilColor);
        // A submenu appears in its parent menu as an action, so finding that action there shows
        // the name led to the right "Color" and not just to a different one.
        QVERIFY(m_window->AnnotationMenu()->menu()->actions().contains(annotationColor));
        QVERIFY(m_window->ImagePencilSketch()->menu()->actions().contains(pencilColor));
        // Two read "Azerbaijani": the submenu and its first item.
        QCOMPARE(m_window->OCRAzerbaijani()->menu()->actions().first(), m_window->DoOCRAzerbaijani());
    }

    // Each row pairs an existing name with an index its item does not have, so only the index can
    // make the lookup fail.
    void aWrongIndexFindsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("index");
        // HelpAbout carries index 1, as its row in kAccessors says.
        QTest::newRow("HelpAbout 2") << QStringLiteral("HelpAbout") << qint64(2);
        QTest::newRow("ImageBitone 0") << QStringLiteral("ImageBitone") << qint64(0);
        QTest::newRow("OCREnglish 1") << QStringLiteral("OCREnglish") << qint64(1);
        // Index 2 belongs to DoOCRChineseTraditional in the same submenu; this item has 3, so a
        // neighbour's index must not match.
        QTest::newRow("DoOCRSimplifiedChinese 2") << QStringLiteral("DoOCRSimplifiedChinese") << qint64(2);
        // The value is 4294967297, whose low 32 bits are 1, the real index of HelpAbout. A lookup
        // that narrowed the index to 32 bits would find the item.
        QTest::newRow("index beyond 32 bits") << QStringLiteral("HelpAbout") << (qint64(1) << 32 | 1);
        // An item without an index is not found by one, not even by 0.
        QTest::newRow("FileSave 0") << QStringLiteral("FileSave") << qint64(0);
        // The caption is shared with a submenu and the neighbouring Cyrillic item does have index
        // 1, yet this item has none.
        QTest::newRow("DoOCRAzerbaijani 1") << QStringLiteral("DoOCRAzerbaijani") << qint64(1);
    }

    // menuItem reports a miss by throwing, not by returning null, so callers may use its result
    // directly.
    void aWrongIndexFindsNothing()
    {
        QFETCH(QString, name);
        QFETCH(qint64, index);
        QVERIFY_THROWS_EXCEPTION(NilObjectError, m_window->menuItem(name, index));
    }

    void anUnknownNameFindsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("EditCopy, bound but no item") << QStringLiteral("EditCopy");
        // The languages test reaches this one through _DoOCRPolish_Action for the same reason.
        QTest::newRow("DoOCRPolish, bound but no item") << QStringLiteral("DoOCRPolish");
        // The item is spelled DoOcrEnglish, so this row fixes the lookup as case-sensitive.
        QTest::newRow("other case") << QStringLiteral("DoOCREnglish");
        QTest::newRow("caption") << QStringLiteral("Open");
        // Qt's own findChild takes a null name to mean any name; here it must match nothing.
        QTest::newRow("empty") << QString();
    }

    // Both forms of the call are tried, since an unknown name has to fail with an index as well as
    // without one.
    void anUnknownNameFindsNothing()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(NilObjectError, m_window->menuItem(name));
        QVERIFY_THROWS_EXCEPTION(NilObjectError, m_window->menuItem(name, 1));
    }

private:
    // Set in initTestCase and shared by all tests; this class does not delete it.
    winImageViewer* m_window = nullptr;
};

// The moc include after this line is needed because a Q_OBJECT class defined in a .cpp file has
// its meta-object code compiled into that same file.
ZELVIN_TEST_MAIN(MenuItemsTest)
#include "tst_menuitems.moc"
