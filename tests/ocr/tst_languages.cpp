/*
 * Runs the OCR language actions one by one and checks the language name each records in
 * App()->LanguageChosen and what the run leaves behind. What is expected depends on the machine:
 * with the data file installed a result window must open without messages, otherwise a single
 * message must name the missing file and its package. kRows supplies the cases, and its length is
 * held against OcrLanguages::table(). All tests share one main window, so init and cleanup reset
 * the messages, the recorded name and the result windows around each row.
 */
#include "testsupport.h"

#include "ocrtesthelpers.h"

#include "app/winimageviewer.h"
#include "ocr/ocrlanguages.h"
#include "ocr/tessdatafolder.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

using namespace OcrTest;

namespace {

struct Row {
    // Object name handed to menuItem, and the label of the test row.
    const char* item;
    // Not always derivable from the item: DoOCRHaitianHaitianCreole records just "Haitian".
    const char* displayName;
    // Also the base name of the data file, unless shippedCode gives another.
    const char* code;
};

// Item, the display name it records, the engine code it recognises with.
const Row kRows[] = {
    {"DoOCRAfrikaans", "Afrikaans", "afr"},
    {"DoOCRAlbanian", "Albanian", "sqi"},
    {"DoOCRAmharic", "Amharic", "amh"},
    {"DoOCRArabic", "Arabic", "ara"},
    {"DoOCRAssamese", "Assamese", "asm"},
    {"DoOCRAzerbaijani", "Azerbaijani", "aze"},
    {"DoOCRAzerbaijaniCyrillic", "Azerbaijani Cyrillic", "aze_cyrl"},
    {"DoOCRBasque", "Basque", "eus"},
    {"DoOCRBelarusian", "Belarusian", "bel"},
    {"DoOCRBengali", "Bengali", "ben"},
    {"DoOCRBosnian", "Bosnian", "bos"},
    {"DoOCRBulgarian", "Bulgarian", "bul"},
    {"DoOCRBurmese", "Burmese", "mya"},
    {"DoOCRCatalanValencian", "Catalan Valencian", "cat"},
    {"DoOCRCebuano", "Cebuano", "ceb"},
    {"DoOCRCherokee", "Cherokee", "chr"},
    {"DoOCRChineseTraditional", "Traditional Chinese", "chi_tra"},
    {"DoOCRCroatian", "Croatian", "hrv"},
    {"DoOCRCzech", "Czech", "ces"},
    {"DoOCRDanish", "Danish", "dan"},
    {"DoOcrDeutsch", "Deutsch", "deu"},
    {"DoOCRDutch", "Dutch", "nld"},
    {"DoOCRDzongkha", "Dzongkha", "dzo"},
    {"DoOcrEnglish", "English", "eng"},
    {"DoOCREsperanto", "Esperanto", "epo"},
    {"DoOCREstonian", "Estonian", "est"},
    {"DoOCRFinnish", "Finnish", "fin"},
    {"DoOcrFrench", "French", "fra"},
    {"DoOCRGalician", "Galician", "glg"},
    {"DoOCRGeorgian", "Georgian", "kat"},
    {"DoOCRGeorgianOld", "Old Georgian", "kat_old"},
    {"DoOCRGreek", "Greek", "ell"},
    {"DoOCRGreekAncient", "Ancient Greek", "grc"},
    {"DoOCRGujarati", "Gujarati", "guj"},
    {"DoOCRHaitianHaitianCreole", "Haitian", "hat"},
    {"DoOCRHebrew", "Hebrew", "heb"},
    {"DoOCRHindi", "Hindi", "hin"},
    {"DoOCRHungarian", "Hungarian", "hun"},
    {"DoOCRIcelandic", "Icelandic", "isl"},
    {"DoOCRIndonesian", "Indonesian", "ind"},
    {"DoOCRInuktitut", "Inuktitut", "iku"},
    {"DoOCRIrish", "Irish", "gle"},
    {"DoOcrItalian", "Italian", "ita"},
    {"DoOCRItalianOld", "Old Italian", "ita_old"},
    {"DoOCRJapanese", "Japanese", "jpn"},
    {"DoOCRJavanese", "Javanese", "jav"},
    {"DoOCRKannada", "Kannada", "kan"},
    {"DoOCRKazakh", "Kazakh", "kaz"},
    {"DoOCRKhmerCentral", "Central Khmer", "khm"},
    {"DoOCRKirghizKyrgyz", "Kirghiz", "kir"},
    {"DoOCRKorean", "Korean", "kor"},
    {"DoOCRKurdish", "Kurdish", "kur"},
    {"DoOCRLao", "Lao", "lao"},
    {"DoOCRLatin", "Latin", "lat"},
    {"DoOCRLatvian", "Latvian", "lav"},
    {"DoOCRLithuanian", "Lithuanian", "lit"},
    {"DoOCRMacedonian", "Macedonian", "mkd"},
    {"DoOCRMalay", "Malay", "msa"},
    {"DoOCRMalayalam", "Malayalam", "mal"},
    {"DoOCRMaltese", "Maltese", "mlt"},
    {"DoOCRMarathi", "Marathi", "mar"},
    {"DoOCRMiddleEnglish", "Middle English", "enm"},
    {"DoOCRNepali", "Nepali", "nep"},
    {"DoOCRNorwegian", "Norwegian", "nor"},
    {"DoOCROdiaOriya", "Oriya", "ori"},
    {"DoOCRPanjabi", "Panjabi", "pan"},
    {"DoOCRPolish", "Polish", "pol"},
    {"DoOCRPortuguese", "Portuguese", "por"},
    {"DoOCRPushtoPashto", "Pushto, Pashto", "pus"},
    {"DoOCRRomanian", "Romanian", "ron"},
    {"DoOCRRussian", "Russian", "rus"},
    {"DoOCRSanskrit", "Sanskrit", "san"},
    {"DoOCRSerbian", "Serbian", "srp"},
    {"DoOCRSerbianLatin", "Latin Serbian", "srp_latn"},
    {"DoOCRSimplifiedChinese", "Simplified Chinese", "chi_sim"},
    {"DoOCRSinhalaSinhalese", "Sinhala, Sinhalese", "sin"},
    {"DoOCRSlovak", "Slovak", "slk"},
    {"DoOCRSlovenian", "Slovenian", "slv"},
    {"DoOcrSpanish", "Spanish", "spa"},
    {"DoOCRSpanishCastilianOld", "Old Spanish Castilian", "spa_old"},
    {"DoOCRSwahili", "Swahili", "swa"},
    {"DoOCRSwedish", "Swedish", "swe"},
    {"DoOCRSyriac", "Syriac", "syr"},
    {"DoOCRTagalog", "Tagalog", "tgl"},
    {"DoOCRTajik", "Tajik", "tgk"},
    {"DoOCRTamil", "Tamil", "tam"},
    {"DoOCRTelugu", "Telugu", "tel"},
    {"DoOCRThai", "Thai", "tha"},
    {"DoOCRTibetan", "Tibetan", "bod"},
    {"DoOCRTigrinya", "Tigrinya", "tir"},
    {"DoOCRTurkish", "Turkish", "tur"},
    {"DoOCRUighurUyghur", "Uighur, Uyghur", "uig"},
    {"DoOCRUkrainian", "Ukrainian", "ukr"},
    {"DoOCRUzbek", "Uzbek", "uzb"},
    {"DoOCRUzbekCyrillic", "Uzbek Cyrillic", "uzb_cyrl"},
    {"DoOCRVietnamese", "Vietnamese", "vie"},
    {"DoOCRWelsh", "Welsh", "cym"},
    {"DoOCRYiddish", "Yiddish", "yid"},
};

// The data file name Debian ships a code under.
QString shippedCode(const QString& code)
{
    // So for Kurdish the expected file is kmr.traineddata and the expected package
    // tesseract-ocr-kmr.
    if (code == "kur")
        return "kmr";
    if (code == "tgl")
        return "fil";
    return code;
}

// Looks in the folder the program itself reads from, so the test's expectation follows the same
// choice. Only the file's existence is checked, not its content.
bool installed(const QString& code)
{
    return QFileInfo::exists(TessdataFolder::path() + "/" + code + ".traineddata");
}

} // namespace

