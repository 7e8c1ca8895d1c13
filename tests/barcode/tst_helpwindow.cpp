// The barcode help window, opened through Help > "Barcode Symbologies": the
// page composed in code (its length, its two styled runs, its spellings) and
// the window (fixed, read-only, one while open, a new one after OK).
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "barcode/helppage.h"
#include "barcode/winhelpbarinfo.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Holds the composed help page to fixed numbers and spellings, then opens the window from a fresh
// main window's menu action and compares what its text box shows with that same page. The styled
// stretches of the shown document are boiled down to start and length pairs, so they can be set
// against the heading positions checked on the bare text. Each window test makes its own main
// window and closes the last help window it opened, because the lookup of the existing window is
// shared by the tests.
struct Styled {
    int start;
    int length;
    bool operator==(const Styled& o) const { return start == o.start && length == o.length; }
};

// Every stretch of the document with any bold or underline, merged where they touch.
QList<Styled> styledRuns(const QTextDocument& document, bool& bothEverywhere)
{
    // Fragments come in document order, so looking at the last run is enough to merge.
    QList<Styled> runs;
    // Stays true for a document with no styled text at all, so the caller has to compare the runs
    // as well.
    bothEverywhere = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // A fragment with no weight set reports Normal and counts as not bold.
            const bool bold = format.fontWeight() > QFont::Normal;
            const bool underline = format.fontUnderline();
            if (!bold && !underline)
                continue;
            // Bold alone or underline alone still makes a run but clears the flag, and so does
            // italic on a styled fragment.
            bothEverywhere = bothEverywhere && bold && underline && !format.fontItalic();
            // Fragments at 0 (length 10) and 10 (length 18) become one run {0, 28}. Runs in
            // neighbouring blocks stay apart, since the block separator takes up a position of its
            // own.
            if (!runs.isEmpty() && runs.last().start + runs.last().length == fragment.position())
                runs.last().length += fragment.length();
            else
                runs.append({fragment.position(), fragment.length()});
        }
    }
    return runs;
}

winHelpBarInfo* openHelp(winImageViewer* w)
{
    // Goes by the menu action, as a user would, so the wiring of the menu is tested along with the
    // window. The result may be null, which callers check before using it.
    w->menuItem(QStringLiteral("HelpBarSymbologies"))->trigger();
    return winHelpBarInfo::existing();
}

