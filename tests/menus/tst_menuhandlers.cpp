/*
 * Checks that choosing a menu item runs the handler bound under the item's object name, and what
 * happens when that handler throws. kExpected is the reference list: it is compared with the
 * window's table and with mainMenuBindings(), and it supplies the names that recordAll()
 * overrides. Recorders replace the real handlers of a window and stay there, so tests that need
 * the real bindings first make a fresh window and store it in m_window. The order of the slots
 * therefore matters, and init() resets the test UI before each of them.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "menus/menuhandlers.h"
#include "platform/errors.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

// Builds name and member pointer from one word, so the two cannot drift apart: HANDLER(FileLoad)
// becomes {"FileLoad", &winImageViewer::_FileLoad_Action, nullptr}. The comma is part of the
// macro, which is why the rows below have none.
#define HANDLER(n) {#n, &winImageViewer::_##n##_Action, nullptr},
// For handlers held in the indexed field, with the plain one left null. The rows using it belong
// to items that carry an "index" property, such as ImageBitone with 1 or DoOCRChineseTraditional
// with 2.
#define HANDLER_AT(n) {#n, nullptr, &winImageViewer::_##n##_Action},

// Every handler the main window binds, by the name it is bound under; the
// last two belong to no item of the bar.
const MenuBinding kExpected[] = {
    HANDLER(AnnotationRemoveProtractor)
    HANDLER(AnnotationRemoveRuler)
    HANDLER(ColorAWB)
    HANDLER(ColorBlack)
    HANDLER(ColorBlue)
    HANDLER(ColorGreen)
    HANDLER(ColorPosterize)
    HANDLER(ColorRed)
    HANDLER(ColorWhite)
    HANDLER(DecryptAMessage)
    HANDLER(DespeckleLargeLevel1)
    HANDLER(DespeckleLargeLevel2)
    HANDLER(DespeckleLargeLevel3)
    HANDLER(DespeckleLargeLevel4)
    HANDLER(DoOCRAfrikaans)
    HANDLER(DoOCRAlbanian)
    HANDLER(DoOcrAll)
    HANDLER(DoOCRAmharic)
    HANDLER(DoOCRArabic)
    HANDLER(DoOCRAssamese)
    HANDLER(DoOCRAzerbaijani)
    HANDLER_AT(DoOCRAzerbaijaniCyrillic)
    HANDLER(DoOCRBasque)
    HANDLER(DoOCRBelarusian)
    HANDLER(DoOCRBengali)
    HANDLER(DoOCRBosnian)
    HANDLER(DoOCRBulgarian)
    HANDLER(DoOCRBurmese)
    HANDLER(DoOCRCatalanValencian)
    HANDLER(DoOCRCebuano)
    HANDLER(DoOCRCherokee)
    HANDLER_AT(DoOCRChineseTraditional)
    HANDLER(DoOCRCroatian)
    HANDLER(DoOCRCzech)
    HANDLER(DoOCRDanish)
    HANDLER(DoOcrDeutsch)
    HANDLER(DoOCRDutch)
    HANDLER(DoOCRDzongkha)
    HANDLER_AT(DoOcrEnglish)
    HANDLER(DoOCREsperanto)
    HANDLER(DoOCREstonian)
    HANDLER(DoOCRFinnish)
    HANDLER(DoOcrFrench)
    HANDLER(DoOCRGalician)
    HANDLER(DoOCRGeorgian)
    HANDLER(DoOCRGeorgianOld)
    HANDLER_AT(DoOCRGreek)
    HANDLER_AT(DoOCRGreekAncient)
    HANDLER(DoOCRGujarati)
    HANDLER(DoOCRHaitianHaitianCreole)
    HANDLER(DoOCRHebrew)
    HANDLER(DoOCRHindi)
    HANDLER(DoOCRHungarian)
    HANDLER(DoOCRIcelandic)
    HANDLER(DoOCRIndonesian)
    HANDLER(DoOCRInuktitut)
    HANDLER(DoOCRIrish)
    HANDLER(DoOcrItalian)
    HANDLER(DoOCRItalianOld)
    HANDLER(DoOCRJapanese)
    HANDLER(DoOCRJavanese)
    HANDLER(DoOCRKannada)
    HANDLER(DoOCRKazakh)
    HANDLER(DoOCRKhmerCentral)
    HANDLER(DoOCRKirghizKyrgyz)
    HANDLER(DoOCRKorean)
    HANDLER(DoOCRKurdish)
    HANDLER(DoOCRLao)
    HANDLER(DoOCRLatin)
    HANDLER(DoOCRLatvian)
    HANDLER(DoOCRLithuanian)
    HANDLER(DoOCRMacedonian)
    HANDLER(DoOCRMalay)
    HANDLER(DoOCRMalayalam)
    HANDLER(DoOCRMaltese)
    HANDLER(DoOCRMarathi)
    HANDLER_AT(DoOCRMiddleEnglish)
    HANDLER(DoOCRNepali)
    HANDLER(DoOCRNorwegian)
    HANDLER(DoOCROdiaOriya)
    HANDLER(DoOCRPanjabi)
    HANDLER(DoOCRPortuguese)
    HANDLER(DoOCRPushtoPashto)
    HANDLER(DoOCRRomanian)
    HANDLER(DoOCRRussian)
    HANDLER(DoOCRSanskrit)
    HANDLER(DoOCRSerbian)
    HANDLER(DoOCRSerbianLatin)
    HANDLER_AT(DoOCRSimplifiedChinese)
    HANDLER(DoOCRSinhalaSinhalese)
    HANDLER(DoOCRSlovak)
    HANDLER(DoOCRSlovenian)
    HANDLER(DoOcrSpanish)
    HANDLER(DoOCRSpanishCastilianOld)
    HANDLER(DoOCRSwahili)
    HANDLER(DoOCRSwedish)
    HANDLER(DoOCRSyriac)
    HANDLER(DoOCRTagalog)
    HANDLER(DoOCRTajik)
    HANDLER(DoOCRTamil)
    HANDLER(DoOCRTelugu)
    HANDLER(DoOCRThai)
    HANDLER(DoOCRTibetan)
    HANDLER(DoOCRTigrinya)
    HANDLER(DoOCRTurkish)
    HANDLER(DoOCRUighurUyghur)
    HANDLER(DoOCRUkrainian)
    HANDLER(DoOCRUzbek)
    HANDLER(DoOCRUzbekCyrillic)
    HANDLER(DoOCRVietnamese)
    HANDLER(DoOCRWelsh)
    HANDLER(DoOCRYiddish)
    HANDLER(EdgeEnhancementHigh)
    HANDLER(EdgeEnhancementLow)
    HANDLER(EdgeEnhancementMedium)
    HANDLER(EditCopyImage)
    HANDLER(EditCopySelection)
    HANDLER(EditCropToSelection)
    HANDLER(EditPaste)
    HANDLER(EditPasteSelection)
    HANDLER(EditUndo)
    HANDLER(EncryptAMessage)
    HANDLER(FileCameraCapture)
    HANDLER(FileExporttoPDF)
    HANDLER(FileLoad)
    HANDLER(FilePrint)
    HANDLER(FileQuit)
    HANDLER(FileReload)
    HANDLER(FileSave)
    HANDLER(FileSaveAs)
    HANDLER(FileScanImageWindows)
    HANDLER_AT(HelpAbout)
    HANDLER(HelpBarSymbologies)
    HANDLER(HelpLicenseAgreement)
    HANDLER(ImageAddBorder)
    HANDLER(ImageBiasGain)
    HANDLER_AT(ImageBitone)
    HANDLER(ImageBlur)
    HANDLER(ImageBrightnessandContrast)
    HANDLER(ImageContrastStretch)
    HANDLER(ImageConvolutionFilter)
    HANDLER(ImageDespeckle)
    HANDLER(ImageEmboss)
    HANDLER(ImageEnhance)
    HANDLER(ImageEqualize)
    HANDLER(ImageGrayScale)
    HANDLER(ImageHistogram)
    HANDLER(ImageHorizontalFlip)
    HANDLER(ImageInfoAspectRatio)
    HANDLER(ImageInfoBitDepth)
    HANDLER(ImageInfoGenerateBarcode)
    HANDLER(ImageInfoNumberofPixels)
    HANDLER(ImageInfoReadBarcodes)
    HANDLER(ImageInfoUniqueColors)
    HANDLER(ImageInfoViewEXIF)
    HANDLER(ImageMatrixFilter)
    HANDLER(ImageNegative)
    HANDLER(ImageNormalize)
    HANDLER(ImageOilPainting)
    HANDLER(ImagePrismEffect)
    HANDLER(ImageResize)
    HANDLER(ImageSepia)
    HANDLER(ImageSharpen)
    HANDLER(ImageVerticalFlip)
    HANDLER(OCRSetSegmentationMode)
    HANDLER(OrientationDeskew)
    HANDLER(PencilSketchColor)
    HANDLER(PencilSketchGray)
    HANDLER(Rotate180Deg)
    HANDLER(Rotate270Deg)
    HANDLER(Rotate90Deg)
    HANDLER(RotateFreeRotation)
    HANDLER(EditCopy)
    HANDLER(DoOCRPolish)
};

#undef HANDLER
#undef HANDLER_AT

// Returns the names as a set, for quick membership tests and comparison without regard to order. A
// name listed twice would collapse into one here, so counts are checked elsewhere.
QSet<QString> expectedNames()
{
    QSet<QString> names;
    for (const MenuBinding& binding : kExpected)
        names.insert(QString::fromLatin1(binding.name));
    return names;
}

// Finds the handler table among the window's child objects. A missing table aborts the run, so
// callers can use the result without a null check.
MenuHandlerTable* tableOf(winImageViewer* window)
{
    auto* table = window->findChild<MenuHandlerTable*>();
    if (!table)
        qFatal("the main window has no menu-handler table");
    return table;
}

// Gives the named actions at any depth below the bar, including menus, submenus and separators.
// The object name is what links an item to its handler, so unnamed actions are of no use here.
QList<QAction*> namedItems(winImageViewer* window)
{
    QList<QAction*> items;
    for (QAction* item : window->findChild<QMenuBar*>()->findChildren<QAction*>()) {
        if (!item->objectName().isEmpty())
            items << item;
    }
    return items;
}

// One recorded handler call: the name the recorder was registered under and the index it was
// given.
struct Call {
    QString name;
    qint64 index;
};

// Puts a recorder in place of every bound handler of the window.
std::shared_ptr<QList<Call>> recordAll(winImageViewer* window)
{
    // The recorders outlive the test function that installed them, because they stay in the
    // window's table. Each holds a share of the list, so a late call still writes to valid memory.
    auto calls = std::make_shared<QList<Call>>();
    for (const QString& name : expectedNames()) {
        // The name is captured by value, so each recorder reports its own. A repeated recordAll()
        // puts new recorders with a new list over the old ones, so calls from an earlier data row
        // do not show up.
        tableOf(window)->add(name, [calls, name](qint64 index) {
            calls->append({name, index});
            return true;
        });
    }
    return calls;
}

// Chooses an item as a user could once it is shown and enabled.
void choose(QAction* item)
{
    // Must come before trigger(): hiding an action also disables it, and a disabled action ignores
    // trigger(). This lets items that stay hidden, such as DoOCRArabic, be tested too. The item is
    // left shown and enabled afterwards.
    item->setVisible(true);
    item->setEnabled(true);
    item->trigger();
}

} // namespace

// Goes from the static bindings, through items and shortcuts, to the handling of errors and the
// end of the program.
class MenuHandlersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_window = TestSupport::freshMainWindow();
    }

    // Qt Test calls this before every test function and every data row. The window is not renewed
    // here, so replaced handlers carry over from one row to the next.
    void init()
    {
        TestSupport::resetUi();
    }

    void boundNamesAreExactlyTheHandlers()
    {
        const QStringList bound = tableOf(m_window)->names();
        // The size is checked on the list because the set in the next comparison would hide a
        // duplicate. The 174 are the 172 handlers with a menu item plus EditCopy and DoOCRPolish.
        QCOMPARE(bound.size(), 174);
        QCOMPARE(QSet<QString>(bound.begin(), bound.end()), expectedNames());
    }

    void eachNameIsBoundToTheHandlerOfThatName_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kExpected)); ++row)
            QTest::newRow(kExpected[row].name) << row;
    }

    // Compares the member pointers themselves, without running anything. This finds a name bound
    // to the wrong handler, which a test with recorders cannot notice because they replace the
    // handlers.
    void eachNameIsBoundToTheHandlerOfThatName()
    {
        QFETCH(int, row);
        const MenuBinding& expected = kExpected[row];
        int found = 0;
        for (const MenuBinding& binding : mainMenuBindings()) {
            // Compares the text, since equal names in the two tables may be stored at different
            // addresses.
            if (qstrcmp(binding.name, expected.name) != 0)
                continue;
            ++found;
            // Both fields are compared, including the one expected to be null, so a handler
            // entered as the wrong kind fails as well.
            QVERIFY(binding.plain == expected.plain);
            QVERIFY(binding.indexed == expected.indexed);
        }
        // Zero would mean that the name is not bound, two that it is bound twice. Together with
        // the equal sizes below, this also rules out bindings that kExpected does not list.
        QCOMPARE(found, 1);
        QCOMPARE(int(mainMenuBindings().size()), int(std::size(kExpected)));
    }

    // Makes a row for every named item, not just those with handlers, so menus and separators are
    // shown to run nothing.
    void choosingAnItemRunsTheHandlerOfItsName_data()
    {
        QTest::addColumn<QString>("name");
        const QSet<QString> handlers = expectedNames();
        int withHandler = 0;
        for (const QAction* item : namedItems(m_window)) {
            QTest::newRow(qPrintable(item->objectName())) << item->objectName();
            withHandler += handlers.contains(item->objectName());
        }
        // Every handler but EditCopy and DoOCRPolish has its item.
        QCOMPARE(withHandler, 172);
    }

    void choosingAnItemRunsTheHandlerOfItsName()
    {
        QFETCH(QString, name);
        // Has to happen before the item is chosen. With recorders in place, even FileQuit or
        // FilePrint can be triggered without quitting or printing.
        const auto calls = recordAll(m_window);
        QAction* item = m_window->menuItem(name);
        choose(item);
        if (!expectedNames().contains(name)) {
            // Menus, submenus and separators run nothing.
            QCOMPARE(calls->size(), 0);
            return;
        }
        // Exactly one call is allowed: an item connected twice, or one that also sets off another
        // handler, fails here.
        QCOMPARE(calls->size(), 1);
        QCOMPARE(calls->first().name, name);
        const QVariant index = item->property("index");
        // The index is checked just for items that carry one. HelpAbout has to pass 1, for
        // example, while for FileLoad nothing is required of the value.
        if (index.isValid())
            QCOMPARE(calls->first().index, index.toLongLong());
    }

    void shortcutsChooseTheirItems_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << QStringLiteral("EditUndo");
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << QStringLiteral("EditCopyImage");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << QStringLiteral("EditCopySelection");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << QStringLiteral("EditPaste");
    }

    void shortcutsChooseTheirItems()
    {
        QFETCH(int, key);
        QFETCH(QString, name);
        const auto calls = recordAll(m_window);
        // A disabled action does not answer its shortcut, so the window is put into this state
        // before the key is sent.
        m_window->ImageIsLoaded();
        m_window->activateWindow();
        // Shortcuts with Qt's default context fire only in the active window, and activation may
        // arrive later through the event loop. Without the wait, the key press could be lost.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(calls->size(), 1);
        QCOMPARE(calls->first().name, name);
    }

    void itemsWithoutHandlersAreHarmless()
    {
        // The real bindings: choosing a menu, a submenu or a separator runs nothing.
        winImageViewer* window = TestSupport::freshMainWindow();
        // Earlier tests put recorders into the old window's table, so the real bindings have to
        // come from a new one.
        m_window = window;
        const QImage before = window->mypict;
        const QString title = window->windowTitle();
        int chosen = 0;
        for (QAction* item : namedItems(window)) {
            if (tableOf(window)->contains(item->objectName()))
                continue;
            // An item that has no handler must be a separator or open a menu; an ordinary command
            // left unbound fails here.
            QVERIFY(item->isSeparator() || item->menu());
            choose(item);
            ++chosen;
        }
        // The 56 items are 17 separators and 39 menus, of which 9 stand on the bar and 30 are
        // nested.
        QCOMPARE(chosen, 228 - 172);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->mypict, before);
    }

    void aFailingHandlerIsReportedAndUndone_data()
    {
        // Selects which exception the handler throws. The expected texts differ: a UserError is
        // shown with its own message alone, while the other two get the prefix "Error processing
        // image: ".
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("run-time error") << 0 << QStringLiteral("Error processing image: boom");
        QTest::newRow("user error") << 1 << QStringLiteral("Failed to load image.");
        QTest::newRow("missing object") << 2 << QStringLiteral("Error processing image: no window");
    }

    void aFailingHandlerIsReportedAndUndone()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        winImageViewer* window = m_window;
        const QImage before = window->mypict;
        // The return type is spelled out because a body that only throws would be deduced as void,
        // while the table's handlers return bool.
        tableOf(window)->add(QStringLiteral("ImageSepia"), [window, kind](qint64) -> bool {
            // The label and the picture are changed before the throw, so there is something to
            // undo. A handler that failed at once would pass the checks on both without any
            // restoring.
            window->WorkingOn();
            window->mypict = QImage(3, 3, QImage::Format_ARGB32);
            if (kind == 0)
                throw std::runtime_error("boom");
            if (kind == 1)
                throw UserError(QStringLiteral("Failed to load image."));
            throw NilObjectError(QStringLiteral("no window"));
        });
        choose(window->ImageSepia()); // must not throw out of the event handler
        // Compares the whole list, so a second report of the same failure would be noticed too.
        QCOMPARE(TestSupport::ui().messages, QStringList{message});
        QCOMPARE(window->mypict, before);
        QVERIFY(!window->lblWorking->isVisible());
    }

    void exitQuitsTheProgram()
    {
        // Chosen inside the running event loop, as a user would.
        winImageViewer* window = TestSupport::freshMainWindow();
        m_window = window;
        // With a delay of zero the timer fires once exec() is processing events. Triggering the
        // item directly would ask for the exit before the loop had started.
        QTimer::singleShot(0, window, [window] { window->FileQuit()->trigger(); });
        QTimer guard; // ends a loop that Exit failed to end
        guard.setSingleShot(true);
        // The exit code 1 sets this way out apart from the regular one: exec() then returns 1 and
        // the comparison with 0 fails, after 30 seconds at most, instead of the test hanging.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

private:
    // The window shared by the tests, replaced wherever a test needs the real bindings again.
    // Nothing in this class deletes it.
    winImageViewer* m_window = nullptr;
};

ZELVIN_TEST_MAIN(MenuHandlersTest)
#include "tst_menuhandlers.moc"
