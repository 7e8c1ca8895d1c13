/*
 * Tests the small services the windows rely on: modal dialogs, anchored layout, shared windows,
 * number texts, the error boundary, message boxes and log categories. Most tests are tables that
 * call one function per row. Those that open a modal dialog or box queue a zero timer first,
 * because the call that opens it blocks; the timer then fires in the nested event loop, inspects
 * what is shown and closes it. Messages raised through the error boundary are recorded by
 * TestSupport::ui(), whereas the message box tests use QtUi directly to get the real box.
 */
#include "testsupport.h"

#include "platform/anchors.h"
#include "platform/cnumber.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/modaldialog.h"
#include "platform/sharedinstance.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <limits>

namespace {

// The smallest dialog with both outcomes: OK goes through confirm(), Cancel through the ordinary
// reject. The buttons are public so that a test can click them, and the dialog owns them as their
// parent.
class OkDialog : public ModalDialog {
public:
    OkDialog()
    {
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->move(0, 40);
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QPushButton* ok;
    QPushButton* cancel;
};

// Turns a name from the test table into its category. An unknown name falls through to the content
// category, which is why the test compares the category's own name first.
const QLoggingCategory& category(const QString& name)
{
    if (name == QLatin1String("zelvin.app"))
        return lcApp();
    if (name == QLatin1String("zelvin.command"))
        return lcCommand();
    if (name == QLatin1String("zelvin.magick"))
        return lcMagick();
    if (name == QLatin1String("zelvin.document"))
        return lcDocument();
    return lcContent();
}

// Passes itself to SharedInstance as the template argument, so instance() and existing() deal in
// Tool pointers and need no code here.
class Tool : public QWidget, public SharedInstance<Tool> {
};

// Runs action on the dialog once it is showing modally.
void whenShown(OkDialog& dialog, std::function<void()> action)
{
    // Must be queued before showModal(), which does not return until the dialog is closed. With
    // the dialog as context the timer is dropped if the dialog goes first, and the action is
    // copied because it runs after this function has returned.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        QTRY_VERIFY(dialog.isVisible());
        action();
    });
}

} // namespace

class ServicesTest : public QObject {
    Q_OBJECT

private slots:
    // Clears what earlier tests recorded, so the message counts below start from zero.
    void init() { TestSupport::resetUi(); }