int windowsOpen()
{
    int n = 0;
    // Looks through the whole application, not one main window's children. A window that is hidden
    // but not yet destroyed is not counted.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<winHelpBarInfo*>(top) && top->isVisible())
            ++n;
    return n;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void pageHasItsFixedLengths()
    {
        const QString page = HelpPage::text();
        // Counted in QChars, so each middle dot is one, not the two bytes it takes in UTF-8.
        QCOMPARE(page.size(), 2089);
        // 99 entry lines, two line ends after each of the two headings, and one blank line after
        // each list: 99 + 4 + 2 = 105.
        QCOMPARE(page.count(QLatin1Char('\n')), 105);
        QCOMPARE(page.count(QChar(0x00B7)), 99);
        QVERIFY(page.startsWith(QStringLiteral("Readable Barcode Symbologies\n\n· Aztec\n· CODE 39\n")));
        QVERIFY(page.contains(QStringLiteral("· UPC E\n\nWritable Barcode Symbologies\n\n· Australia Post Redirection\n")));
        QVERIFY(page.endsWith(QStringLiteral("· UPC E\n· USPS OneCode\n\n")));
        const int second = page.indexOf(QStringLiteral("Writable Barcode Symbologies"));
        QCOMPARE(second, 223);
        // Both headings are 28 long, so 28 + 195 + 28 + 1838 gives the full 2089. The blank lines
        // around a list count towards its block.
        QCOMPARE(second - 28, 195);                  // the readable block
        QCOMPARE(page.size() - second - 28, 1838);   // the writable block
        QCOMPARE(HelpPage::headingRuns().size(), 2);
        QCOMPARE(HelpPage::headingRuns()[0].start, 0);
        QCOMPARE(HelpPage::headingRuns()[0].length, 28);
        QCOMPARE(HelpPage::headingRuns()[1].start, 223);
        QCOMPARE(HelpPage::headingRuns()[1].length, 28);
    }

    void pageKeepsItsSpellings_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("times");
        // The line ends on both sides make the match a whole line: "QR Code" is not found inside
        // "Micro QR Code", nor "Interleave 2 of 5" inside the "Interleaved" entry.
        QTest::newRow("Codebar") << "\n· Codebar\n" << 1;
        QTest::newRow("Codabar") << "\n· Codabar\n" << 1;
        QTest::newRow("Interleave") << "\n· Interleave 2 of 5\n" << 1;
        QTest::newRow("Interleaved") << "\n· Interleaved 2 of 5\n" << 1;
        QTest::newRow("Deutshe Identcode") << "\n· Deutshe Post Identcode\n" << 1;
        QTest::newRow("Deutshe Leitcode") << "\n· Deutshe Post Leitcode\n" << 1;
        // Two means once in each list: "UPC E" closes the readable list and stands just before
        // "USPS OneCode" in the writable one.
        for (const char* shared : {"Data Matrix", "Maxicode", "Micro QR Code", "QR Code", "UPC A", "UPC E"})
            QTest::addRow("in both lists: %s", shared) << QStringLiteral("\n· %1\n").arg(QLatin1String(shared)) << 2;
    }
    void pageKeepsItsSpellings()
    {
        QFETCH(QString, line);
        QFETCH(int, times);
        QCOMPARE(HelpPage::text().count(line), times);
    }

    void windowShowsTheComposedPage()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        winHelpBarInfo* help = openHelp(w);
        QVERIFY(help);
        const QTextDocument& document = *help->txtBarcodeSymbologies->document();
        QCOMPARE(document.toPlainText(), HelpPage::text());
        // It opens at the first heading.
        QCOMPARE(help->txtBarcodeSymbologies->textCursor().position(), 0);
        QCOMPARE(help->txtBarcodeSymbologies->verticalScrollBar()->value(), 0);
        bool bothEverywhere = false;
        const QList<Styled> runs = styledRuns(document, bothEverywhere);
        // The same positions as the heading runs of the bare text; they carry over because a block
        // separator in the document takes one position, like the line end in the string.
        QCOMPARE(runs, (QList<Styled>{{0, 28}, {223, 28}}));
        QVERIFY(bothEverywhere);
        help->close();
    }

    void windowIsFixedAndReadOnly()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        winHelpBarInfo* help = openHelp(w);
        QVERIFY(help);
        QCOMPARE(help->windowTitle(), QStringLiteral("Zelvin OCR - Barcode Symbology"));
        QCOMPARE(help->size(), QSize(870, 600));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(help->minimumSize(), help->maximumSize());
        const Qt::WindowFlags flags = help->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!help->isModal());
        QCOMPARE(help->btnOK->geometry(), QRect(790, 561, 60, 29));
        QCOMPARE(help->btnOK->text(), QStringLiteral("OK"));
        // Click focus only, so the Tab key does not reach the button.
        QCOMPARE(help->btnOK->focusPolicy(), Qt::ClickFocus);

        QTextEdit* text = help->txtBarcodeSymbologies;
        QVERIFY(text->isReadOnly());
        text->setFocus();
        // With the cursor at the start, an editable box would end up beginning "typeeadable": the
        // word goes in, Delete eats the R and Backspace the d.
        QTest::keyClicks(text, QStringLiteral("typed"));
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(text->toPlainText(), HelpPage::text());
        help->close();
    }

    void oneWindowWhileOpenANewOneAfterOK()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        // The guarded pointer turns null when the window is destroyed, which a plain pointer could
        // not show.
        QPointer<winHelpBarInfo> first = openHelp(w);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(openHelp(w), first.data());
        QCOMPARE(windowsOpen(), 1);

        QTest::mouseClick(first->btnOK, Qt::LeftButton);
        // Waits with the event loop running, so a deferred deletion can happen. A window merely
        // hidden by OK would fail here.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(windowsOpen(), 0);

        winHelpBarInfo* second = openHelp(w);
        QVERIFY(second);
        QCOMPARE(windowsOpen(), 1);
        QCOMPARE(second->txtBarcodeSymbologies->toPlainText(), HelpPage::text());
        // The main window stays usable beside it.
        QVERIFY(w->isEnabled());
        second->close();
    }
};

ZELVIN_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
