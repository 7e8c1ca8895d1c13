// The frame of the before-and-after dialogs, driven through their menu items:
// the forms, and what each way out hands back to the command.
#include "dialogstest.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace DialogsTest;

namespace {

// Measures a control from the top left corner of its window rather than of its parent, so a slider
// nested in the group box can be compared directly with a rectangle in the case table.
QRect inWindow(QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// Looks the button up by object name. The result is null when no child has that name, so form()
// checks it before reading its properties.
QPushButton* button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// Each test opens a dialog through a lambda that acts on it while it is open and ends it as its
// last step. What the dialog hands back is then read from the main window: ModalResult, mypict and
// the effect's properties. The expected numbers come from the DialogCase table, and the expected
// pictures are recomputed with withEffect().
class DialogFrameTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before every data row as well as before every plain test, so no row
    // starts from the interface state of the row before it.
    void init() { TestSupport::resetUi(); }

    void form_data()
    {
        QTest::addColumn<QString>("dialog");
        // The row name is also the row's data: dialogCase() turns the string back into the table
        // entry.
        for (const DialogCase& c : dialogCases())
            QTest::newRow(c.name) << QString::fromLatin1(c.name);
    }

    // Title, fixed size, title-bar buttons, placement and every control of the
    // form where the form puts it, as a new dialog shows them.
    void form()
    {
        QFETCH(QString, dialog);
        const DialogCase& c = dialogCase(dialog);
        winImageViewer* w = TestSupport::windowWith(photo(40, 30));
        QCOMPARE(w->WindowTitles, QStringLiteral("Zelvin OCR"));
        const bool opened = openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            QCOMPARE(d->windowTitle(), w->WindowTitles + QLatin1String(c.suffix));
            QCOMPARE(d->size(), c.size);
            // Equal minimum and maximum sizes are what make the dialog impossible to resize;
            // size() alone would not show that.
            QCOMPARE(d->minimumSize(), c.size);
            QCOMPARE(d->maximumSize(), c.size);
            // One table flag decides both the close and the minimize button, while the maximize
            // button is absent in every case.
            QCOMPARE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closeBox);
            QCOMPARE(d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.closeBox);
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(!d->autoFillBackground()); // the platform's background, not the form's white
            if (c.centredOverMainWindow) {
                // Within the frame's margins, which the window gets only as it shows.
                const QPoint off = d->frameGeometry().center() - w->frameGeometry().center();
                // Two pixels of slack on each axis; a failure prints the offsets as "x, y".
                QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                         qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
            }
            // Opening worked on this dialog: there is no second one.
            int sameClass = 0;
            // topLevelWidgets() lists hidden windows too, so a leftover dialog of this class would
            // be counted even when it is not on screen. Each comparison adds 0 or 1, and comparing
            // meta-objects matches the exact class only.
            for (QWidget* top : QApplication::topLevelWidgets())
                sameClass += top->metaObject() == d->metaObject();
            QCOMPARE(sameClass, 1);

            auto* box = d->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
            QVERIFY(box);
            QCOMPARE(box->title(), QString::fromLatin1(c.caption));
            QCOMPARE(inWindow(box), c.groupBox);
            for (const SliderCase& s : c.sliders) {
                // The qualified name is needed: the new variable slider already hides the helper
                // of the same name within its own initializer.
                QSlider* slider = DialogsTest::slider(d, QString::fromLatin1(s.name));
                QVERIFY2(slider, s.name);
                QVERIFY(box->isAncestorOf(slider));
                QCOMPARE(inWindow(slider), s.rect);
                QCOMPARE(slider->minimum(), s.minimum);
                QCOMPARE(slider->maximum(), s.maximum);
                QCOMPARE(slider->value(), s.start);
                QCOMPARE(slider->singleStep(), 1);
                QCOMPARE(slider->pageStep(), s.pageStep);
                // With tracking the slider reports values during a drag, without it only at the
                // release, so this flag separates live dialogs from the others.
                QCOMPARE(slider->hasTracking(), s.live);
                // Masking leaves a flag value, which the cast reduces to a bool that can be
                // compared with the table. Taking focus by click is required below whatever the
                // tab stop says.
                QCOMPARE(bool(slider->focusPolicy() & Qt::TabFocus), s.tabStop);
                QVERIFY(slider->focusPolicy() & Qt::ClickFocus);
            }
            for (const LabelCase& l : c.labels) {
                auto* label = d->findChild<QLabel*>(QString::fromLatin1(l.name));
                QVERIFY2(label, l.name);
                QCOMPARE(label->text(), QString::fromLatin1(l.text));
                QVERIFY(label->font().bold());
                // At the form's place; wider only where our font needs it to show the whole
                // text, and still clear of the sliders on its right.
                const QRect placed = inWindow(label);
                QCOMPARE(placed.topLeft(), l.rect.topLeft());
                QCOMPARE(placed.height(), l.rect.height());
                QVERIFY(placed.width() >= l.rect.width());
                QVERIFY(placed.width() >= label->sizeHint().width());
                // QRect::right() is left + width - 1, so a label at x 10 that is 50 wide ends at
                // 59 and just clears a slider starting at 60.
                for (const SliderCase& s : c.sliders)
                    QVERIFY(placed.right() < s.rect.left());
            }
            QCOMPARE(inWindow(d->Canvas1), c.canvas1);
            QCOMPARE(inWindow(d->Canvas2), c.canvas2);
            QCOMPARE(d->Canvas1->focusPolicy(), Qt::NoFocus);
            QCOMPARE(d->Canvas2->focusPolicy(), Qt::NoFocus);
            // Both tuples must deduce to the same type for the braced list to be iterated, so a
            // new entry needs the same four kinds of value.
            for (const auto& [name, caption, rect, colour] :
                 {std::tuple{"btnOK", "OK", c.ok, qRgb(0x80, 0xFF, 0x80)},
                  std::tuple{"btnCancel", "Cancel", c.cancel, qRgb(0xFF, 0x80, 0x80)}}) {
                QPushButton* b = button(d, name);
                QVERIFY2(b, name);
                QCOMPARE(b->text(), QString::fromLatin1(caption));
                QCOMPARE(inWindow(b), rect);
                QVERIFY(b->font().bold());
                QCOMPARE(b->font().pixelSize(), 12);
                QCOMPARE(b->focusPolicy(), Qt::ClickFocus); // the Tab key passes it by
                // A push button in a QDialog is auto-default unless told otherwise, and Return
                // would then press it. With both properties off Return ends nothing, which
                // answers() checks by pressing the key.
                QVERIFY(!b->autoDefault());
                QVERIFY(!b->isDefault());
                // The button's face shows its colour.
                QCOMPARE(b->grab().toImage().pixel(6, 4), colour);
            }
            // Has to come last, because it ends the dialog that the checks above read from.
            button(d, "btnCancel")->click();
        });
        QVERIFY(opened);
    }

    void lastLabelKeepsThePlatformSize()
    {
        // "Contrast:" has no size of its own, unlike "Brightness:" beside it in the same box.
        winImageViewer* w = TestSupport::windowWith(photo(40, 30));
        openThroughMenu(w, QStringLiteral("ImageBrightnessandContrast"), [](BeforeAfterDialog* d) {
            const QFont contrast = d->findChild<QLabel*>(QStringLiteral("lblContrast"))->font();
            QCOMPARE(d->findChild<QLabel*>(QStringLiteral("lblBrightness"))->font().pixelSize(), 12);
            // A QFont sized in pixels reports a point size of -1, so equality with the application
            // font also shows that no pixel size was set on this label.
            QCOMPARE(contrast.pointSizeF(), QApplication::font().pointSizeF());
            QVERIFY(contrast.bold());
            button(d, "btnCancel")->click();
        });
    }

    void answers_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        // For each dialog, the slider values of the first opening and then those of the second.
        // The values follow the order of c.sliders, as answers() pairs them by index, and the
        // dialog names must match those in dialogCases().
        const QList<QPair<QString, QPair<QList<int>, QList<int>>>> moves = {
            {QStringLiteral("blur"), {{12}, {77}}},
            {QStringLiteral("brightness and contrast"), {{300, -100}, {-500, 600}}},
            {QStringLiteral("gain and bias"), {{73, 20}, {0, 100}}},
            {QStringLiteral("sharpen"), {{150, 300}, {60, 480}}},
        };
        for (const auto& [dialog, values] : moves) {
            // Four dialogs times four ways out give 16 rows, named like "blur, Escape".
            for (const char* way : {"OK", "Cancel", "Escape", "close box"})
                QTest::addRow("%s, %s", qPrintable(dialog), way) << dialog << QString::fromLatin1(way)
                                                                 << values.first << values.second;
        }
    }

    // A first opening ends with OK; the second opens at the form's values,
    // whatever the first left, moves the sliders, shrugs off Return, and ends
    // the way of the row. Only OK answers 1 and changes the picture; the other
    // ways answer 0 although the earlier OK left 1.
    void answers()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, way);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        const DialogCase& c = dialogCase(dialog);
        const QImage picture = photo(48, 36);
        winImageViewer* w = TestSupport::windowWith(picture);

        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            for (int i = 0; i < c.sliders.size(); ++i)
                stepTo(slider(d, QString::fromLatin1(c.sliders[i].name)), first[i]);
            QTest::mouseClick(button(d, "btnOK"), Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(c.properties(*w), QList<double>(first.begin(), first.end()));
        // This copy shares its data with mypict, so both have the same cache key until the
        // window's picture is changed or replaced.
        const QImage afterOk = w->mypict;
        QVERIFY(samePixels(afterOk, withEffect(picture, c, first)));

        QList<int> opening;
        QList<double> atOpening;
        bool stayedOnReturn = false;
        // The lambda only records what it sees, and the comparisons follow once the dialog has
        // ended, so a mismatch cannot cut short the steps that end it.
        QVERIFY(openThroughMenu(w, QString::fromLatin1(c.item), [&](BeforeAfterDialog* d) {
            // Both readings must precede the slider moves, which would overwrite the values being
            // recorded.
            opening = valuesOf(d, c);
            atOpening = c.properties(*w);
            for (int i = 0; i < c.sliders.size(); ++i)
                stepTo(slider(d, QString::fromLatin1(c.sliders[i].name)), second[i]);
            QTest::keyClick(d, Qt::Key_Return);
            // Has to be read before the chosen way out, after which the dialog is gone in any
            // case.
            stayedOnReturn = d->isVisible();
            if (way == "OK")
                QTest::mouseClick(button(d, "btnOK"), Qt::LeftButton);
            else if (way == "Cancel")
                QTest::mouseClick(button(d, "btnCancel"), Qt::LeftButton);
            else if (way == "Escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        }));
        QCOMPARE(opening, c.starts());
        QVERIFY(stayedOnReturn);
        const QList<double> firstValues(first.begin(), first.end());
        const QList<double> starts(opening.begin(), opening.end());
        // What opening alone does to the properties. For blur, whose first value is 12, a dialog
        // that keeps EarlierValues still reads 12 here, while the other two kinds already read the
        // form's start value.
        QCOMPARE(atOpening, c.keeps == Keeps::EarlierValues ? firstValues : starts);

        if (way == "OK") {
            QCOMPARE(w->ModalResult, 1);
            QCOMPARE(c.properties(*w), QList<double>(second.begin(), second.end()));
            // The second effect is applied to the result of the first, not to the original
            // picture, so two OKs add up.
            QVERIFY(samePixels(w->mypict, withEffect(afterOk, c, second)));
            return;
        }
        QCOMPARE(w->ModalResult, 0);
        // Stricter than comparing pixels: writing identical pixels back would give a new cache
        // key, so the picture must not have been touched at all.
        QCOMPARE(w->mypict.cacheKey(), afterOk.cacheKey());
        // Leaving without OK restores the picture but not always the properties. They end at the
        // form's start values, at those of the earlier OK, or, for LastMoved, at the rejected
        // slider values, just as after OK.
        switch (c.keeps) {
        case Keeps::OpeningValues: QCOMPARE(c.properties(*w), starts); break;
        case Keeps::EarlierValues: QCOMPARE(c.properties(*w), firstValues); break;
        case Keeps::LastMoved: QCOMPARE(c.properties(*w), QList<double>(second.begin(), second.end())); break;
        }
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
ZELVIN_TEST_MAIN(DialogFrameTest)
#include "tst_frame.moc"