    void modalResultIsOneOnlyAfterOk_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<qint64>("result");
        QTest::newRow("OK") << 0 << qint64(1);
        QTest::newRow("Cancel") << 1 << qint64(0);
        QTest::newRow("Escape") << 2 << qint64(0);
        QTest::newRow("close box") << 3 << qint64(0);
    }

    void modalResultIsOneOnlyAfterOk()
    {
        QFETCH(int, way);
        QFETCH(qint64, result);
        OkDialog dialog;
        // A result left over from an earlier dialog must not survive.
        int modalResult = 1;
        whenShown(dialog, [&dialog, way] {
            switch (way) {
            case 0: QTest::mouseClick(dialog.ok, Qt::LeftButton); break;
            case 1: QTest::mouseClick(dialog.cancel, Qt::LeftButton); break;
            case 2: QTest::keyClick(&dialog, Qt::Key_Escape); break;
            default: dialog.close(); break;
            }
        });
        // Both the return value and the variable are checked: 1 after OK, 0 after each other way
        // out, including the paths that never touch a button.
        QCOMPARE(dialog.showModal(modalResult), int(result));
        QCOMPARE(modalResult, int(result));
    }

    void anchorsPlaceControls_data()
    {
        QTest::addColumn<QRect>("design");
        QTest::addColumn<int>("locks");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        // The design size is 870 x 660, so this one is larger by 100 in both directions and each
        // locked far edge moves by 100.
        const QSize grow(970, 760);
        QTest::newRow("left top stays") << QRect(10, 0, 41, 20) << int(Anchors::Left | Anchors::Top) << grow << QRect(10, 0, 41, 20);
        // Locked on both sides, the control keeps its left edge and its distance to the right one,
        // so its width grows from 529 to 629. Locked on the right alone, as in the next row, it
        // moves and keeps its width.
        QTest::newRow("left right stretches") << QRect(63, 3, 529, 28) << int(Anchors::Left | Anchors::Top | Anchors::Right) << grow << QRect(63, 3, 629, 28);
        QTest::newRow("right moves") << QRect(604, 0, 36, 20) << int(Anchors::Top | Anchors::Right) << grow << QRect(704, 0, 36, 20);
        QTest::newRow("all four") << QRect(0, 32, 850, 587) << int(Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom) << grow << QRect(0, 32, 950, 687);
        QTest::newRow("bottom right moves") << QRect(798, 635, 66, 20) << int(Anchors::Right | Anchors::Bottom) << grow << QRect(898, 735, 66, 20);
        // 192 narrower leaves 850 - 192 = 658, but 596 lower would leave 587 - 596 = -9, and the
        // height is held at 0 instead of going negative.
        QTest::newRow("no room shrinks to nothing") << QRect(0, 32, 850, 587) << int(Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom) << QSize(678, 64) << QRect(0, 32, 658, 0);
    }

    void anchorsPlaceControls()
    {
        QFETCH(QRect, design);
        QFETCH(int, locks);
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        QCOMPARE(Anchors::place(design, Anchors::Locks(locks), QSize(870, 660), size), placed);
    }

    // The flag has to be written on both paths: true when a window is built, false when the
    // existing one is returned.
    void sharedInstanceIsRebuiltAfterClosing()
    {
        bool created = false;
        Tool* first = Tool::instance(&created);
        QVERIFY(created);
        QCOMPARE(Tool::instance(&created), first);
        QVERIFY(!created);
        QPointer<Tool> watch(first);
        first->show();
        first->close();
        // Deletion after closing may wait for the event loop, so the pointer is watched until it
        // clears; only then must existing() report nothing.
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(Tool::existing(), nullptr);
        Tool* second = Tool::instance(&created);
        QVERIFY(created);
        QVERIFY(second);
        // This one is not closed, so it is deleted by hand and does not outlive the test.
        delete second;
    }

    void numbersRoundTripInTheCLocale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("fraction") << 0.1 << "0.1";
        // Takes 17 significant digits to tell from 128; with 15 it would be written as 128 and
        // read back as another number.
        QTest::newRow("not quite 128") << 127.99999999999999 << "127.99999999999999";
        QTest::newRow("negative") << -2.5 << "-2.5";
    }

    void numbersRoundTripInTheCLocale()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // German writes a comma for the decimal point, so text that followed the default locale
        // would come out as "0,1" and fail.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(cnum::text(value), text);
        bool ok = false;
        QCOMPARE(cnum::toDouble(text, &ok), value);
        QVERIFY(ok);
        QLocale::setDefault(QLocale::c());
    }

    void numbersParseOnlyWholeTexts()
    {
        // Starts as true so that the first failed parse has to write false itself.
        bool ok = true;
        cnum::toDouble(QStringLiteral("1,5"), &ok);
        QVERIFY(!ok);
        cnum::toInt(QStringLiteral("12abc"), &ok);
        QVERIFY(!ok);
        QCOMPARE(cnum::toInt(QStringLiteral("-42"), &ok), -42);
        QVERIFY(ok);
        QCOMPARE(cnum::text(qint64(1234567)), QStringLiteral("1234567"));
    }

    void leadingValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << 12.0;
        QTest::newRow("fraction") << "12.7" << 12.7;
        QTest::newRow("trailing text") << "12.7x" << 12.7;
        QTest::newRow("leading blanks") << "  42" << 42.0;
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An exponent mark without digits is not part of the number, so reading falls back to the
        // 7 before it.
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("leading zero") << "012" << 12.0;
        QTest::newRow("point at end") << "5." << 5.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        // Read by German rules this would be 2.5; in the C locale the comma ends the number at 2.
        QTest::newRow("comma stops") << "2,5" << 2.0;
    }

    // Read in the C locale whatever the default locale.
    void leadingValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(QLocale::German));
        // The value is taken first and the locale put back before the comparison, so a failing row
        // cannot leave the German locale to the tests after it.
        const double read = cnum::leadingValue(text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(read, value);
    }

    void lenientInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "12" << qint64(12);
        QTest::newRow("negative") << "-5" << qint64(-5);
        QTest::newRow("plus sign") << "+5" << qint64(5);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("digits then text") << "12px" << qint64(12);
        // No grouping is understood: the comma ends the digits and leaves 1, not 1024.
        QTest::newRow("grouped") << "1,024" << qint64(1);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("two signs") << "+-3" << qint64(0);
        // A leading blank ends the reading before any digit, unlike leadingValue(), which skips
        // blanks and reads "  42" as 42.
        QTest::newRow("blank first") << " 4" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        // Beyond the range the result stays at the nearest end and does not wrap round to a
        // negative number.
        QTest::newRow("one past the largest") << "9223372036854775808" << std::numeric_limits<qint64>::max();
        QTest::newRow("one past the smallest") << "-9223372036854775809" << std::numeric_limits<qint64>::min();
        QTest::newRow("40 digits") << "1234567890123456789012345678901234567890"
                                   << std::numeric_limits<qint64>::max();
        QTest::newRow("40 digits, negative") << "-1234567890123456789012345678901234567890"
                                             << std::numeric_limits<qint64>::min();
        // Digits past the limit are still consumed as part of the number, and the text after them
        // changes nothing.
        QTest::newRow("far beyond, then more") << "99999999999999999999x5" << std::numeric_limits<qint64>::max();
    }

    // Never fails: a sign, the leading digits, 0 without any, the nearest end beyond the range.
    void lenientInteger()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(cnum::toInteger(text), value);
    }

    void lenientIntegerReadsBackItsText_data()
    {
        QTest::addColumn<qint64>("value");
        // The values sit where digit-by-digit reading can go wrong: the smallest value has no
        // positive counterpart, -922337203685477580 is that value without its last digit, and the
        // last two lie just inside either end.
        for (qint64 v : {qint64(0), qint64(1), qint64(-1), qint64(32767), qint64(-922337203685477580),
                         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max() - 7, std::numeric_limits<qint64>::min() + 8})
            QTest::addRow("%lld", static_cast<long long>(v)) << v;
    }

    void lenientIntegerReadsBackItsText()
    {
        QFETCH(qint64, value);
        QCOMPARE(cnum::toInteger(cnum::text(value)), value);
    }

    // A throw makes run() return false, call the cleanup and show one message made of the prefix
    // and the error's text. Without a throw it returns true, the cleanup is not called and no
    // message is added.
    void errorBoundaryReportsAndCleansUp()
    {
        bool cleaned = false;
        QVERIFY(!ErrorBoundary::run([] { throw NilObjectError(QStringLiteral("no window")); },
                                    ErrorBoundary::kProcessingPrefix, [&] { cleaned = true; }));
        QVERIFY(cleaned);
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Error processing image: no window")});

        cleaned = false;
        QVERIFY(ErrorBoundary::run([] {}, ErrorBoundary::kProcessingPrefix, [&] { cleaned = true; }));
        QVERIFY(!cleaned);
        QCOMPARE(TestSupport::ui().messages.size(), 1);

        // A thrown int carries no text, so the message falls back to fixed words after the prefix.
        // This call also shows that the cleanup may be left out.
        QVERIFY(!ErrorBoundary::run([] { throw 42; }, QStringLiteral("Error saving file: ")));
        QCOMPARE(TestSupport::ui().messages.last(), QStringLiteral("Error saving file: Unknown error"));
    }

    // The real box, with a text far shorter than its title: the title bar
    // still has room for the whole title beside the window's buttons.
    void messageBoxShowsItsTitleWhole()
    {
        QString title;
        int width = 0;
        // Queued before message(), which blocks until the box is closed. Title and width are
        // copied out before the click, because the box cannot be relied on afterwards.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        QtUi().message(QStringLiteral("OK"), nullptr);

        QCOMPARE(title, QStringLiteral("Zelvin OCR"));
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        // The title in a bold face, a window icon and three buttons of 32 pixels.
        const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 32;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // A message box opens over the window it is raised from: the dialog, or
    // while a dialog is still being opened (not on the screen yet) the
    // window the user works in, as also for a message raised without one.
    void messageBoxOpensOverItsWindow_data()
    {
        QTest::addColumn<QString>("raisedFrom");
        QTest::addColumn<bool>("overDialog");
        QTest::newRow("a control of a dialog") << "control" << true;
        QTest::newRow("a dialog being opened") << "hidden dialog" << false;
        QTest::newRow("no window") << "none" << false;
    }
    void messageBoxOpensOverItsWindow()
    {
        // The two windows lie far apart, with their centres roughly at 190,140 and 580,430, so the
        // position of the box shows clearly which of them it was placed over.
        QFETCH(QString, raisedFrom);
        QFETCH(bool, overDialog);
        QWidget main;
        main.setGeometry(40, 40, 300, 200);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QDialog dialog;
        dialog.setGeometry(400, 300, 360, 260);
        auto* control = new QPushButton(QStringLiteral("Go"), &dialog);
        // Placed away from the middle of the dialog, so a box centred on the control instead of
        // its window would miss the tolerance below.
        control->move(200, 200);
        if (raisedFrom == QLatin1String("control")) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        }
        // The row "hidden dialog" passes the same control as the first row; the difference is that
        // its dialog has not been shown, so the box must turn to the main window.
        QWidget* parent = raisedFrom == QLatin1String("none") ? nullptr : control;
        QWidget* const expected = overDialog ? static_cast<QWidget*>(&dialog) : &main;

        QWidget* owner = nullptr;
        QRect box;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            // The frame is measured after the box is on the screen, since its final place and its
            // frame are not settled before that.
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            owner = shown->parentWidget() ? shown->parentWidget()->window() : nullptr;
            box = shown->frameGeometry();
            shown->button(QMessageBox::Ok)->click();
        });
        QtUi().message(QStringLiteral("Something to say"), parent);

        QCOMPARE(owner, expected);
        const QPoint offset = box.center() - expected->frameGeometry().center();
        // Centres are whole pixels, so halving an odd width or height can shift them by one in
        // each direction; two in total are allowed.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4, window centre %5,%6")
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                .arg(expected->frameGeometry().center().x())
                                .arg(expected->frameGeometry().center().y())));
    }

    // A message taller than the screen shows what fits, its OK on the
    // screen, and the whole text under its details, also once they are open.
    void longMessageFitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // The three long texts strain the layout differently: words can wrap at blanks, the run of
        // x offers no place to break, and the numbered lines come to about five thousand.
        QString words;
        while (words.size() < 48 * 1024)
            words += QStringLiteral("Rate limit reached for model in organization, please retry. ");
        QString lines;
        for (int i = 0; lines.size() < 48 * 1024; ++i)
            lines += QStringLiteral("line %1\n").arg(i);
        QTest::newRow("48 KB of words") << words << true;
        QTest::newRow("48 KB without a blank") << QString(48 * 1024, u'x') << true;
        QTest::newRow("thousands of short lines") << lines << true;
        QTest::newRow("a few lines") << QStringLiteral("one\ntwo\nthree") << false;
    }
    void longMessageFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QString shown;
        QString details;
        QList<QRect> boxes;
        QList<QRect> okButtons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Reads the label inside the box, found by the object name Qt gives it, to see the
            // text as it is really shown.
            shown = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            details = box->detailedText();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // Called once for the box as it opens and again with the details unfolded. The OK
            // button is converted to screen coordinates so that it can be compared with the screen
            // on its own.
            const auto record = [&] {
                boxes << box->frameGeometry();
                okButtons << QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            };
            record();
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole) {
                    button->click(); // "Show Details..."
                    // Lets the layout react to the unfolded details before the second measurement.
                    QCoreApplication::processEvents();
                    record();
                }
            }
            ok->click();
        });
        QtUi().message(text, nullptr);

        QVERIFY(!boxes.isEmpty());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const QRect box = boxes.at(i);
            QVERIFY2(screen.contains(box),
                     qPrintable(QStringLiteral("%1x%2 at %3,%4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y())));
            QVERIFY(screen.contains(okButtons.at(i)));
        }
        // A short text must appear unchanged and bring no details, so there is nothing further to
        // compare.
        if (!cut) {
            QCOMPARE(shown, text);
            QVERIFY(details.isEmpty());
            return;
        }
        // Two measurements prove that the details button was there and was pressed.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(details, text);
        // A shortened text ends in an ellipsis, which the last check takes off before comparing.
        // Line breaks are removed from both sides there, as the box may have added some. The
        // minimum length rules out a text cut down to almost nothing.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() > 100);
        // The start of the text, with line breaks put into words too wide for a line.
        QVERIFY(QString(text).remove(u'\n').startsWith(shown.chopped(1).remove(u'\n')));
    }

    void diagnosticsAreWarningsAndAboveByDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("info");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("critical");
        for (const char* name : {"zelvin.app", "zelvin.command", "zelvin.magick", "zelvin.document"})
            QTest::newRow(name) << QString::fromLatin1(name) << false << false << true << true;
        // User content stays out of the log unless asked for.
        QTest::newRow("zelvin.content") << QStringLiteral("zelvin.content") << false << false << false << true;
    }

    void diagnosticsAreWarningsAndAboveByDefault()
    {
        // Rules from the environment override the defaults this test is about, so its results
        // would say nothing.
        if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QSKIP("QT_LOGGING_RULES is set for this run");
        QFETCH(QString, name);
        const QLoggingCategory& c = category(name);
        QCOMPARE(QString::fromLatin1(c.categoryName()), name);
        // QTEST compares the value with the column of that name in the current row, so the four
        // levels are checked separately.
        QTEST(c.isDebugEnabled(), "debug");
        QTEST(c.isInfoEnabled(), "info");
        QTEST(c.isWarningEnabled(), "warning");
        QTEST(c.isCriticalEnabled(), "critical");
    }
};

ZELVIN_TEST_MAIN(ServicesTest)
#include "tst_services.moc"
