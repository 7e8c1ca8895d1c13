// The barcode generator window, opened through Image Info Tools > "Generate
// Barcode": its opening state, the keys, the clear buttons, Generate with
// its errors, the preview fit, and what OK and the other ways out hand back.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "barcode/barcodegeneration.h"
#include "barcode/winbarcodegenerator.h"
#include "canvas/customcanvas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

using TestSupport::filled;

namespace {

// Rows count from 0, as the combo box does, while BarcodeGeneration::generate() takes the row plus
// one: row 69 is passed on as 70.
constexpr int kQrRow = 69;
constexpr int kCode128Row = 10;
constexpr int kEan13Row = 33;

// Chooses the menu item and runs act on the generator once it is up. Returns
// whether it opened. A window a failed check leaves open is cancelled, so a
// failure never hangs the run.
bool openGenerator(winImageViewer* w, const std::function<void(winBarcodeGenerator*)>& act)
{
    // Written from inside the timer's lambda, which holds it by reference. It stays false when the
    // command returns without having shown a generator.
    bool opened = false;
    // trigger() below does not return while the dialog runs its own event loop, so the checks have
    // to come from that loop. A timer with interval 0 fires there as soon as the loop is idle.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<winBarcodeGenerator*>(QApplication::activeModalWidget());
        // No modal widget yet, or one of another type: the timer keeps running and looks again on
        // the next pass.
        if (!dialog)
            return;
        // Stopped before act runs, because act may spin the event loop itself (waiting for
        // activation or focus) and another timeout would then start act a second time.
        poll.stop();
        opened = true;
        // act may close the dialog, and a closed dialog may already be deleted when act returns.
        // The guarded pointer turns null in that case, where the plain one would dangle.
        QPointer<winBarcodeGenerator> guard = dialog;
        // A failed QVERIFY or QCOMPARE in act returns from act alone, so control comes back here
        // and the caller goes on with its own checks after the dialog is gone.
        act(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
    poll.start();
    w->menuItem(QStringLiteral("ImageInfoGenerateBarcode"))->trigger();
    poll.stop();
    return opened;
}

// Finds a control by type and object name at any depth below d. A missing control ends the whole
// run with its name, so callers use the result without a null check.
template <class T>
T* child(QWidget* d, const char* name)
{
    T* c = d->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QPlainTextEdit* data(QWidget* d) { return child<QPlainTextEdit>(d, "txtData"); }
QComboBox* symbology(QWidget* d) { return child<QComboBox>(d, "cmbSymbology"); }
QLabel* preview(QWidget* d) { return child<QLabel>(d, "imgBarcode"); }
QCheckBox* box(QWidget* d, const char* name) { return child<QCheckBox>(d, name); }

// The click is delivered before mouseClick returns, so callers can check the button's effect on
// the very next line.
void press(QWidget* d, const char* name)
{
    QTest::mouseClick(child<QPushButton>(d, name), Qt::LeftButton);
}

// The scaled picture in the preview label, as opposed to mypictBuffer, which holds the barcode at
// its own size. With no pixmap set this is a null image, which compares equal to QImage().
QImage shown(QWidget* d)
{
    return preview(d)->pixmap().toImage();
}

// Types the data, picks the row and presses Generate, as the user does.
void generate(winBarcodeGenerator* d, int row, const QString& text)
{
    // The check boxes are left as they are, so a test that wants other options sets them first. A
    // row of -1 takes the choice out of the combo box.
    data(d)->setPlainText(text);
    symbology(d)->setCurrentIndex(row);
    press(d, "btnGenerate");
}

// What the same inputs make without the window.
QImage expected(int row, const QString& text, bool showText = true, bool rotate = false, bool whiteSpace = true)
{
    // The defaults are the states the three check boxes open with: label on, rotation off, white
    // space on. A test that ticks or unticks one has to pass the same value here. Only the picture
    // is taken from the result.
    return BarcodeGeneration::generate(showText, row + 1, text, rotate, whiteSpace).picture;
}

} // namespace

// Qt Test calls each private slot as a test of its own; a slot ending in _data fills the table for
// the test it is named after, which then runs once for each row. The tests build their own main
// window and share no members, so their order does not matter.
class TestGeneratorWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and again before each data row. The tests compare the
    // complete list of messages and count save calls from the start, so entries left by an earlier
    // test would make them fail.
    void init() { TestSupport::resetUi(); }

    void opensInItsFormState()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        const bool opened = openGenerator(w, [&](winBarcodeGenerator* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Barcode Generator"));
            QCOMPARE(d->size(), QSize(600, 418));
            QCOMPARE(d->minimumSize(), QSize(64, 64));
            QCOMPARE(d->maximumSize(), QSize(32000, 32000));
            QVERIFY(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            // The count pins the length of the list, and with it the row numbers used here: an
            // entry added or removed above row 69 would shift what the constants select.
            QCOMPARE(symbology(d)->count(), 96);
            QCOMPARE(symbology(d)->currentIndex(), 50);
            QCOMPARE(symbology(d)->currentText(), QStringLiteral("Interleaved 2 of 5"));
            QVERIFY(data(d)->toPlainText().isEmpty());
            QVERIFY(preview(d)->pixmap().isNull());
            QVERIFY(d->mypictBuffer.isNull());
            QVERIFY(box(d, "ckbShowLabel")->isChecked());
            QVERIFY(!box(d, "ckbRotate90")->isChecked());
            QVERIFY(box(d, "ckbWhiteSpace")->isChecked());
            QCOMPARE(box(d, "ckbRotate90")->text(), QStringLiteral("Rotate 90°"));
            QCOMPARE(child<QLabel>(d, "lblSymbology")->text(), QStringLiteral("Symbology "));
            // The preview has the window's full width and its height less 231 pixels: 418 - 231 =
            // 187.
            QCOMPARE(preview(d)->geometry(), QRect(0, 0, 600, 187));
            // The search goes through all levels, so it also covers the widgets Qt creates inside
            // the combo box and the text edit.
            for (QWidget* control : d->findChildren<QWidget*>())
                QVERIFY(control->isEnabled());
            // Pressing Generate untouched encodes row 50, Interleaved 2 of 5.
            data(d)->setPlainText(QStringLiteral("123456"));
            press(d, "btnGenerate");
            QCOMPARE(d->mypictBuffer, expected(50, "123456"));
        });
        QVERIFY(opened);
        // Nobody pressed OK, so openGenerator() cancelled the window, which gives 0; OK gives 1.
        QCOMPARE(w->ModalResult, 0);
    }

    // Tab cycles through the data, Generate and the symbology only; Tab in
    // the data moves on instead of typing a tab.
    void tabReachesThreeControls()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            // Keyboard focus exists only in the active window. Without the wait, focusWidget()
            // could still be null when the first key is sent.
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            data(d)->setFocus();
            QTRY_VERIFY(data(d)->hasFocus());
            // Each key goes to whatever has the focus at that moment, as real typing would, so the
            // presses follow the focus around the window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(d, "btnGenerate"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The focus may sit on the combo box or on a child inside it, so either is accepted.
            QVERIFY(symbology(d)->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == symbology(d));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The third Tab closes the circle. A further control in the tab order would have taken
            // the focus instead.
            QCOMPARE(QApplication::focusWidget(), data(d));
            QVERIFY(data(d)->toPlainText().isEmpty());
        }));
    }

    // Return presses no button: not a Clear button from the symbology box,
    // not OK or Cancel from the data.
    void returnPressesNoButton()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            generate(d, kQrRow, QStringLiteral("keep me"));
            // A copy, which keeps the picture even if a button press were to clear the one in the
            // window.
            const QImage barcode = d->mypictBuffer;
            QVERIFY(!barcode.isNull());
            symbology(d)->setFocus();
            QTRY_VERIFY(symbology(d)->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Return and the keypad's Enter are different key codes, and a dialog answers both by
            // pressing its default button, so both are tried.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            QVERIFY(d->isVisible());
            QCOMPARE(data(d)->toPlainText(), QStringLiteral("keep me"));
            QCOMPARE(d->mypictBuffer, barcode);
            QVERIFY(!preview(d)->pixmap().isNull());
            for (const char* name : {"btnClearAll", "btnClearBarcode", "btnClearData", "btnOK", "btnCancel",
                                     "btnGenerate"}) {
                // Qt gives push buttons in a dialog autoDefault unless told otherwise, and Return
                // in another control can then press one of them. Both properties must be off for
                // all six buttons; a button added to the window needs the same.
                QVERIFY(!child<QPushButton>(d, name)->isDefault());
                QVERIFY(!child<QPushButton>(d, name)->autoDefault());
            }
            QVERIFY(TestSupport::ui().messages.isEmpty());
        }));
        QCOMPARE(w->ModalResult, 0);
    }

    void clearButtons_data()
    {
        // The column names and types have to match the QFETCH lines of the test. The two flags say
        // what is left after the click.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keepsData");
        QTest::addColumn<bool>("keepsBarcode");
        QTest::newRow("Clear All") << "btnClearAll" << false << false;
        QTest::newRow("Clear Barcode") << "btnClearBarcode" << true << false;
        QTest::newRow("Clear Data") << "btnClearData" << false << true;
    }
    void clearButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, keepsData);
        QFETCH(bool, keepsBarcode);
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            // Ticked because it is not the opening state: a clear button that also reset the
            // options would otherwise go unnoticed.
            box(d, "ckbRotate90")->setChecked(true);
            generate(d, kQrRow, QStringLiteral("data"));
            const QImage barcode = d->mypictBuffer;
            // From here to the end of the lambda this variable hides the preview() helper, so the
            // label's picture is read through shown().
            const QImage preview = shown(d);
            QVERIFY(!barcode.isNull());
            // The temporary byte array lives until the end of the full statement, so the pointer
            // stays valid throughout press().
            press(d, button.toLatin1().constData());
            QCOMPARE(data(d)->toPlainText(), keepsData ? QStringLiteral("data") : QString());
            // Where the barcode goes, the buffer must be a null image, not a blank one of the same
            // size.
            QCOMPARE(d->mypictBuffer, keepsBarcode ? barcode : QImage());
            QCOMPARE(shown(d), keepsBarcode ? preview : QImage());
            // The row and the options stay.
            QCOMPARE(symbology(d)->currentIndex(), kQrRow);
            QVERIFY(box(d, "ckbRotate90")->isChecked());
            QVERIFY(box(d, "ckbShowLabel")->isChecked());
            QVERIFY(box(d, "ckbWhiteSpace")->isChecked());
            // OK after Clear Data still hands over the barcode; after the others there is none.
            press(d, "btnOK");
            if (keepsBarcode)
                QVERIFY(!d->isVisible());
            else
                QCOMPARE(TestSupport::ui().messages, QStringList("You need to generate a barcode first."));
        }));
        // After Clear Data, OK closes the window with 1. In the other rows OK is refused, the
        // window stays up and openGenerator() cancels it, which gives 0.
        QCOMPARE(w->ModalResult, keepsBarcode ? 1 : 0);
    }

    void okWithoutABarcodeStaysOpen()
    {
        const QImage picture = filled(40, 30, qRgb(9, 8, 7));
        winImageViewer* w = TestSupport::windowWith(picture);
        w->ModalResult = 1; // left over from an earlier dialog
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            press(d, "btnOK");
            QCOMPARE(TestSupport::ui().messages, QStringList("You need to generate a barcode first."));
            QVERIFY(d->isVisible());
        }));
        // The 1 set above must not survive: a stale 1 would look like an accepted barcode.
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict, picture);
    }

    // OK hands over the barcode at zint's size, not the preview; the document
    // is titled "Barcode", has no file, and Save asks for a name.
    void okHandsOverTheUnscaledBarcode()
    {
        // Declared first so that it is destroyed last; the directory and its files are removed at
        // the end of the test.
        QTemporaryDir dir;
        const QString path = TestSupport::writePicture(dir.filePath(QStringLiteral("before.png")), filled(50, 40));
        winImageViewer* w = TestSupport::freshMainWindow({path});
        const QImage before = w->mypict;
        w->Canvas1->setZoomFactor(1.5);
        // Kept outside the lambda, because the comparison with the document comes after the window
        // has closed.
        QImage barcode;
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            generate(d, kCode128Row, QStringLiteral("Zelvin OCR"));
            barcode = d->mypictBuffer;
            QCOMPARE(barcode, expected(kCode128Row, "Zelvin OCR"));
            // The two sizes must differ here, or the test could not tell the barcode from its
            // preview in the document.
            QVERIFY(shown(d).size() != barcode.size());
            // Unticking the options afterwards does not change what OK hands over.
            box(d, "ckbShowLabel")->setChecked(false);
            press(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->mypict, barcode);
        QCOMPARE(w->mypict.format(), QImage::Format_ARGB32);
        // The replaced picture moves to the undo buffer, which is what a later Undo brings back.
        QCOMPARE(w->UndoMypict, before);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Barcode"));
        QCOMPARE(w->lblHeightWidth->text(),
                 QStringLiteral("Width: %1, Height: %2").arg(barcode.width()).arg(barcode.height()));
        QCOMPARE(w->Canvas1->Pic().size(), barcode.size());
        // The zoom set before the command is kept, while the canvas picture itself has the
        // barcode's unscaled size.
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.5);
        QVERIFY(!w->lblWorking->isVisible());

        w->menuItem(QStringLiteral("FileSave"))->trigger();
        // One recorded call means that Save asked for a name instead of writing to the file that
        // was open before.
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        // Still 50 by 40, so the barcode was not written over before.png.
        QCOMPARE(QImage(path).size(), QSize(50, 40));
    }

    // Undo after OK gives back the picture from before and its name; a name
    // the user gave the barcode since (Save As) stays.
    void undoAfterOkGivesBackTheName_data()
    {
        QTest::addColumn<bool>("savedAs");
        QTest::newRow("Undo right after OK") << false;
        QTest::newRow("Undo after Save As") << true;
    }
    // Undo brings back the picture in both rows, but the name only while the document is still
    // called "Barcode". After Save As the earlier picture is shown under code.png.
    void undoAfterOkGivesBackTheName()
    {
        QFETCH(bool, savedAs);
        QTemporaryDir dir;
        const QString path = TestSupport::writePicture(dir.filePath(QStringLiteral("before.png")), filled(50, 40));
        winImageViewer* w = TestSupport::freshMainWindow({path});
        const QImage before = w->mypict;
        const QString title = w->windowTitle();
        QCOMPARE(title, QStringLiteral("Zelvin OCR - Image Name = before.png"));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            generate(d, kQrRow, QStringLiteral("undo me"));
            press(d, "btnOK");
        }));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Barcode"));
        const QString barcodeFile = dir.filePath(QStringLiteral("code.png"));
        if (savedAs) {
            // The answer has to be queued before the command runs, since the command asks for the
            // file name while it is being triggered.
            TestSupport::ui().saveAnswers << barcodeFile;
            w->menuItem(QStringLiteral("FileSaveAs"))->trigger();
            QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = code.png"));
        }
        // Counted after the optional Save As, so the check at the end holds in both rows: 0
        // becomes 1 without it, 1 becomes 2 with it.
        const int saveCalls = int(TestSupport::ui().saveCalls.size());

        w->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w->mypict, before);
        const QString name = savedAs ? QStringLiteral("code.png") : QStringLiteral("before.png");
        const QString file = savedAs ? barcodeFile : path;
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = ") + name);
        // The file has to change together with the title; if only the title did, a later Save
        // could go to a file other than the one shown.
        QCOMPARE(w->OriginalFile, file);
        // A second Undo shows the same picture under the same name.
        w->menuItem(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = ") + name);
        w->menuItem(QStringLiteral("FileSaveAs"))->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), saveCalls + 1);
        // The field called directory is compared with a full file path: Save As starts from the
        // current file, not just from its folder.
        QCOMPARE(TestSupport::ui().saveCalls.last().directory, file);
    }

    void everyOtherWayOutChangesNothing_data()
    {
        // The test compares these texts word for word, and a way it does not recognise ends in
        // d->close(). A new row therefore needs its own branch.
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close box";
    }
    void everyOtherWayOutChangesNothing()
    {
        QFETCH(QString, way);
        const QImage picture = filled(40, 30, qRgb(1, 2, 3));
        // Differs from the document in size and colour, so an undo buffer overwritten on the way
        // out would show.
        const QImage undo = filled(5, 5, qRgb(200, 0, 0));
        winImageViewer* w = TestSupport::windowWith(picture);
        w->UndoMypict = undo;
        const QString title = w->windowTitle();
        w->ModalResult = 1; // left over from an earlier dialog
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            generate(d, kQrRow, QStringLiteral("never used"));
            // There has to be a finished barcode to throw away, or the checks after closing would
            // prove nothing.
            QVERIFY(!d->mypictBuffer.isNull());
            if (way == QLatin1String("Cancel"))
                press(d, "btnCancel");
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
            // Checked inside the lambda, because openGenerator() rejects a window that is still
            // open and would hide a way out that did not work.
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict, picture);
        QCOMPARE(w->UndoMypict, undo);
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Errors show their message and leave no barcode: the earlier one goes
    // from the preview, and OK, having nothing to hand over, says so.
    void errorsLeaveNoBarcode_data()
    {
        // Each message is compared as a whole: the first line names the kind of error and the
        // second carries the number and the detail. Only the last row has a single line.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad EAN-13 data")
            << kEan13Row << "12345ABC"
            << "Error: Invalid Data\nError 284: Invalid character in data (digits and \"+\" only)";
        QTest::newRow("empty data") << kQrRow << QString()
                                    << "Error: Invalid Data\nError 778: No input data (segment 0 empty)";
        QTest::newRow("composite row") << 22 << "[21]A12345678"
                                       << "Error: Invalid Option\nError 445: No primary (linear) message";
        QTest::newRow("20 000 digits") << kQrRow << QString(20000, QLatin1Char('5'))
                                       << "Error: Too Long\nError 777: Input data too long";
        QTest::newRow("euro in Code 128")
            << kCode128Row << QStringLiteral("€")
            << "Error: Invalid Data\nError 204: Invalid character in input data (ISO/IEC 8859-1 only)";
        // An index of -1 clears the combo box's choice, so Generate is pressed with no symbology
        // at all.
        QTest::newRow("no row chosen") << -1 << "123" << "Error in sybology type";
    }
    void errorsLeaveNoBarcode()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, message);
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QImage first;
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            box(d, "ckbRotate90")->setChecked(true); // a failure has nothing to turn
            // A good barcode comes first, so that the failure has something to remove from both
            // the buffer and the preview.
            generate(d, 50, QStringLiteral("123456"));
            first = d->mypictBuffer;
            const QImage firstShown = shown(d);
            QVERIFY(!first.isNull());
            QVERIFY(!firstShown.isNull());
            generate(d, row, text);
            // Comparing the whole list also proves that the good barcode before it raised no
            // message and the failure raised only one.
            QCOMPARE(TestSupport::ui().messages, QStringList(message));
            QVERIFY(d->mypictBuffer.isNull());
            QVERIFY(shown(d).isNull());
            QVERIFY(d->isVisible());
            press(d, "btnOK");
            // Messages add up over the test, so the one from Generate is still in front of the one
            // from OK.
            QCOMPARE(TestSupport::ui().messages,
                     QStringList({message, QStringLiteral("You need to generate a barcode first.")}));
            QVERIFY(d->isVisible());
            // A resize brings no barcode back either.
            d->resize(d->width() + 40, d->height() + 30);
            QVERIFY(shown(d).isNull());
            // The next Generate that works is what OK hands over.
            generate(d, kQrRow, QStringLiteral("after the error"));
            // Reused for the last barcode, because the check after the window has closed needs the
            // one OK hands over.
            first = d->mypictBuffer;
            // Rotation has been ticked since the start, hence the second true.
            QCOMPARE(first, expected(kQrRow, "after the error", true, true));
            press(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->mypict, first);
    }

    void okAfterARefusedGenerationKeepsTheDocument()
    {
        const QImage picture = filled(40, 30, qRgb(4, 5, 6));
        winImageViewer* w = TestSupport::windowWith(picture);
        const QString title = w->windowTitle();
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            // With an earlier barcode in place, a buffer that survived the refused EAN-13 data
            // would be handed over by OK and replace the document.
            generate(d, kQrRow, QStringLiteral("first"));
            QVERIFY(!d->mypictBuffer.isNull());
            generate(d, kEan13Row, QStringLiteral("not digits"));
            press(d, "btnOK");
            QVERIFY(d->isVisible());
            // OK was refused and left the window open, so Cancel ends it, and the document and its
            // title stay as they were.
            press(d, "btnCancel");
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->mypict, picture);
        QCOMPARE(w->windowTitle(), title);
    }

    void rotationSwapsTheSides()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            generate(d, kCode128Row, QStringLiteral("turn"));
            const QSize flat = d->mypictBuffer.size();
            box(d, "ckbRotate90")->setChecked(true);
            // The data and the row are still in their controls, so pressing Generate again is
            // enough to encode them with the new option.
            press(d, "btnGenerate");
            QCOMPARE(d->mypictBuffer.size(), flat.transposed());
            QCOMPARE(d->mypictBuffer, expected(kCode128Row, "turn", true, true, true));
            // The preview is fitted to the turned size. Fitting the flat size would give the wrong
            // proportions.
            QCOMPARE(shown(d).size(), BarcodeGeneration::fitSize(preview(d)->size(), flat.transposed()));
        }));
    }

    // The preview follows the window: enlarged beyond the barcode's own size,
    // nothing while it has no area, the barcode again once it has.
    void previewFitsTheWindow()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            generate(d, kQrRow, QStringLiteral("fit"));
            const QImage barcode = d->mypictBuffer;
            // fitSize() takes the area first and the picture second; here the area is the
            // preview's opening size.
            QCOMPARE(shown(d).size(), BarcodeGeneration::fitSize(QSize(600, 187), barcode.size()));

            // The preview takes all the added space: 818 - 231 = 587 high, and the full width of
            // 1000.
            d->resize(1000, 818);
            QCOMPARE(preview(d)->size(), QSize(1000, 587));
            QCOMPARE(shown(d).size(), BarcodeGeneration::fitSize(QSize(1000, 587), barcode.size()));
            // Proves that the picture is enlarged and not merely shrunk when the area is too
            // small.
            QVERIFY(shown(d).height() > barcode.height());

            // 231 - 231 = 0. The window's minimum of 64 by 64 allows a height this small.
            d->resize(600, 231); // the preview has no height left
            QCOMPARE(preview(d)->height(), 0);
            QVERIFY(preview(d)->pixmap().isNull());
            // The resize touches only the label. The buffer keeps the barcode, and the next resize
            // draws from it again.
            QCOMPARE(d->mypictBuffer, barcode);

            // 300 - 231 = 69 pixels of preview height.
            d->resize(600, 300);
            QCOMPARE(shown(d).size(), BarcodeGeneration::fitSize(QSize(600, 69), barcode.size()));
            // The data stays below the preview and keeps its height.
            QCOMPARE(data(d)->geometry(), QRect(0, 93, 290, 206));
            QVERIFY(child<QLabel>(d, "lblData")->geometry().bottom() < data(d)->geometry().top());
            press(d, "btnOK");
        }));
        QCOMPARE(w->ModalResult, 1);
        // The preview was resized three times, yet the document gets the size that generating the
        // same data gives without a window.
        QCOMPARE(w->mypict.size(), BarcodeGeneration::generate(true, kQrRow + 1, "fit", false, true).picture.size());
    }

    void resizingWithoutABarcodeShowsNothing()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            // The preview does get an area here, 900 by 369, but with an empty buffer there is
            // nothing to draw in it.
            d->resize(900, 600);
            QVERIFY(preview(d)->pixmap().isNull());
            QVERIFY(d->mypictBuffer.isNull());
        }));
    }

    // Each command gets a new window in the form's state.
    void aClosedWindowIsGone()
    {
        winImageViewer* w = TestSupport::windowWith(filled(40, 30));
        // Turns null by itself when the window is destroyed, which makes the deletion visible from
        // outside.
        QPointer<winBarcodeGenerator> first;
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            first = d;
            QCOMPARE(winBarcodeGenerator::instance(), d);
            generate(d, kQrRow, QStringLiteral("first"));
            // Changed from its opening state, so that a window used again, or options carried
            // over, would show in the second round.
            box(d, "ckbWhiteSpace")->setChecked(false);
            press(d, "btnOK");
        }));
        // Retried while events are processed, since the window may be deleted only some time after
        // it has closed.
        QTRY_VERIFY(first.isNull());
        QVERIFY(openGenerator(w, [&](winBarcodeGenerator* d) {
            QCOMPARE(symbology(d)->currentIndex(), 50);
            QVERIFY(data(d)->toPlainText().isEmpty());
            QVERIFY(d->mypictBuffer.isNull());
            QVERIFY(preview(d)->pixmap().isNull());
            QVERIFY(box(d, "ckbWhiteSpace")->isChecked());
        }));
        // The first round ended with OK and the second was cancelled by openGenerator(), so the
        // result belongs to the latest window.
        QCOMPARE(w->ModalResult, 0);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it; without that its meta-object code would be missing at link time.
ZELVIN_TEST_MAIN(TestGeneratorWindow)
#include "tst_generatorwindow.moc"
