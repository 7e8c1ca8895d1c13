// The matrix filter dialog, driven through its menu item: the form, what Run
// computes from the typed fields, the examples, the preview, and what OK and
// the other ways out hand back.
#include "dialogstest.h"

#include "canvas/customcanvas.h"
#include "dialogs/matrixtransfer.h"
#include "dialogs/previewfit.h"
#include "dialogs/winmatrix.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <limits>

using namespace DialogsTest;

namespace {

// Chooses the menu item and runs act on the matrix dialog once it is up.
bool openMatrix(winImageViewer* w, const std::function<void(winMatrix*)>& act)
{
    // Returns whether the matrix dialog ever came up. The helper relies on the trigger() below
    // blocking in the dialog's own event loop, where the zero-interval timer gets its turn.
    // Because act runs inside that call, it may capture the test's locals by reference.
    bool opened = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while no modal window is up, and also when the modal window is of another type. The
        // timer then simply tries again on its next tick.
        auto* dialog = qobject_cast<winMatrix*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Must stop before act runs: clicks and QTRY waits inside act process events, and a live
        // timer would enter this lambda again and run act a second time.
        poll.stop();
        opened = true;
        // act usually closes the dialog, which may also delete it, so the pointer is tested again
        // before use. A failed QCOMPARE inside act leaves only the lambda, with the dialog still
        // open. Rejecting it lets trigger() return.
        QPointer<winMatrix> guard = dialog;
        act(dialog);
        if (guard && guard->isVisible())
            guard->reject(); // a failed check never hangs the run
    });
    poll.start();
    w->menuItem(QStringLiteral("ImageMatrixFilter"))->trigger();
    // Matters when the item opened no matrix dialog: the timer is then still running and opened is
    // still false.
    poll.stop();
    return opened;
}

