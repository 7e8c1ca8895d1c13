/*
 * Checks the main window's menu bar and the builder behind it against a hand-written outline of
 * nine menus. describe() turns a real menu into text of the same form as the outline, so most
 * structural checks come down to comparing lines or names. The tests share m_window, which
 * initTestCase() makes and openingShowsTheAcquisitionItems() replaces; Qt Test runs the slots in
 * the order they are declared, so later tests see the second window. Tests that need an untouched
 * or deliberately broken bar build one on a bare QWidget instead, which leaves the shared window
 * alone.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "menus/winimageviewermenubar.h"
#include "platform/errors.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

// The expected bar, one menu per entry, one item per line: name, then the
// caption in quotes or "-" for a separator, the shortcut, "[index]" and
// "hidden" where they apply. Indentation is depth; a submenu's items follow it.
// This is the main window's bar after it has opened.
struct ExpectedMenu {
    // Serves as the name of the data row alone; it is not compared with the caption, which is why
    // it can read "File" while the outline has "&File".
    const char* title;
    // The raw string starts with a line break after its opening bracket, so users of this field
    // trim it before splitting it into lines.
    const char* outline;
};

// The order of entries matters: a menu's place here is the position at which
// eachMenuMatchesItsTable() looks for it on the bar. Text is compared character for character, so
// indentation must be two spaces per level and captions must match exactly, down to the double
// space in "Chinese  (Traditional)".
const ExpectedMenu kExpectedMenus[] = {
    {"File", R"menu(
FileMenu "&File"
  FileLoad "Open"
  FileReload "Reload"
  UntitledSeparator5 -
  FileCameraCapture "Camera Capture"
  FileScanImageWindows "Scan Image (WIA)"
  UntitledSeparator9 -
  FilePrint "Print"
  FileExporttoPDF "Export to PDF"
  UntitledSeparator0 -
  FileSave "Save"
  FileSaveAs "Save As"
  UntitledSeparator2 -
  FileQuit "E&xit")menu"},
    {"Edit", R"menu(
EditMenu "&Edit"
  EditUndo "&Undo" Ctrl+Z
  EditSeparator1 -
  EditCopyImage "Copy &Image" Ctrl+I
  EditCopySelection "&Copy Selection" Ctrl+C
  EditPaste "&Paste Image" Ctrl+V
  EditPasteSelection "Paste Into Selection"
  EditSeparator2 -
  EditCropToSelection "Crop To Selection")menu"},
    {"Annotation", R"menu(
AnnotationMenu "Annotation"
  AnnotationColorMenu "Color"
    ColorRed "Red"
    ColorBlue "Blue"
    ColorGreen "Green"
    ColorBlack "Black"
    ColorWhite "White"
  UntitledSeparator7 -
  AnnotationRemoveProtractor "Remove Protractor"
  AnnotationRemoveRuler "Remove Ruler")menu"},
    {"Orientation", R"menu(
OrientationMenu "Orientation"
  OrientationDeskew "Deskew"
  ImageFlip "Flip"
    ImageHorizontalFlip "Horizontal Flip"
    ImageVerticalFlip "Vertical Flip"
  ImageRotate "Rotate"
    Rotate90Deg "90 Deg"
    Rotate180Deg "180 Deg"
    Rotate270Deg "270 Deg"
    RotateFreeRotation "Free Rotation")menu"},
    {"Color", R"menu(
ColorMenu "Color"
  ColorAWB "Auto White Balance (AWB)"
  ImageBitone "Bitone" [1]
  ImageGrayScale "Gray Scale"
  ImageNegative "Negative"
  ColorPosterize "Posterize")menu"},
    {"Image Mod Tools", R"menu(
ImageMenu "Image Mod Tools"
  ImageAddBorder "Add Border"
  ImageResize "Resize"
  UntitledSeparator3 -
  ImageBiasGain "Bias and Gain"
  ImageBrightnessandContrast "Brightness and Contrast"
  ImageContrastStretch "Contrast Stretch"
  ImageEqualize "Histogram Stretch"
  ImageHistogram "Histogram"
  ImageNormalize "Normalize"
  UntitledSeparator4 -
  ImageBlur "Blur"
  ImageConvolutionFilter "Convolution Filter"
  ImageEmboss "Emboss"
  ImageMatrixFilter "Matrix Filter"
  ImageSharpen "Sharpen"
  UntitledSeparator -
  ImageDespeckle "Despeckle"
  ImageDespeckleLarge "Despeckle Large"
    DespeckleLargeLevel1 "Level 1 (Smallest)"
    DespeckleLargeLevel2 "Level 2"
    DespeckleLargeLevel3 "Level 3"
    DespeckleLargeLevel4 "Level 4 (Largest)"
  ImageEnhance "Enhance"
  ImageEdgeEnhancement "Edge Enhancement"
    EdgeEnhancementLow "Low"
    EdgeEnhancementMedium "Medium"
    EdgeEnhancementHigh "High"
  UntitledSeparator6 -
  ImageOilPainting "Oil Painting"
  ImagePencilSketch "Pencil Sketch"
    PencilSketchGray "Gray"
    PencilSketchColor "Color"
  ImagePrismEffect "Prism Screen Effect"
  ImageSepia "Sepia")menu"},
    {"OCR", R"menu(
OCR "OCR"
  OCREnglish "English" [0]
    DoOcrEnglish "English (Modern)" [1]
    DoOCRMiddleEnglish "English (Middle)" [1]
  UntitledSeparator11 -
  OCRA "A"
    DoOCRAfrikaans "Afrikaans"
    DoOCRAlbanian "Albanian"
    DoOCRAmharic "Amharic"
    DoOCRArabic "Arabic" hidden
    DoOCRAssamese "Assamese"
    OCRAzerbaijani "Azerbaijani"
      DoOCRAzerbaijani "Azerbaijani"
      DoOCRAzerbaijaniCyrillic "Azerbaijani (Cyrillic)" [1]
  OCRB "B"
    DoOCRBasque "Basque"
    DoOCRBengali "Bengali"
    DoOCRBelarusian "Belarusian"
    DoOCRBosnian "Bosnian"
    DoOCRBulgarian "Bulgarian"
    DoOCRBurmese "Burmese"
  OCRC "C"
    DoOCRCatalanValencian "Catalan, Valencian"
    DoOCRCebuano "Cebuano"
    DoOCRCherokee "Cherokee"
    OCRChinese "Chinese"
      DoOCRSimplifiedChinese "Chinese (Simplified)" [3]
      DoOCRChineseTraditional "Chinese  (Traditional)" [2]
    DoOCRCroatian "Croatian"
    DoOCRCzech "Czech"
  OCRD "D"
    DoOCRDanish "Danish"
    DoOCRDutch "Dutch, Flemish"
    DoOCRDzongkha "Dzongkha"
  OCRE "E"
    DoOCREsperanto "Esperanto"
    DoOCREstonian "Estonian"
  OCRF "F"
    DoOCRFinnish "Finnish"
    DoOcrFrench "French"
  OCRG "G"
    DoOCRGalician "Galician"
    DoOCRGeorgian "Georgian"
    DoOCRGeorgianOld "Georgian (Old)"
    DoOcrDeutsch "German (Deutsch)"
    OCRGreek "Greek"
      DoOCRGreek "Greek (Modern)" [3]
      DoOCRGreekAncient "Greek (Ancient)" [1]
    DoOCRGujarati "Gujarati"
  OCRH "H"
    DoOCRHaitianHaitianCreole "Haitian, Haitian Creole"
    DoOCRHebrew "Hebrew"
    DoOCRHindi "Hindi"
    DoOCRHungarian "Hungarian"
  OCRI "I"
    DoOCRIcelandic "Icelandic"
    DoOCRIndonesian "Indonesian"
    DoOCRInuktitut "Inuktitut"
    DoOCRIrish "Irish"
    IItalian "Italian"
      DoOcrItalian "Italian (Modern)"
      DoOCRItalianOld "Italian (Old)"
  OCRJ "J"
    DoOCRJapanese "Japanese"
    DoOCRJavanese "Javanese"
  OCRK "K"
    DoOCRKannada "Kannada"
    DoOCRKazakh "Kazakh"
    DoOCRKhmerCentral "Khmer (Central)"
    DoOCRKirghizKyrgyz "Kirghiz, Kyrgyz"
    DoOCRKorean "Korean"
    DoOCRKurdish "Kurdish"
  OCRL "L"
    DoOCRLao "Lao"
    DoOCRLatin "Latin"
    DoOCRLatvian "Latvian"
    DoOCRLithuanian "Lithuanian"
  OCRM "M"
    DoOCRMacedonian "Macedonian"
    DoOCRMalay "Malay"
    DoOCRMalayalam "Malayalam"
    DoOCRMaltese "Maltese"
    DoOCRMarathi "Marathi"
  OCRN "N"
    DoOCRNepali "Nepali"
    DoOCRNorwegian "Norwegian"
  DoOCROdiaOriya "Odia, Oriya"
  OCRP "P"
    DoOCRPanjabi "Panjabi, Punjabi"
    DoOCRPortuguese "Portuguese"
    DoOCRPushtoPashto "Pushto, Pashto"
  OCRR "R"
    DoOCRRomanian "Romanian, Moldavian, Moldovan"
    DoOCRRussian "Russian"
  OCRS "S"
    DoOCRSanskrit "Sanskrit"
    DoOCRSerbian "Serbian"
    DoOCRSerbianLatin "Serbian (Latin)"
    DoOCRSinhalaSinhalese "Sinhala, Sinhalese"
    DoOCRSlovak "Slovak"
    DoOCRSlovenian "Slovenian"
    DoOcrSpanish "Spanish, Castilian"
    DoOCRSpanishCastilianOld "Spanish, Castilian (Old)"
    DoOCRSwahili "Swahili"
    DoOCRSwedish "Swedish"
    DoOCRSyriac "Syriac"
  OCRT "T"
    DoOCRTagalog "Tagalog"
    DoOCRTajik "Tajik"
    DoOCRTamil "Tamil"
    DoOCRTelugu "Telugu"
    DoOCRThai "Thai"
    DoOCRTibetan "Tibetan"
    DoOCRTigrinya "Tigrinya"
    DoOCRTurkish "Turkish"
  OCRU "U"
    DoOCRUighurUyghur "Uighur, Uyghur"
    DoOCRUkrainian "Ukrainian"
    DoOCRUzbek "Uzbek"
    DoOCRUzbekCyrillic "Uzbek (Cyrillic)"
  DoOCRVietnamese "Vietnamese"
  DoOCRWelsh "Welsh"
  DoOCRYiddish "Yiddish"
  UntitledSeparator00 -
  OCRSetSegmentationMode "Set Segmentation Mode"
  DoOcrAll "All (Less Acurate)" hidden)menu"},
    {"Image Info Tools", R"menu(
ImageInfoMenu "Image Info Tools"
  ImageInfoAspectRatio "Aspect Ratio"
  ImageInfoBitDepth "Bit Depth" hidden
  ImageInfoNumberofPixels "Number of Pixels"
  ImageInfoUniqueColors "Unique Color Count"
  UntitledSeparator8 -
  EncryptAMessage "Encrypt A Message"
  DecryptAMessage "Decrypt A Message"
  UntitledSeparator10 -
  ImageInfoReadBarcodes "Read Barcodes"
  ImageInfoGenerateBarcode "Generate Barcode"
  UntitledSeparator1 -
  ImageInfoViewEXIF "View File EXIF")menu"},
    {"Help", R"menu(
HelpMenu "&Help"
  HelpBarSymbologies "Barcode Symbologies"
  UntitledSeparator12 -
  HelpAbout "About" [1]
  HelpLicenseAgreement "License Agreement")menu"},
};

// Appends one line for the item, then calls itself for the items of its submenu one level deeper.
// Parents therefore come before their children, in menu order, as in the outlines. At depth 1,
// ImageBitone gives two spaces followed by: ImageBitone "Bitone" [1].
void describe(const QAction* item, int depth, QStringList& lines)
{
    QString line = QString(depth * 2, QLatin1Char(' ')) + item->objectName() + QLatin1Char(' ');
    line += item->isSeparator() ? QStringLiteral("-") : QLatin1Char('"') + item->text() + QLatin1Char('"');
    // PortableText gives the same spelling, such as Ctrl+Z, on every platform; the native form
    // would differ on macOS and break the comparison.
    if (!item->shortcut().isEmpty())
        line += QLatin1Char(' ') + item->shortcut().toString(QKeySequence::PortableText);
    // An unset property comes back as an invalid QVariant, so an index of 0 is still written out.
    // OCREnglish shows "[0]" while an item without the property shows nothing.
    const QVariant index = item->property("index");
    if (index.isValid())
        line += QStringLiteral(" [%1]").arg(index.toLongLong());
    // This reads the action's own visible flag, so a hidden item is still listed, with its mark,
    // instead of dropping out of the outline.
    if (!item->isVisible())
        line += QStringLiteral(" hidden");
    lines << line;
    if (const QMenu* menu = item->menu()) {
        for (const QAction* child : menu->actions())
            describe(child, depth + 1, lines);
    }
}

// Gives the window's menu bar and never returns null. It aborts through qFatal because QVERIFY
// contains a plain return and cannot be used in a function that returns a value.
QMenuBar* barOf(winImageViewer* window)
{
    auto* bar = window->findChild<QMenuBar*>();
    if (!bar)
        qFatal("the main window has no menu bar");
    return bar;
}

// Collects the actions below the bar at any depth, submenu items included. Actions without an
// object name are skipped so that they cannot upset the counts and name lists. The result follows
// the object tree, not the outline, so callers sort before comparing.
QList<QAction*> namedItems(const QMenuBar* bar)
{
    QList<QAction*> items;
    for (QAction* item : bar->findChildren<QAction*>()) {
        if (!item->objectName().isEmpty())
            items << item;
    }
    return items;
}

} // namespace

// Covers the layout of the bar, its hidden items, the independence of separate bars and the
// failure of a build with a bad parent.
class MenuBarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_window = TestSupport::freshMainWindow();
    }

    void menusStandOnTheBarInOrder()
    {
        // Captions and names are collected separately because they need not agree: ImageMenu is
        // captioned "Image Mod Tools". Both lists are compared in order, so two swapped menus fail
        // the test, as does an extra one.
        QStringList captions;
        QStringList names;
        for (const QAction* menu : barOf(m_window)->actions()) {
            captions << menu->text();
            names << menu->objectName();
        }
        QCOMPARE(captions, (QStringList{"&File", "&Edit", "Annotation", "Orientation", "Color", "Image Mod Tools",
                                        "OCR", "Image Info Tools", "&Help"}));
        QCOMPARE(names, (QStringList{"FileMenu", "EditMenu", "AnnotationMenu", "OrientationMenu", "ColorMenu",
                                     "ImageMenu", "OCR", "ImageInfoMenu", "HelpMenu"}));
    }

    void eachMenuMatchesItsTable_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("outline");
        // Counts along with the table, so the row "File" gets position 0, "Edit" gets 1 and "Help"
        // gets 8.
        int position = 0;
        for (const ExpectedMenu& menu : kExpectedMenus)
            QTest::newRow(menu.title) << position++ << QString::fromUtf8(menu.outline).trimmed();
    }

    void eachMenuMatchesItsTable()
    {
        QFETCH(int, position);
        QFETCH(QString, outline);
        const QList<QAction*> menus = barOf(m_window)->actions();
        // QList::at() requires an index within range, so a bar with too few menus must fail here
        // before the lookup.
        QVERIFY(position < menus.size());
        QStringList actual;
        describe(menus.at(position), 0, actual);
        const QStringList expected = outline.split(QLatin1Char('\n'));
        // Compares the common part line by line first, so a failure shows the first line that
        // differs instead of just two unequal sizes.
        for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        // Catches what the loop cannot see: items missing from, or added to, the end of the menu.
        QCOMPARE(actual.size(), expected.size());
    }

    // Looks at the bar as a flat set of names, complementing the menu-by-menu comparison. It also
    // finds named actions that sit below the bar without being reachable through a menu, which
    // describe() would miss.
    void barHoldsEveryItemOnceAndOnlyThose()
    {
        QStringList expected;
        for (const ExpectedMenu& menu : kExpectedMenus) {
            // Keeps the first word of each line, which is the object name: the line for FileLoad
            // with caption "Open" yields "FileLoad".
            for (const QString& line : QString::fromUtf8(menu.outline).trimmed().split(QLatin1Char('\n')))
                expected << line.trimmed().section(QLatin1Char(' '), 0, 0);
        }
        // Guards the table itself. An item dropped from both the table and the bar would still
        // compare equal below, but it changes this count.
        QCOMPARE(expected.size(), 228);

        QStringList actual;
        int separators = 0;
        int submenus = 0;
        for (const QAction* item : namedItems(barOf(m_window))) {
            actual << item->objectName();
            // Only separators carry "Separator" in their names.
            QCOMPARE(item->isSeparator(), item->objectName().contains(QLatin1String("Separator")));
            separators += item->isSeparator();
            submenus += item->menu() != nullptr;
        }
        // A set drops duplicates, so equal sizes mean that no name is used twice. Items are looked
        // up by name, as with find() below, so a repeated name would be ambiguous.
        QCOMPARE(QSet<QString>(actual.begin(), actual.end()).size(), actual.size());
        actual.sort();
        expected.sort();
        QCOMPARE(actual, expected);
        QCOMPARE(separators, 17);
        // Nine menus stand on the bar and thirty are nested, such as ImageFlip, or OCRAzerbaijani
        // inside OCRA. The top-level ones count too, since their actions are named and carry a
        // menu.
        QCOMPARE(submenus, 9 + 30);
    }

    void aFreshBarHidesItsHiddenItems()
    {
        // Before a window opens: the camera, scanner and their separator are
        // hidden, and so are the three items that stay hidden for good.
        QWidget holder;
        // The holder is never shown, which does no harm: an action's visible flag does not depend
        // on its menu being on screen.
        QMenuBar* bar = winImageViewerMenuBar::build(&holder);
        QStringList hidden;
        for (const QAction* item : namedItems(bar)) {
            if (!item->isVisible())
                hidden << item->objectName();
        }
        // Sorting goes by character code, so the expected list has "DoOCRArabic" before
        // "DoOcrAll": a capital C comes before a small c.
        hidden.sort();
        QCOMPARE(hidden, (QStringList{"DoOCRArabic", "DoOcrAll", "FileCameraCapture", "FileScanImageWindows",
                                      "ImageInfoBitDepth", "UntitledSeparator9"}));
    }

    void openingShowsTheAcquisitionItems()
    {
        winImageViewer* window = TestSupport::freshMainWindow();
        // Later tests go on with this window, so the member has to follow the newest one.
        m_window = window;
        QStringList shown;
        // Hidden actions are left out, so this is the menu as a user sees it. All thirteen entries
        // are expected; on a fresh bar, three of them would be missing.
        for (const QAction* item : window->FileMenu()->menu()->actions()) {
            if (item->isVisible())
                shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        QCOMPARE(shown, (QStringList{"Open", "Reload", "-", "Camera Capture", "Scan Image (WIA)", "-", "Print",
                                     "Export to PDF", "-", "Save", "Save As", "-", "E&xit"}));
    }

    void eachWindowBuildsItsOwnBar()
    {
        QWidget other;
        QMenuBar* otherBar = winImageViewerMenuBar::build(&other);
        QVERIFY(otherBar != barOf(m_window));
        QAction* mine = m_window->FileSave();
        QAction* theirs = winImageViewerMenuBar::find(otherBar, QStringLiteral("FileSave"));
        QVERIFY(theirs);
        QVERIFY(mine != theirs);
        // Changes the second bar alone and then looks at the first. If the two shared an action or
        // its state, the item in m_window would disappear as well.
        theirs->setVisible(false);
        QVERIFY(mine->isVisible());
    }

    void aMissingParentFailsTheWholeBuild_data()
    {
        // The value is an index into items(). Three places are tried so that the build fails with
        // almost nothing made, halfway through, and with everything but one item in place.
        QTest::addColumn<int>("badRow");
        QTest::newRow("first item") << 1;
        QTest::newRow("deep in the OCR menu") << 150;
        QTest::newRow("last item") << int(winImageViewerMenuBar::items().size() - 1);
    }

    void aMissingParentFailsTheWholeBuild()
    {
        QFETCH(int, badRow);
        // Works on a local copy, so the damaged row does not reach the other data rows or later
        // builds.
        QList<MenuItemSpec> items = winImageViewerMenuBar::items();
        // Makes sure the chosen row is an ordinary item and not one of kind Menu, so that the test
        // keeps its meaning if rows are moved in the list.
        QVERIFY(items.at(badRow).kind != MenuItemSpec::Menu);
        items[badRow].parent = "NoSuchMenu";
        QWidget holder;
        // The exception type is part of the check: an exception other than NilObjectError fails
        // the test too.
        QVERIFY_THROWS_EXCEPTION(NilObjectError, winImageViewerMenuBar::build(&holder, items));
        // No half-made bar stays behind.
        QVERIFY(holder.findChildren<QMenuBar*>().isEmpty());
    }

private:
    // The window shared by the tests, null until initTestCase() has run. Nothing in this class
    // deletes it.
    winImageViewer* m_window = nullptr;
};

ZELVIN_TEST_MAIN(MenuBarTest)
#include "tst_menubar.moc"
