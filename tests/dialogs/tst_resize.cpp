// The resize dialog, driven through Image Mod Tools > Resize: its opening, the
// keys its size fields take, the proportion they keep, and its answer.
#include "modaltest.h"

#include "dialogs/winresize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace DialogsTest;

namespace {

// The menu item all openings in this test use.
const QString kItem = QStringLiteral("ImageResize");

// One flat colour is enough, as these tests look at sizes and answers and not at pixels.
winImageViewer* windowOfSize(int width, int height)
{
    return TestSupport::windowWith(TestSupport::filled(width, height, qRgb(40, 90, 160)));
}

// Selects the field's whole number as a user does, with a double click.
void selectAll(QLineEdit* field)
{
    // The first click gives the field the focus. The double click then selects the word under the
    // pointer, which is the whole number as long as the text is digits only. An empty field has
    // nothing to select.
    QTest::mouseClick(field, Qt::LeftButton);
    if (!field->text().isEmpty())
        QTest::mouseDClick(field, Qt::LeftButton);
}

// Replaces the field's text, one key stroke (one change) per character.
void typeOver(QLineEdit* field, const QString& keys)
{
    // The first key replaces the selection and the others are appended, so the coupled field is
    // recalculated after every character. Typing "1200" passes through 1, 12 and 120.
    selectAll(field);
    QTest::keyClicks(field, keys);
}

// Replaces the field's text in one change, pasting over it.
void pasteOver(QLineEdit* field, const QString& text)
{
    // The clipboard is filled first, then Ctrl+V replaces the selection in a single change. With
    // an empty text this clears the field, as the "emptied" row needs.
    QGuiApplication::clipboard()->setText(text);
    selectAll(field);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class ResizeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    void opening_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("640 x 480") << QSize(640, 480);
        // Shows that the number appears as 12000, without a thousands separator.
        QTest::newRow("12000 wide, no grouping") << QSize(12000, 9);
    }