// Replaces a field's text by typing, as the user does.
void type(QLineEdit* field, const QString& text)
{
    // Selecting everything first makes Delete clear the whole field. Empty text then types
    // nothing, so an empty or null string leaves the field empty. The keys arrive one by one and
    // pass whatever input filtering the field has.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Takes the text through the clipboard in one step, so the field meets it whole rather than key by
// key. The selection makes the paste replace the old text. The clipboard's previous content is
// lost.
void pasteInto(QLineEdit* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Sends a press and release to the button's centre, so the test takes the user's path instead of
// calling the slot.
void press(QPushButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Picks a row through the open list, as a user would, so the combo box reports an activation even
// when the row is already current. setCurrentIndex() would not do that.
void choose(QComboBox* popup, int row)
{
    popup->showPopup();
    QAbstractItemView* list = popup->view();
    // On a timeout QTRY_VERIFY marks the test failed and returns from this helper only; the caller
    // goes on.
    QTRY_VERIFY(list->isVisible());
    // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not
    // to the view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QTRY_VERIFY(!list->isVisible());
}

// Cells are numbered row by row, k = 5 * row + column, so 12 is the centre and 7, 11, 13 and 17
// are its direct neighbours.
QStringList cellTexts(winMatrix* d)
{
    QStringList texts;
    for (int k = 0; k < 25; ++k)
        texts.append(d->param(k)->text());
    return texts;
}

// Comparing these strings instead of raw QRgb values makes a failure show its four channels in
// plain decimal.
QString rgba(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

// The worked example's picture: red 10 to 90 around (2, 2), black elsewhere.
QImage workedPicture()
{
    // In a 5 x 5 picture (2, 2) is the only pixel that lies two in from every side, so it is the
    // only one filtered. The levels run in reading order: 10 20 30 / 40 50 60 / 70 80 90.
    QImage picture(5, 5, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 255));
    int level = 10;
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x, level += 10)
            picture.setPixel(x, y, qRgba(level, 0, 0, 255));
    return picture;
}

// The worked example's kernel: -1 0 1 / -2 0 2 / -1 0 1 with cells 7 and 17 empty.
QStringList workedKernel()
{
    // Starts as 25 null strings, so each cell not set below is cleared when typed. On the worked
    // picture the weighted red sum is -10 + 30 - 80 + 120 - 70 + 90 = 80. A mirrored kernel would
    // give -80 and a transposed one 240, so the expected 80 also pins the orientation.
    QStringList cells(25);
    cells[6] = QStringLiteral("-1");
    cells[8] = QStringLiteral("1");
    cells[11] = QStringLiteral("-2");
    cells[12] = QStringLiteral("0");
    cells[13] = QStringLiteral("2");
    cells[16] = QStringLiteral("-1");
    cells[18] = QStringLiteral("1");
    return cells;
}

// What one Run produced. The picture stays null if the dialog never opened or the pass left no
// result, so tests check its size or isNull() before relying on it.
struct RunResult {
    QImage picture;
    int beeps = 0;
    QStringList messages;
};

// Opens the dialog on picture, types the fields, presses Run and cancels;
// cells null keeps the starting grid.
RunResult runWith(const QImage& picture, const QStringList& cells, const QString& ver, const QString& ska)
{
    // Clears the beep and message records, so the counts read at the end belong to this run alone.
    TestSupport::resetUi();
    winImageViewer* w = TestSupport::windowWith(picture);
    RunResult r;
    openMatrix(w, [&](winMatrix* d) {
        // An empty list types nothing and leaves the grid the dialog opened with. A list of 25
        // empty strings is different: it clears every cell.
        for (int k = 0; k < cells.size(); ++k)
            type(d->param(k), cells[k]);
        type(d->ver, ver);
        type(d->ska, ska);
        press(d->btnRun);
        // Read before Cancel, while the dialog certainly still exists. The returned QImage shares
        // its data and outlives the dialog.
        r.picture = d->result();
        press(d->btnCancel);
    });
    r.beeps = TestSupport::ui().beeps;
    r.messages = TestSupport::ui().messages;
    return r;
}

} // namespace

// QtTest runs the private slots as tests. A slot named with _data fills the table for the test of
// the same name, which then runs once per row, with init() called before each row.
class MatrixDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::resetUi();
        // The hook is static and outlives a dialog. Clearing it here keeps a failing pass set by
        // one test from reaching the next, even if that test stopped halfway.
        winMatrix::filterPassForTesting() = {};
    }

    void form()
    {
        const QImage picture = photo(40, 30);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Matrix Filter"));
            QCOMPARE(d->size(), QSize(430, 249));
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QStringList start(25);
            // The weights add up to 5 - 4 = 1, so with displacement 0 and scale 1.0 an area of one
            // colour keeps its colour.
            start[7] = start[11] = start[13] = start[17] = QStringLiteral("-1");
            start[12] = QStringLiteral("5");
            QCOMPARE(cellTexts(d), start);
            QCOMPARE(d->ver->text(), QStringLiteral("0"));
            // The form opens with "1.0", whereas choosing the Sharpen example writes "1". The
            // value is the same but the text is not, and both are checked.
            QCOMPARE(d->ska->text(), QStringLiteral("1.0"));
            QCOMPARE(d->demo_pop->currentText(), QStringLiteral("Sharpen"));
            QCOMPARE(d->demo_pop->count(), 4);
            // Cell 10 sits one pixel right of cell 5 above it; the canvas fills the frame's inside.
            QCOMPARE(d->param(5)->geometry(), QRect(210, 30, 40, 22));
            QCOMPARE(d->param(10)->geometry(), QRect(211, 56, 40, 22));
            QCOMPARE(d->param(24)->geometry(), QRect(387, 108, 40, 22));
            // The canvas position is mapped to the dialog because its own geometry is relative to
            // its parent.
            QCOMPARE(QRect(d->scr->mapTo(d, QPoint(0, 0)), d->scr->size()), QRect(5, 5, 200, 200));
            QCOMPARE(d->btnRun->geometry(), QRect(146, 215, 60, 29));
            QCOMPARE(d->btnOK->geometry(), QRect(366, 214, 60, 29));
            QCOMPARE(d->btnCancel->geometry(), QRect(294, 215, 60, 29));
            // Each label shows its whole text between the preview's frame and its field.
            for (QLabel* l : {d->lblDisplacement, d->lblScale, d->lblExamples}) {
                QVERIFY(l->font().bold());
                QVERIFY(l->geometry().left() > 205);
                QVERIFY(l->geometry().right() < 299);
                QVERIFY(l->width() >= l->sizeHint().width());
            }
            QCOMPARE(d->lblDisplacement->text(), QStringLiteral("Displacement:"));
            // Valid indexes are 0 to 24. One past the end must throw rather than return a field.
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, d->param(25));
            // The preview shows the document itself until a Run.
            QCOMPARE(d->result().cacheKey(), picture.cacheKey());
            QTest::keyClick(d, Qt::Key_Return); // presses nothing
            QVERIFY(d->isVisible());
            press(d->btnCancel);
        }));
        QCOMPARE(w->ModalResult, 0);
    }

    // Tab runs row by row through the grid, on to the displacement, the scale
    // and the popup; no button and not the canvas.
    void tabOrder()
    {
        winImageViewer* w = TestSupport::windowWith(photo(20, 20));
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            // Keyboard focus needs an active window and may arrive late, hence the retrying
            // compare before the first Tab.
            d->activateWindow();
            d->param(0)->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), d->param(0));
            QList<QWidget*> expected;
            for (int k = 1; k < 25; ++k)
                expected.append(d->param(k));
            // The closing param(0) checks that the chain wraps round: 28 Tabs lead from the first
            // cell back to it.
            expected << d->ver << d->ska << d->demo_pop << d->param(0);
            for (QWidget* next : expected) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), next);
            }
            press(d->btnCancel);
        }));
    }

    // The rows pin the formula per channel: (weighted sum + displacement) * scale, cut to an
    // integer and clamped to 0..255. With the worked sum of 80 in red and 0 in green and blue, 128
    // and 0.5 give (80 + 128) * 0.5 = 104 and 128 * 0.5 = 64. Scaling before adding would give 168
    // and 128.
    void golden_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("ska");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("expected");
        const QImage worked = workedPicture();
        const QStringList kernel = workedKernel();
        QTest::newRow("worked: 0, 1.0") << worked << kernel << "0" << "1.0" << QPoint(2, 2) << qRgba(80, 0, 0, 255);
        QTest::newRow("worked: 128, 0.5, displacement first") << worked << kernel << "128" << "0.5" << QPoint(2, 2)
                                                               << qRgba(104, 64, 64, 255);
        // 81 * 0.5 = 40.5 becomes 40 and 0.5 becomes 0, so the fraction is cut off, not rounded.
        QTest::newRow("worked: 1, 0.5, truncated") << worked << kernel << "1" << "0.5" << QPoint(2, 2)
                                                   << qRgba(40, 0, 0, 255);
        QTest::newRow("worked: -100, clamped at 0") << worked << kernel << "-100" << "1.0" << QPoint(2, 2)
                                                    << qRgba(0, 0, 0, 255);
        // Red is (80 + 30) * 2.5 = 275, clamped to 255; green and blue are 30 * 2.5 = 75.
        QTest::newRow("worked: 30, 2.5, clamped at 255") << worked << kernel << "30" << "2.5" << QPoint(2, 2)
                                                         << qRgba(255, 75, 75, 255);
        QTest::newRow("starting grid keeps a flat area")
            << TestSupport::filled(12, 9, qRgb(37, 201, 90)) << QStringList() << "0" << "1.0" << QPoint(5, 4)
            << qRgba(37, 201, 90, 255);
        // An empty scale reads as 0, which wipes out the displacement of 100 as well because the
        // scale multiplies both.
        QTest::newRow("empty scale gives black")
            << photo(9, 9) << QStringList() << "100" << "" << QPoint(4, 4) << qRgba(0, 0, 0, 255);
        QTest::newRow("empty displacement is 0")
            << TestSupport::filled(9, 9, qRgb(10, 20, 30)) << QStringList() << "" << "1" << QPoint(4, 4)
            << qRgba(10, 20, 30, 255);
        QImage clear = TestSupport::filled(5, 5, qRgb(0, 0, 0));
        // White colour with alpha 0: if the colour were used without regard to alpha, the centre
        // weight of 1 would give white.
        clear.setPixel(2, 2, qRgba(255, 255, 255, 0));
        QStringList centre(25);
        centre[12] = QStringLiteral("1");
        QTest::newRow("a transparent pixel counts as black, the result is opaque")
            << clear << centre << "0" << "1" << QPoint(2, 2) << qRgba(0, 0, 0, 255);
    }

    void golden()
    {
        QFETCH(QImage, picture);
        QFETCH(QStringList, cells);
        QFETCH(QString, ver);
        QFETCH(QString, ska);
        QFETCH(QPoint, at);
        QFETCH(QRgb, expected);
        const RunResult r = runWith(picture, cells, ver, ska);
        // The size comes first: a null picture fails here, before pixel() is asked for a point it
        // does not have.
        QCOMPARE(r.picture.size(), picture.size());
        QCOMPARE(rgba(r.picture.pixel(at)), rgba(expected));
        QCOMPARE(r.beeps, 0);
        QVERIFY(r.messages.isEmpty());
    }

    void leftOutCells_data()
    {
        QTest::addColumn<QString>("text");
        // Each text is typed into a weight cell. A weight of 255 or more counts as no weight, just
        // like 0, a lone minus or a blank.
        for (const char* text : {"0", "-", "255", "300", "1000", " "})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    // Such a cell adds nothing, as an empty one does.
    void leftOutCells()
    {
        QFETCH(QString, text);
        const QImage picture = photo(11, 9);
        QStringList cells = MatrixTransfer::example(0).cells;
        const QImage reference = runWith(picture, cells, QStringLiteral("0"), QStringLiteral("1")).picture;
        // These three cells are empty in the Sharpen example, so the reference run had no weight
        // there. If 255 did count, the filtered pixels would change.
        cells[0] = cells[24] = cells[3] = text;
        const QImage filtered = runWith(picture, cells, QStringLiteral("0"), QStringLiteral("1")).picture;
        // Without this check two failed runs would compare equal as null images.
        QVERIFY(!reference.isNull());
        QCOMPARE(filtered, reference);
    }

    // Only the block 2 pixels in from every side is filtered; the frame is the source's own.
    void frameKeepsTheSource()
    {
        QImage picture = photo(10, 10);
        // Partly and fully transparent pixels in the frame show that alpha is kept and that the
        // colour under alpha 0 survives. A premultiplied copy would turn (1, 2, 3, 0) into (0, 0,
        // 0, 0).
        picture.setPixel(0, 0, qRgba(200, 100, 50, 40));
        picture.setPixel(9, 5, qRgba(1, 2, 3, 0));
        const RunResult r = runWith(picture, {}, QStringLiteral("0"), QStringLiteral("1.0"));
        int filtered = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // For a side of 10 the filtered range is 2 to 10 - 3 = 7, so the block holds 36
                // pixels.
                const bool inner = x >= 2 && x <= 7 && y >= 2 && y <= 7;
                if (!inner)
                    QCOMPARE(rgba(r.picture.pixel(x, y)), rgba(picture.pixel(x, y)));
                else
                    filtered += r.picture.pixel(x, y) != picture.pixel(x, y);
            }
        // More than half of the 36 inner pixels must differ, which rules out a pass that only
        // copied the source.
        QVERIFY(filtered > 18); // the sharpen kernel changes the inside of a photo
    }

    // The rows with one long side show that either side under 5 is enough to skip the filter: with
    // a width of 4, no x is two pixels away from both edges.
    void smallPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("4 x 4") << QSize(4, 4);
        QTest::newRow("4 x 10") << QSize(4, 10);
        QTest::newRow("10 x 4") << QSize(10, 4);
        QTest::newRow("1 x 1") << QSize(1, 1);
    }

    // Under 5 pixels on a side nothing is filtered, and the pass has not failed.
    void smallPictures()
    {
        QFETCH(QSize, size);
        const QImage picture = photo(size.width(), size.height());
        const RunResult r = runWith(picture, {}, QStringLiteral("0"), QStringLiteral("1.0"));
        QCOMPARE(r.picture, picture);
        QCOMPARE(r.beeps, 0);
        QVERIFY(r.messages.isEmpty());
    }

    // Run twice gives equal pictures; the second filters the document again,
    // not the first result. OK hands back the last Run's result.
    void runTwiceThenOk()
    {
        const QImage picture = photo(30, 24);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage first, second;
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            press(d->btnRun);
            first = d->result();
            press(d->btnRun);
            second = d->result();
            press(d->btnOK);
        }));
        // Guards the comparison below, since two null images would be equal.
        QVERIFY(!first.isNull());
        QCOMPARE(second, first);
        QVERIFY(first != picture);
        QCOMPARE(w->ModalResult, 1);
        // The document and the canvas must hold the very image the last Run made, so they are
        // compared by cache key. The undo picture is compared by content only, so a copy would
        // pass too.
        QCOMPARE(w->mypict.cacheKey(), second.cacheKey());
        QCOMPARE(w->UndoMypict, picture);
        QCOMPARE(w->Canvas1->Pic().cacheKey(), second.cacheKey());
    }

    // Run, another example, OK: the Run's result, not the example's kernel.
    void runEditOk()
    {
        const QImage picture = photo(30, 24);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage ran;
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            press(d->btnRun);
            ran = d->result();
            choose(d->demo_pop, 1);
            // Sets both the chosen example and a hand-typed weight against the earlier result.
            // Only Run may compute a new picture.
            type(d->param(12), QStringLiteral("9"));
            QCOMPARE(d->result().cacheKey(), ran.cacheKey()); // an example filters nothing
            press(d->btnOK);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->mypict.cacheKey(), ran.cacheKey());
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("run");
        for (const char* way : {"Cancel", "Escape", "close box", "OK"})
            for (bool run : {false, true})
                if (!(run && QByteArray(way) == "OK"))
                    QTest::addRow("%s%s", run ? "Run, " : "", way) << QString::fromLatin1(way) << run;
    }

    // Every way but OK answers 0, after an earlier OK's 1, and keeps the
    // document; OK without a Run keeps the same picture and answers 1.
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, run);
        const QImage picture = photo(25, 25);
        winImageViewer* w = TestSupport::windowWith(picture);
        // Leaves ModalResult at 1 beforehand. The 0 expected later must then have been written by
        // the second dialog and cannot be a leftover start value.
        QVERIFY(openMatrix(w, [](winMatrix* d) { press(d->btnOK); }));
        QCOMPARE(w->ModalResult, 1);
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            if (run)
                press(d->btnRun);
            if (way == QLatin1String("OK"))
                press(d->btnOK);
            else if (way == QLatin1String("Cancel"))
                press(d->btnCancel);
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        }));
        QCOMPARE(w->ModalResult, way == QLatin1String("OK") ? 1 : 0);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        // No dialog may remain registered once the window has been left, whichever way was taken.
        QVERIFY(!winMatrix::existing());
    }

    // A failed pass beeps and tells once; painting the empty preview shows no
    // message, and OK then keeps the document. A later Run shows a result again.
    void failedRun()
    {
        // Three Runs in one dialog: failed, good, failed. The last failure must discard the good
        // result before it, so that OK does not hand back an outdated picture.
        const QImage picture = photo(30, 20);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage atClose;
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            // As the kit fails: no destination.
            const auto fail = [](PictureMatrixMBS& p) {
                p.DestinationPicture = QImage();
                return false;
            };
            winMatrix::filterPassForTesting() = fail;
            press(d->btnRun);
            QCOMPARE(TestSupport::ui().beeps, 1);
            QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Could not load the requested file")});
            QVERIFY(d->result().isNull());
            // Forces several paints with a null result. The message count after the loop shows
            // that painting reported nothing of its own.
            for (int i = 0; i < 3; ++i) {
                d->scr->repaint();
                QApplication::processEvents();
            }
            QVERIFY(d->shownPicture().isNull());
            QCOMPARE(TestSupport::ui().messages.size(), 1);

            winMatrix::filterPassForTesting() = {};
            press(d->btnRun);
            QVERIFY(!d->result().isNull());
            winMatrix::filterPassForTesting() = fail;
            press(d->btnRun);
            // What the dialog itself leaves in the document as it closes.
            connect(d, &QDialog::finished, this, [&] { atClose = w->mypict; });
            press(d->btnOK);
        }));
        QCOMPARE(atClose.cacheKey(), picture.cacheKey());
        winMatrix::filterPassForTesting() = {};
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        // One beep for each of the two failed passes and none for the good one.
        QCOMPARE(TestSupport::ui().beeps, 2);
    }

    void examples_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("ska");
        // Builds a full grid from the named cells only; the others stay null, which compares equal
        // to the empty text of a field.
        auto grid = [](std::initializer_list<std::pair<int, const char*>> cells) {
            QStringList texts(25);
            for (const auto& [k, t] : cells)
                texts[k] = QString::fromLatin1(t);
            return texts;
        };
        QTest::newRow("Sharpen") << 0 << grid({{7, "-1"}, {11, "-1"}, {12, "5"}, {13, "-1"}, {17, "-1"}}) << "0"
                                 << "1";
        QTest::newRow("Contour") << 1
                                 << QString("-1 -2 -3 -2 -1 -2 2 5 2 -1 -3 5 5 5 -3 -2 2 5 2 -2 -1 -2 -3 -2 -1")
                                        .split(QLatin1Char(' '))
                                 << "0" << "1";
        // The weights add up to 12, and 12 * 0.084 = 1.008, so a flat area keeps nearly its level:
        // 100 gives 1200 * 0.084 = 100.8, cut to 100.
        QTest::newRow("Smooth") << 2
                                << grid({{6, "1"}, {7, "2"}, {8, "1"}, {11, "2"}, {12, "0"}, {13, "2"}, {16, "1"},
                                         {17, "2"}, {18, "1"}})
                                << "0" << "0.084";
        // The weights add up to 1 and the displacement lifts the sum before scaling, so flat areas
        // all turn into a similar grey: level 0 gives 900 * 0.1 = 90 and level 100 gives 1000 *
        // 0.1 = 100.
        QTest::newRow("Relief") << 3
                                << grid({{6, "-5"}, {8, "1"}, {11, "-3"}, {12, "1"}, {13, "3"}, {16, "-1"}, {18, "5"}})
                                << "900" << "0.1";
        QTest::newRow("no row") << -1 << QStringList(25) << "0" << "1";
    }

    // Each choice replaces all 27 texts, whatever was typed before.
    void examples()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        QFETCH(QString, ver);
        QFETCH(QString, ska);
        winImageViewer* w = TestSupport::windowWith(photo(20, 20));
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            // Relief leaves 900 and 0.1 behind, and the typed 42 and -7 match no example, so a
            // text that was not replaced shows up. In the Relief row the same entry is chosen
            // twice: the second choice changes no index but must still reload the fields.
            choose(d->demo_pop, 3); // Relief first, then the row
            type(d->param(0), QStringLiteral("42"));
            type(d->ver, QStringLiteral("-7"));
            if (row < 0)
                d->demo_pop->setCurrentIndex(-1); // no user path leads there
            else
                choose(d->demo_pop, row);
            QCOMPARE(cellTexts(d), cells);
            QCOMPARE(d->ver->text(), ver);
            QCOMPARE(d->ska->text(), ska);
            press(d->btnCancel);
        }));
        // Row 4 is just past the last example and gives the same empty grid, 0 and 1 as row -1.
        QCOMPARE(MatrixTransfer::example(4).cells, QStringList(25));
        QCOMPARE(MatrixTransfer::example(4).displacement, QStringLiteral("0"));
        QCOMPARE(MatrixTransfer::example(4).scale, QStringLiteral("1"));
    }

    // The limit is 200 on both sides with the proportions kept. Fractions are cut: 1080 * 200 /
    // 1920 = 112.5 gives 112. The longer side may end one short, as 289 does at 199. For 2000 x 3
    // the height would be 0.3, which is raised to 1 so that something is drawn.
    void preview_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("150 x 120 as it is") << QSize(150, 120) << QSize(150, 120);
        QTest::newRow("200 x 200 as it is") << QSize(200, 200) << QSize(200, 200);
        QTest::newRow("201 x 201") << QSize(201, 201) << QSize(200, 200);
        QTest::newRow("400 x 300") << QSize(400, 300) << QSize(200, 150);
        QTest::newRow("300 x 600") << QSize(300, 600) << QSize(100, 200);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(200, 112);
        QTest::newRow("289 x 100") << QSize(289, 100) << QSize(199, 69);
        QTest::newRow("2000 x 3 keeps a pixel") << QSize(2000, 3) << QSize(200, 1);
    }

    // The preview fits the result into the canvas from its top-left corner,
    // by the source pixel under each pixel's centre; never enlarged.
    void preview()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        const QImage document = photo(picture.width(), picture.height());
        winImageViewer* w = TestSupport::windowWith(document);
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            // grab() paints the canvas into a pixmap, so the test sees what paintEvent draws as
            // well as the picture the dialog reports.
            const QImage onScreen = d->scr->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage drawn = d->shownPicture();
            QCOMPARE(drawn.size(), shown);
            // A picture that fits must be passed on as the same shared image, and a larger one
            // must be a new image.
            QCOMPARE(drawn.cacheKey() == document.cacheKey(), shown == picture);
            const QPoint last(shown.width() - 1, shown.height() - 1);
            // The centre of pixel i lies at i + 0.5; doubling both sides keeps the sum in
            // integers. For 1920 shown as 200, the last pixel 199 gives 399 * 1920 / 400 = 1915.2,
            // so source column 1915. Sampling at the pixel's left edge would give 1910.
            const QPoint source(int((2 * qint64(last.x()) + 1) * picture.width() / (2 * shown.width())),
                                int((2 * qint64(last.y()) + 1) * picture.height() / (2 * shown.height())));
            QCOMPARE(rgba(drawn.pixel(last)), rgba(document.pixel(source)));
            QCOMPARE(rgba(onScreen.pixel(last)), rgba(drawn.pixel(last))); // drawn from the top-left corner
            press(d->btnCancel);
        }));
    }

    // Pasted text is reduced to a number; beyond the 64-bit range it
    // saturates, and a huge scale gives the kit's clamped values.
    void hostileInput()
    {
        const QImage picture = TestSupport::filled(9, 9, qRgb(10, 20, 30));
        const QString digits(300, QLatin1Char('9'));
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openMatrix(w, [&](winMatrix* d) {
            // A minus counts only at the start, so the one in the middle is dropped with the
            // letters.
            pasteInto(d->param(0), QStringLiteral("a1b-2c3"));
            QCOMPARE(d->param(0)->text(), QStringLiteral("123"));
            // The comma becomes a decimal point. The number ends at the second point, so the 7 is
            // dropped too.
            pasteInto(d->ska, QStringLiteral("x1,5.7"));
            QCOMPARE(d->ska->text(), QStringLiteral("1.5"));

            pasteInto(d->param(0), digits); // saturates: left out
            pasteInto(d->ska, QStringLiteral("1"));
            pasteInto(d->ver, digits);
            // The field keeps all 300 digits; the limit applies when the text is turned into a
            // number, not while it is entered.
            QCOMPARE(d->ver->text(), digits);
            press(d->btnRun);
            // The huge displacement lifts each channel past 255. The same digits with a minus must
            // give black below, not wrap round to a bright value.
            QCOMPARE(rgba(d->result().pixel(4, 4)), rgba(qRgba(255, 255, 255, 255)));
            pasteInto(d->ver, QLatin1Char('-') + digits);
            press(d->btnRun);
            QCOMPARE(rgba(d->result().pixel(4, 4)), rgba(qRgba(0, 0, 0, 255)));
            // With displacement 0 the flat area gives sums of 10, 20 and 30. All three are above
            // zero, so the huge scale drives each of them to 255.
            pasteInto(d->ver, QStringLiteral("0"));
            pasteInto(d->ska, digits + QStringLiteral(".5"));
            press(d->btnRun);
            QCOMPARE(rgba(d->result().pixel(4, 4)), rgba(qRgba(255, 255, 255, 255)));
            // The centre no longer outweighs its four -1 neighbours, so the sums are negative and
            // the huge scale, still in place, sends them to 0.
            pasteInto(d->param(12), QLatin1Char('-') + digits);
            press(d->btnRun);
            QCOMPARE(rgba(d->result().pixel(4, 4)), rgba(qRgba(0, 0, 0, 255)));
            press(d->btnCancel);
        }));
        QCOMPARE(TestSupport::ui().beeps, 0);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // Val reads the number at the start of a text, after blanks, and stops at the first character
    // that does not belong to it. Where no number can be read the answer is 0, not an error. Only
    // a point separates decimals here.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("point") << "." << 0.0;
        QTest::newRow("integer") << "42" << 42.0;
        QTest::newRow("negative") << "-17" << -17.0;
        QTest::newRow("decimal") << "0.084" << 0.084;
        QTest::newRow("trailing point") << "1." << 1.0;
        QTest::newRow("leading number") << "12ab" << 12.0;
        QTest::newRow("leading blanks") << "  7" << 7.0;
        QTest::newRow("no leading number") << "x5" << 0.0;
        QTest::newRow("comma is no point") << "1,5" << 1.0;
    }

    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a tiny relative difference, so 0.084 need not match to the last
        // bit.
        QCOMPARE(MatrixTransfer::Val(text), value);
    }

    // Conversion cuts towards zero: -3.9 gives -3, where rounding down would give -4. Values
    // outside the 64-bit range stop at its ends, because a plain C++ cast of such a double is
    // undefined.
    void truncated_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("integer");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        QTest::newRow("3.9") << 3.9 << qint64(3);
        QTest::newRow("-3.9") << -3.9 << qint64(-3);
        // The first double above the range: the largest qint64 is 2^63 - 1, which a double cannot
        // hold exactly and rounds up to this very value.
        QTest::newRow("2^63") << 9223372036854775808.0 << kMax;
        QTest::newRow("1e300") << 1e300 << kMax;
        QTest::newRow("-1e300") << -1e300 << kMin;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kMax;
        QTest::newRow("NaN") << std::nan("") << qint64(0);
        // Joins both steps: 300 nines are still a finite double, near 1e300, and only the second
        // step limits them.
        QTest::newRow("300 digits") << MatrixTransfer::Val(QString(300, QLatin1Char('9'))) << kMax;
    }

    void truncated()
    {
        QFETCH(double, value);
        QFETCH(qint64, integer);
        QCOMPARE(MatrixTransfer::truncated(value), integer);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it;
// otherwise its meta-object code would not be built in.
ZELVIN_TEST_MAIN(MatrixDialogTest)
#include "tst_matrixdialog.moc"