class OcrLanguagesTest : public QObject {
    Q_OBJECT

private:
    winImageViewer* main = nullptr;

private slots:
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    // Qt Test runs this before every test and before each data row.
    void init()
    {
        // The tests count messages, so one left from an earlier row would spoil the next.
        TestSupport::resetUi();
        App()->LanguageChosen.clear();
    }
    // Runs after failed rows too. A window left open would break the later check that no result
    // window remains.
    void cleanup() { closeResultWindows(); }

    // Compares only the sizes: a language added to the program's table without a row here fails,
    // while the contents are checked row by row in languageItem.
    void table() { QCOMPARE(OcrLanguages::table().size(), int(std::size(kRows))); }

    // Each item records its display name and recognises with its code: the
    // English data is installed and reads the prompt picture; any other
    // language's missing data is named with the package that provides it.
    void languageItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("code");
        // Streaming a const char* into test data stores a QString, which is the type the three
        // columns declare.
        for (const Row& row : kRows)
            QTest::newRow(row.item) << row.item << row.displayName << row.code;
    }
    void languageItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, displayName);
        QFETCH(QString, code);
        // The table's own code wins if its file is there. For "kur" without kur.traineddata this
        // becomes "kmr", and both the installed check and the expected message then use that name.
        const QString dataCode = installed(code) ? code : shippedCode(code);

        // Only a window that is visible when the lambda returns, and was not before, is reported;
        // otherwise the result is nullptr.
        WindowOCR* window = newResultWindow([&] {
            // The name alone is enough in the other branch, even for items that carry an index,
            // such as DoOCRGreek with 3.
            if (item == "DoOCRPolish")
                main->_DoOCRPolish_Action(); // no menu item carries this one
            else
                main->menuItem(item)->trigger();
        });
        // Checked ahead of the branch because the name must be recorded whether or not the data is
        // installed.
        QCOMPARE(App()->LanguageChosen, displayName);
        if (installed(dataCode)) {
            QVERIFY(window);
            QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        } else {
            // Also protects first() below, which must not be called on an empty list.
            QCOMPARE(TestSupport::ui().messages.size(), 1);
            const QString message = TestSupport::ui().messages.first();
            // Package names use hyphens where codes use underscores: "aze_cyrl" gives
            // "tesseract-ocr-aze-cyrl", while the file stays aze_cyrl.traineddata. The replacement
            // works in place, hence the copy of the const string.
            const QString package = "tesseract-ocr-" + QString(dataCode).replace('_', '-');
            QVERIFY2(message.contains(dataCode + ".traineddata"), qPrintable(message));
            QVERIFY2(message.contains("install " + package), qPrintable(message));
            // Keeps processing events until the condition holds or the time runs out, so a window
            // that closes only from the event loop still passes.
            QTRY_VERIFY(resultWindows().isEmpty());
        }
        // isHidden looks at the label's own state; isVisible would also be false merely because a
        // parent is not shown.
        QVERIFY(main->lblWorking->isHidden());
    }

    // The hidden "All" item asks for fifteen languages and leaves the
    // recorded language alone.
    void allLanguages()
    {
        // init has just cleared the name, so a known value is needed to see that the action leaves
        // it alone.
        App()->LanguageChosen = "English";
        main->DoOcrAll()->trigger();
        QCOMPARE(App()->LanguageChosen, QStringLiteral("English"));
        // Looked up without shippedCode, since neither "kur" nor "tgl" is among them.
        const QStringList codes = {"eng", "deu", "spa", "fra", "ita", "grc", "rus", "ukr",
                                   "enm", "heb", "isl", "kor", "chi_sim", "ell", "dan"};
        QStringList missing;
        for (const QString& code : codes) {
            if (!installed(code))
                missing << code;
        }
        // With nothing missing there is no message to examine; the check on the recorded name has
        // already run by then.
        if (missing.isEmpty())
            QSKIP("every language of the All item is installed here");
        // One message covers all missing languages: with only "eng" installed it has to name the
        // other fourteen files.
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        for (const QString& code : missing)
            QVERIFY2(TestSupport::ui().messages.first().contains(code + ".traineddata"),
                     qPrintable(TestSupport::ui().messages.first()));
    }

    // The counterpart with no earlier choice: the name init cleared must still be empty
    // afterwards.
    void allLanguagesFirstLeavesNameEmpty()
    {
        main->DoOcrAll()->trigger();
        QVERIFY(App()->LanguageChosen.isEmpty());
    }

    // Every index of an indexed item does the same.
    void indexIgnored()
    {
        // The menu item itself has index 1; the other values stand for no item.
        for (qint64 index : {0, 1, 7, -3}) {
            // Cleared on each pass, or the name from the previous index would satisfy the check.
            App()->LanguageChosen.clear();
            // Called directly, because menuItem would throw for an index the item does not have.
            main->_DoOCRMiddleEnglish_Action(index);
            QCOMPARE(App()->LanguageChosen, QStringLiteral("Middle English"));
        }
    }
};

ZELVIN_TEST_MAIN(OcrLanguagesTest)
#include "tst_languages.moc"