    // The recorded size in both fields and both read-outs, the form's filter
    // and box, the title, and the fixed window without a close box.
    void opening()
    {
        QFETCH(QSize, picture);
        winImageViewer* w = windowOfSize(picture.width(), picture.height());
        // QString::number does not group digits, so these are the plain texts the fields and
        // read-outs must show.
        const QString width = QString::number(picture.width());
        const QString height = QString::number(picture.height());
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Image Resize"));
            QCOMPARE(d->size(), QSize(482, 275));
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QCOMPARE(d->txtImageWidth->text(), width);
            QCOMPARE(d->txtImageHeight->text(), height);
            QCOMPARE(d->lblOriginalImageWidth->text(), QStringLiteral("Original Image Width = ") + width);
            QCOMPARE(d->lblOriginalImageHeight->text(), QStringLiteral("Original Image Height = ") + height);
            QCOMPARE(d->lblImageWidth->text(), QStringLiteral("Image Width:"));
            QCOMPARE(d->lblImageHeight->text(), QStringLiteral("Image Height:"));
            // Right-aligned beside their fields, each wide enough for its whole text.
            for (const auto& [label, top] : {std::pair{d->lblImageWidth, 20}, std::pair{d->lblImageHeight, 52}}) {
                QCOMPARE(inWindow(label).right(), 110);
                QCOMPARE(inWindow(label).top(), top);
                // At least 91 pixels, and more if the text asks for more, so that a wider font
                // does not cut the label.
                QVERIFY(inWindow(label).width() >= std::max(91, label->sizeHint().width()));
            }
            QCOMPARE(d->GroupBoxFilter->title(), QStringLiteral("Filters"));
            QCOMPARE(d->ckbAspectRatio->text(), QStringLiteral("Don't Maintain The Aspect Ratio"));
            QVERIFY(!d->ckbAspectRatio->isChecked());
            // Id 0 is "None", the first entry in the list below.
            QCOMPARE(d->ragFilter->checkedId(), 0);
            // The order matters: the position in this list is the button's id, and OK hands that
            // id back as ImageResizeFilter, so 2 means "Cubic".
            const QStringList filters = {"None", "Lanczos", "Cubic", "Box", "Triangle", "Gaussian"};
            for (int id = 0; id < filters.size(); ++id) {
                // button() gives null for an id that is not in the group, which the next check
                // catches.
                auto* radio = qobject_cast<QRadioButton*>(d->ragFilter->button(id));
                QVERIFY(radio);
                QCOMPARE(radio->text(), filters[id]);
                QVERIFY(d->GroupBoxFilter->isAncestorOf(radio));
                // Checks the order from top to bottom without fixing exact positions.
                if (id > 0)
                    QVERIFY(inWindow(radio).top() > inWindow(d->ragFilter->button(id - 1)).top());
            }
            QCOMPARE(inWindow(d->txtImageWidth), QRect(123, 20, 80, 22));
            QCOMPARE(inWindow(d->txtImageHeight), QRect(123, 52, 80, 22));
            QCOMPARE(inWindow(d->GroupBoxFilter), QRect(30, 84, 114, 171));
            // OK ends 20 pixels from the right (402 + 60 = 462 of 482) and 20 from the bottom (226
            // + 29 = 255 of 275).
            QCOMPARE(inWindow(d->btnOK), QRect(402, 226, 60, 29));
            QCOMPARE(inWindow(d->btnCancel), QRect(330, 226, 60, 29));
            d->btnCancel->click();
        }));
        QCOMPARE(w->ModalResult, 0);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("passes");
        // The columns hold plain ints, so keys and modifiers are cast here and turned back into Qt
        // types in keys().
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("digit 5") << int(Qt::Key_5) << none << true;
        QTest::newRow("digit 0") << int(Qt::Key_0) << none << true;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << true;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << true;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << true;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << true;
        // The three clipboard shortcuts pass though their letters do not: "letter C" below is the
        // same key without Ctrl and is dropped.
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << true;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << true;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << true;
        // Delete is dropped although Backspace passes, and Home and End are dropped although the
        // arrow keys pass.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << false;
        QTest::newRow("End") << int(Qt::Key_End) << none << false;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << false;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << false;
        QTest::newRow("letter a") << int(Qt::Key_A) << none << false;
        QTest::newRow("letter C") << int(Qt::Key_C) << none << false;
        QTest::newRow("minus") << int(Qt::Key_Minus) << none << false;
        QTest::newRow("plus") << int(Qt::Key_Plus) << none << false;
        QTest::newRow("space") << int(Qt::Key_Space) << none << false;
        QTest::newRow("full stop") << int(Qt::Key_Period) << none << false;
        QTest::newRow("comma") << int(Qt::Key_Comma) << none << false;
    }

    // A key that passes reaches the field, which acts on it or hands it on
    // to the dialog; a dropped key does neither. Both fields filter alike.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, passes);
        winImageViewer* w = windowOfSize(640, 480);
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // Records the keys that arrive at the dialog, which is how keys the field itself has
            // no use for are noticed.
            KeySpy handedOn(d);
            for (QLineEdit* field : {d->txtImageWidth, d->txtImageHeight}) {
                // Set anew for each field, because Ctrl+C and Ctrl+X overwrite it. "9" differs
                // from the 640 in the width field, so copying, cutting and pasting each leave a
                // visible trace.
                QGuiApplication::clipboard()->setText(QStringLiteral("9"));
                selectAll(field);
                const QString text = field->text();
                // With everything selected, an arrow key that gets through shows itself by
                // dropping the selection.
                QCOMPARE(field->selectedText(), text);
                // Cleared after the clicks and just before the key, so that only this key can
                // count.
                handedOn.keys.clear();
                QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                // A key counts as having reached the field if the text, the selection or the
                // clipboard changed, or if the dialog received it. One sign is enough: Ctrl+C
                // changes just the clipboard, and Escape shows up at the dialog.
                const bool reached = field->text() != text || field->selectedText() != text
                    || QGuiApplication::clipboard()->text() != QLatin1String("9") || !handedOn.keys.isEmpty();
                // The message names the field, since the loop runs the same check for both.
                QVERIFY2(reached == passes, qPrintable(field->objectName()));
            }
            d->btnCancel->click();
        }));
    }

    // Text that comes in past the keys is cut to its digits.
    void pastedTextKeepsItsDigits()
    {
        winImageViewer* w = windowOfSize(640, 480);
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // The separator is dropped, and the height follows the cleaned number: 1024 * 480 /
            // 640 = 768.
            pasteOver(d->txtImageWidth, QStringLiteral("1,024"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("1024"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("768"));
            // Sign, space and letters go, which leaves 3; the width becomes 3 * 640 / 480 = 4.
            pasteOver(d->txtImageHeight, QStringLiteral("-3 px"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("3"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("4"));
            d->btnCancel->click();
        }));
    }

    void coupling_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // 320 * 480 / 640 = 240.
        QTest::newRow("640 x 480, width 320") << QSize(640, 480) << "width" << "typed" << "320" << "320" << "240";
        // 7 * 1000 / 300 = 23.3, rounded to 23.
        QTest::newRow("1000 x 300, height 7") << QSize(1000, 300) << "height" << "typed" << "7" << "23" << "7";
        QTest::newRow("square copies") << QSize(800, 800) << "width" << "typed" << "537" << "537" << "537";
        QTest::newRow("square copies back") << QSize(800, 800) << "height" << "typed" << "61" << "61" << "61";
        // The first key gives width 1 and a height of 0.3, which rounds to 0. The final 360 is
        // right only because the proportion comes from the opening size, 1200 * 300 / 1000, and
        // not from the rounded numbers in between.
        QTest::newRow("1000 x 300, 1200 key by key") << QSize(1000, 300) << "width" << "typed" << "1200" << "1200"
                                                     << "360";
        // 6 * 300 / 1000 = 1.8, rounded to 2 and not cut to 1. Calculated back, 2 would give a
        // width of 7, so the 6 shows that the following field does not write to the one being
        // typed in.
        QTest::newRow("1000 x 300, width 6 stays") << QSize(1000, 300) << "width" << "typed" << "6" << "6" << "2";
        // 300.3 becomes 300, which calculated back would be 1000; the 1001 must stay as entered.
        QTest::newRow("1000 x 300, width 1001 stays") << QSize(1000, 300) << "width" << "pasted" << "1001" << "1001"
                                                      << "300";
        QTest::newRow("1000 x 300, width 500") << QSize(1000, 300) << "width" << "pasted" << "500" << "500" << "150";
        // The proportion works from the height as well: 1200 * 300 / 1000 = 360.
        QTest::newRow("portrait, height typed") << QSize(300, 1000) << "height" << "typed" << "1200" << "360"
                                                << "1200";
        // An empty field counts as 0 for the other side but is itself left empty, so the user can
        // go on typing.
        QTest::newRow("emptied") << QSize(640, 480) << "width" << "pasted" << "" << "" << "0";
        // The height would be more than three times the number entered. It stops at the largest
        // signed 64-bit value and does not wrap around, while the field typed in keeps its 40
        // digits.
        QTest::newRow("40 digits saturate the other side")
            << QSize(300, 1000) << "width" << "pasted" << "1234567890123456789012345678901234567890"
            << "1234567890123456789012345678901234567890" << "9223372036854775807";
    }

    // The field being typed keeps the user's value; the other follows it in
    // the proportion of the size at opening.
    void coupling()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QString, entry);
        QFETCH(QString, width);
        QFETCH(QString, height);
        winImageViewer* w = windowOfSize(picture.width(), picture.height());
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // Any name but "width" selects the height field.
            QLineEdit* target = field == "width" ? d->txtImageWidth : d->txtImageHeight;
            // Typing changes the text once per character and pasting once in all; both must end at
            // the same proportion.
            if (how == "typed")
                typeOver(target, entry);
            else
                pasteOver(target, entry);
            QCOMPARE(d->txtImageWidth->text(), width);
            QCOMPARE(d->txtImageHeight->text(), height);
            d->btnCancel->click();
        }));
    }

    // Ticked, the fields are apart; ticking and unticking change neither.
    void tickedBoxKeepsTheFieldsApart()
    {
        winImageViewer* w = windowOfSize(640, 480);
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            QTest::mouseClick(d->ckbAspectRatio, Qt::LeftButton);
            QVERIFY(d->ckbAspectRatio->isChecked());
            // Still coupled, the height would have become 75.
            typeOver(d->txtImageWidth, QStringLiteral("100"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("480"));
            typeOver(d->txtImageHeight, QStringLiteral("9"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("100"));
            selectAll(d->txtImageWidth);
            // An emptied width does not set the height to 0 here, as it does when the fields are
            // coupled.
            QTest::keyClick(d->txtImageWidth, Qt::Key_Backspace);
            QCOMPARE(d->txtImageWidth->text(), QString());
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("9"));
            // The cut to digits works with the box ticked too; it does not depend on the coupling.
            pasteOver(d->txtImageWidth, QStringLiteral("x7y"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("7"));
            // Unticking does not recalculate at once. In the opening proportion a width of 7 would
            // need a height of 5, yet the 9 stays.
            QTest::mouseClick(d->ckbAspectRatio, Qt::LeftButton);
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("7"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("9"));
            d->btnCancel->click();
        }));
    }

    void referenceOfZero_data()
    {
        QTest::addColumn<QSize>("recorded");
        // Typing a height divides by the recorded height and typing a width by the recorded width,
        // so a zero on either side needs its own row.
        QTest::newRow("width 0") << QSize(0, 480);
        QTest::newRow("height 0") << QSize(640, 0);
        QTest::newRow("both 0") << QSize(0, 0);
    }

    // No proportion to keep: typing changes only the field typed into.
    void referenceOfZero()
    {
        QFETCH(QSize, recorded);
        winImageViewer* w = windowOfSize(64, 48);
        // The recorded size is overwritten after the window is made, while the picture itself
        // stays 64 x 48. The dialog takes its numbers from these fields and not from the picture.
        w->ImageWidth = recorded.width();
        w->ImageHeight = recorded.height();
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            QCOMPARE(d->txtImageWidth->text(), QString::number(recorded.width()));
            QCOMPARE(d->txtImageHeight->text(), QString::number(recorded.height()));
            typeOver(d->txtImageWidth, QStringLiteral("25"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("25"));
            // The other field keeps its recorded number, a 0 included, and no division by zero
            // takes place.
            QCOMPARE(d->txtImageHeight->text(), QString::number(recorded.height()));
            typeOver(d->txtImageHeight, QStringLiteral("7"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("7"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("25"));
            d->btnCancel->click();
        }));
    }

    // OK hands back the fields, the filter and the box; the command resizes.
    // The next opening starts at "None" and an unticked box again.
    void okWritesTheAnswer()
    {
        winImageViewer* w = windowOfSize(640, 480);
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // Typed key by key; in the opening proportion the height is 1024 * 480 / 640 = 768.
            typeOver(d->txtImageWidth, QStringLiteral("1024"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("768"));
            QTest::mouseClick(d->ragFilter->button(2), Qt::LeftButton);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ImageHeight, 768);
        QCOMPARE(w->ImageWidth, 1024);
        QCOMPARE(w->ImageResizeFilter, 2);
        // Carries the tick of "Don't Maintain The Aspect Ratio", so false means that the
        // proportion was kept and true that the sides were set apart.
        QCOMPARE(w->AspectRatio, false);
        QCOMPARE(w->ModalResult, 1);
        // The command has already run when openAs() returns, so the picture can be checked
        // straight away.
        QCOMPARE(w->mypict.size(), QSize(1024, 768));

        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            QTest::mouseClick(d->ragFilter->button(5), Qt::LeftButton);
            // Ticked before typing. Otherwise the height of 100 would pull the width down to 100 *
            // 1024 / 768 = 133.
            QTest::mouseClick(d->ckbAspectRatio, Qt::LeftButton);
            typeOver(d->txtImageHeight, QStringLiteral("100"));
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("1024"));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ImageResizeFilter, 5);
        QCOMPARE(w->AspectRatio, true);
        QCOMPARE(w->mypict.size(), QSize(1024, 100));

        // The third round presses OK on an untouched form. The size comes from the last result,
        // 1024 x 100, but the filter and the box do not.
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            QCOMPARE(d->ragFilter->checkedId(), 0);
            QVERIFY(!d->ckbAspectRatio->isChecked());
            QCOMPARE(d->txtImageWidth->text(), QStringLiteral("1024"));
            QCOMPARE(d->txtImageHeight->text(), QStringLiteral("100"));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // OK writes the filter and the box even when they were not touched, so the 5 and the true
        // from the second round are replaced.
        QCOMPARE(w->ImageResizeFilter, 0);
        QCOMPARE(w->AspectRatio, false);
        QCOMPARE(w->ModalResult, 1);
    }

    void hostileSize_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("40 digits") << "1234567890123456789012345678901234567890";
        QTest::newRow("zero") << "0";
        // The largest side allowed is 32767, as the message checked below says.
        QTest::newRow("one past the side limit") << "32768";
    }

    // What the command cannot use it refuses with its own message, and the
    // picture and its recorded size stay.
    void hostileSize()
    {
        QFETCH(QString, pasted);
        const QImage picture = TestSupport::filled(64, 48);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // The box is not ticked, so the height follows: a width of 0 also gives a height of 0.
            pasteOver(d->txtImageWidth, pasted);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // The dialog itself accepts the numbers and answers 1; the refusal comes afterwards, from
        // the command.
        QCOMPARE(w->ModalResult, 1);
        // Comparing the whole list also asks for exactly one message.
        QCOMPARE(TestSupport::ui().messages,
                 QStringList{QStringLiteral("The new width and height must be from 1 to 32767 pixels.")});
        // The same cache key means the picture was neither replaced nor written to.
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        // The recorded size must still be that of the picture and not the refused numbers, since
        // the next opening shows it and takes its proportion from it.
        QCOMPARE(w->ImageWidth, 64);
        QCOMPARE(w->ImageHeight, 48);
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        // "Escape in a field" is separate from "Escape" because the key then has to get through
        // the field's key filter before the dialog can act on it.
        for (const char* way : {"Cancel", "Escape", "Escape in a field", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // After an earlier OK left 1: Return in a size field presses nothing, and
    // every way out but OK answers 0 and writes nothing.
    void waysOut()
    {
        QFETCH(QString, way);
        winImageViewer* w = windowOfSize(640, 480);
        // OK on the untouched size sets ModalResult to 1, so that a 0 later on must come from the
        // second opening.
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); }));
        QCOMPARE(w->ModalResult, 1);
        const QImage picture = w->mypict;
        // Set after the first OK, which wrote 0 and false. 4 and true match neither the form's
        // start state nor the choices made below, so any write by the dialog would be noticed.
        w->ImageResizeFilter = 4;
        w->AspectRatio = true;
        bool stayedOnReturn = false;
        QVERIFY(openAs<winResize>(w, kItem, [&](winResize* d) {
            // Leaves a changed size and filter in the form, so that a way out has something it
            // could wrongly write back.
            typeOver(d->txtImageWidth, QStringLiteral("320"));
            QTest::mouseClick(d->ragFilter->button(1), Qt::LeftButton);
            // The key filter lets both Return and the keypad's Enter through, so it is the dialog
            // that must not turn them into a press of OK.
            QTest::keyClick(d->txtImageWidth, Qt::Key_Return);
            QTest::keyClick(d->txtImageHeight, Qt::Key_Enter, Qt::KeypadModifier);
            // Noted before the way out is taken and checked outside the lambda, where a failure
            // ends the test function itself.
            stayedOnReturn = d->isVisible();
            if (way == "Cancel")
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            else if (way == "Escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else if (way == "Escape in a field")
                QTest::keyClick(d->txtImageHeight, Qt::Key_Escape);
            else
                d->close();
        }));
        QVERIFY(stayedOnReturn);
        QCOMPARE(w->ModalResult, 0);
        // The recorded 640 and not the 320 typed into the form.
        QCOMPARE(w->ImageWidth, 640);
        QCOMPARE(w->ImageHeight, 480);
        QCOMPARE(w->ImageResizeFilter, 4);
        QCOMPARE(w->AspectRatio, true);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        // The resize command had nothing to refuse, as no size was handed to it.
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }
};

// The .moc include that follows is needed because ResizeTest is a Q_OBJECT class defined in this
// source file.
ZELVIN_TEST_MAIN(ResizeTest)
#include "tst_resize.moc"
