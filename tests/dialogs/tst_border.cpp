// The border dialog, driven through Image Mod Tools > Add Border: its form,
// the width fields, the colour choice through the colour picker, and its answer.
#include "modaltest.h"

#include "dialogs/colorbox.h"
#include "dialogs/winbordersettings.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DialogsTest;

namespace {

// Each test reaches the dialog through this menu item name, so the command's own handling of the
// answer runs as well as the form.
const QString kItem = QStringLiteral("ImageAddBorder");
const QString kBevelMessage = QStringLiteral("Error: The sum of the bevels can't exceed the border width.");

// Selects the field's whole text as a user does, with a double click.
void selectAll(QLineEdit* field)
{
    // The single click gives the field the focus, which the key events sent afterwards rely on. It
    // also covers the empty field, where a double click would find no word to select.
    QTest::mouseClick(field, Qt::LeftButton);
    if (!field->text().isEmpty())
        QTest::mouseDClick(field, Qt::LeftButton);
}

// The keys arrive one at a time, so the dialog sees each intermediate text. Typing "40" passes
// through "4", and a check that runs on each edit runs on that value too.
void typeOver(QLineEdit* field, const QString& keys)
{
    // The selection makes the first key replace the old text. Without it "3" typed into a field
    // showing "0" would be added to the zero instead of taking its place.
    selectAll(field);
    QTest::keyClicks(field, keys);
}

// The whole text lands in a single edit, unlike typeOver, so a sign or a 40-digit number reaches
// the field's handling complete. The clipboard keeps the text afterwards.
void pasteOver(QLineEdit* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    selectAll(field);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// The name must be the object name of a line edit in the dialog. A misspelt one gives null, which
// typeOver and pasteOver would dereference, so the names in the data tables have to match the
// form.
QLineEdit* field(winBorderSettings* d, const QString& name)
{
    return d->findChild<QLineEdit*>(name);
}

// The order is red, green, blue, and the values stay text, so a stray leading zero or blank would
// fail a comparison.
QStringList colourFields(winBorderSettings* d)
{
    return {d->TextRed->text(), d->TextGreen->text(), d->TextBlue->text()};
}

// The order is width, inner bevel, outer bevel, red, green, blue. Expected lists must follow it;
// {5, 0, 0, 0, 0, 255} is a width of 5 without bevels in pure blue.
QList<qint64> borderValues(const winImageViewer& w)
{
    return {w.BorderWidth, w.BorderInnerBevel, w.BorderOuterBevel, w.BorderRed, w.BorderGreen, w.BorderBlue};
}

// grab() renders the widget at the moment of the call, so the image shows the current state even
// if no paint event has been handled yet. The 32-bit format gives pixels with full alpha, as
// qRgb() does, so the two compare directly.
QImage boxOnScreen(winBorderSettings* d)
{
    return d->Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// QtTest then runs once for each row. QtTest also calls init() before each of those runs, so
// neither queued colours nor recorded messages carry over.
class BorderTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    // A new dialog: the title, the fixed window, the start values, a blue box
    // without an outline, and the controls where the form puts them.
    void form()
    {
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        // The lambda works on the open dialog and must end it. A failing QCOMPARE or QVERIFY in it
        // returns from the lambda only, not from the test function, so the lines after openAs may
        // still run.
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Border Settings"));
            QCOMPARE(d->size(), QSize(487, 342));
            // Equal minimum and maximum sizes are what keep the user from resizing the window.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QCOMPARE(d->txtWidth->text(), QStringLiteral("5"));
            QCOMPARE(d->txtInnerBevelWidth->text(), QStringLiteral("0"));
            QCOMPARE(d->txtOuterBevelWidth->text(), QStringLiteral("0"));
            QCOMPARE(colourFields(d), (QStringList{"0", "0", "255"}));
            QCOMPARE(d->Canvas1Color, QColor(0, 0, 255));
            const QImage box = boxOnScreen(d);
            QCOMPARE(box.size(), QSize(190, 132));
            // (95, 66) is the centre of the 190 x 132 box, clear of any outline. The corner at (0,
            // 0) is where an outline would show, so the same blue there means none is drawn.
            QCOMPARE(box.pixel(95, 66), qRgb(0, 0, 255));
            QCOMPARE(box.pixel(0, 0), qRgb(0, 0, 255));
            // Each row holds object name, caption and rectangle. The object names do not follow
            // the captions: LabelBlue reads "Green:" and LabelRed2 reads "Blue:".
            const QList<std::tuple<const char*, const char*, QRect>> labels = {
                {"lblWidth", "Enter the border width in pixels: ", {53, 20, 216, 20}},
                {"lblInnerBevelWidth", "Enter the inner bevel width in pixels: ", {53, 54, 216, 20}},
                {"lblOuterBevelWidth", "Enter the outer bevel width in pixels: ", {53, 86, 216, 20}},
                {"lblColor", "Select the color by clicking the colored box:", {20, 133, 260, 20}},
                {"LabelRed", "Red:", {53, 165, 55, 20}},
                {"LabelBlue", "Green:", {53, 200, 55, 20}},
                {"LabelRed2", "Blue:", {53, 234, 55, 20}},
            };
            for (const auto& [name, text, rect] : labels) {
                auto* label = d->findChild<QLabel*>(QString::fromLatin1(name));
                // The name is printed on failure, since the line number alone would not tell which
                // row of the table is missing its label.
                QVERIFY2(label, name);
                QCOMPARE(label->text(), QString::fromLatin1(text));
                QVERIFY(label->font().bold());
                // Its whole text shows: a right-aligned label widens leftward from the
                // field it names, the instruction may take a second line beside the box.
                const QRect placed = inWindow(label);
                // The instruction label is held by its top left corner and must stay clear of its
                // neighbours, while the other six are held by their right edge.
                if (label == d->lblColor) {
                    QCOMPARE(placed.topLeft(), rect.topLeft());
                    QVERIFY(placed.right() < inWindow(d->Canvas1).left());
                    QVERIFY(placed.bottom() < inWindow(d->TextRed).top());
                    // A wrapped label has to fit in height at its actual width; an unwrapped one
                    // has to fit in width. The size hint of a wrapped label would not answer that
                    // question.
                    if (label->wordWrap())
                        QVERIFY(label->heightForWidth(placed.width()) <= placed.height());
                    else
                        QVERIFY(label->sizeHint().width() <= placed.width());
                } else {
                    QVERIFY(label->alignment() & Qt::AlignRight);
                    // QRect::right() is x + width - 1, so the first three captions end at 53 + 216
                    // - 1 = 268 and the colour captions at 53 + 55 - 1 = 107. The left edge is
                    // free to move with the font.
                    QCOMPARE(placed.right(), rect.right());
                    QCOMPARE(placed.top(), rect.top());
                    QCOMPARE(placed.height(), rect.height());
                    QVERIFY(placed.width() >= rect.width());
                    QVERIFY(placed.width() >= label->sizeHint().width());
                }
            }
            // The box and OK share a right edge: 277 + 190 and 407 + 60 both give 467, 20 pixels
            // inside the 487 wide window. Cancel ends at 395, 12 pixels before OK.
            QCOMPARE(inWindow(d->Canvas1), QRect(277, 133, 190, 132));
            QCOMPARE(inWindow(d->btnOK), QRect(407, 291, 60, 31));
            QCOMPARE(inWindow(d->btnCancel), QRect(335, 291, 60, 31));
            // Only the colour fields are tab stops, and they take no typing.
            for (QLineEdit* f : {d->txtWidth, d->txtInnerBevelWidth, d->txtOuterBevelWidth})
                QVERIFY(!(f->focusPolicy() & Qt::TabFocus));
            for (QLineEdit* f : {d->TextRed, d->TextGreen, d->TextBlue}) {
                QVERIFY(f->focusPolicy() & Qt::TabFocus);
                QVERIFY(f->isReadOnly());
            }
            // The click puts the focus on the red field, so the Tab that follows has a known
            // starting point.
            QTest::mouseClick(d->TextRed, Qt::LeftButton);
            QTest::keyClick(d->TextRed, Qt::Key_Tab);
            QCOMPARE(d->focusWidget(), d->TextGreen);
            // The focus is already here, so these keys are refused because the field is read-only
            // and not because they went elsewhere.
            QTest::keyClicks(d->TextGreen, QStringLiteral("77"));
            QCOMPARE(d->TextGreen->text(), QStringLiteral("0"));
            QTest::keyClick(d->TextGreen, Qt::Key_Tab);
            QCOMPARE(d->focusWidget(), d->TextBlue);
            QVERIFY(TestSupport::ui().messages.isEmpty());
            d->btnCancel->click();
        }));
    }

    // OK at once hands back the start values, and the command adds a blue border of 5.
    void okAtOnce()
    {
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        QVERIFY(openAs<winBorderSettings>(w, kItem, [](winBorderSettings* d) {
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(borderValues(*w), (QList<qint64>{5, 0, 0, 0, 0, 255}));
        QCOMPARE(w->ModalResult, 1);
        // The border is added on both sides: 64 + 2 * 5 = 74 and 48 + 2 * 5 = 58.
        QCOMPARE(w->mypict.size(), QSize(74, 58));
        QCOMPARE(w->mypict.pixel(0, 0), qRgb(0, 0, 255));
        // (37, 29) is the centre of the enlarged picture, well inside the border, and still has
        // the white of the source.
        QCOMPARE(w->mypict.pixel(37, 29), qRgb(255, 255, 255));
    }

    void bevels_data()
    {
        QTest::addColumn<QStringList>("edits"); // field name, typed text, field name, ...
        QTest::addColumn<QStringList>("fields"); // width, inner, outer afterwards
        QTest::addColumn<int>("messages");
        // The limit is inclusive: 3 + 2 equals the width of 5 and passes.
        QTest::newRow("5 = 3 + 2 accepted") << QStringList{"txtInnerBevelWidth", "3", "txtOuterBevelWidth", "2"}
                                            << QStringList{"5", "3", "2"} << 0;
        // 3 + 3 = 6 exceeds 5 when the outer bevel is typed, so the outer field falls to 0 and the
        // inner keeps its 3. The next row swaps the order and the inner field is the one reset.
        QTest::newRow("outer 3 over") << QStringList{"txtInnerBevelWidth", "3", "txtOuterBevelWidth", "3"}
                                      << QStringList{"5", "3", "0"} << 1;
        QTest::newRow("inner 3 over") << QStringList{"txtOuterBevelWidth", "3", "txtInnerBevelWidth", "3"}
                                      << QStringList{"5", "0", "3"} << 1;
        // Only bevel edits are checked. Lowering the width to 4 leaves bevels with a sum of 5 in
        // place, without a message.
        QTest::newRow("lowering the width") << QStringList{"txtInnerBevelWidth", "3", "txtOuterBevelWidth", "2",
                                                           "txtWidth", "4"}
                                            << QStringList{"4", "3", "2"} << 0;
        // Width 2 under an inner bevel of 3 goes unreported until the outer bevel is edited. Then
        // 3 + 1 = 4 exceeds 2 and the outer field is reset, though the inner one alone is already
        // too wide.
        QTest::newRow("the other bevel alone over") << QStringList{"txtInnerBevelWidth", "3", "txtWidth", "2",
                                                                   "txtOuterBevelWidth", "1"}
                                                    << QStringList{"2", "3", "0"} << 1;
        // The width has to come first, because each bevel is judged against the width shown at
        // that moment. 25 + 15 = 40 then just fits.
        QTest::newRow("widened first") << QStringList{"txtWidth", "40", "txtInnerBevelWidth", "25",
                                                      "txtOuterBevelWidth", "15"}
                                       << QStringList{"40", "25", "15"} << 0;
    }

    // A bevel edit that makes the bevels wider than the border brings up the
    // message once and puts that field, and only that one, back to 0.
    void bevels()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, fields);
        QFETCH(int, messages);
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            // The list is read in pairs of name and text, so it needs an even length, and the
            // edits run in the order given because the outcome depends on it.
            for (int i = 0; i < edits.size(); i += 2)
                typeOver(field(d, edits[i]), edits[i + 1]);
            QCOMPARE((QStringList{d->txtWidth->text(), d->txtInnerBevelWidth->text(), d->txtOuterBevelWidth->text()}),
                     fields);
            d->btnCancel->click();
        }));
        // This builds a list with the message repeated as often as the row says; 0 gives an empty
        // list. One comparison thus checks both the number and the wording.
        QCOMPARE(TestSupport::ui().messages, QStringList(messages, kBevelMessage));
    }

    void normalised_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("007 typed") << "typed" << "007" << "7";
        QTest::newRow("abc typed") << "typed" << "abc" << "0";
        QTest::newRow("12 typed") << "typed" << "12" << "12";
        // A negative number stays in the field as it is. The dialog raises no message for it, and
        // the range is judged only by the command after OK.
        QTest::newRow("-5 pasted") << "pasted" << "-5" << "-5";
        // The digits at the start count and the text after them is dropped.
        QTest::newRow("12px pasted") << "pasted" << "12px" << "12";
        // A number too large for 64 bits stops at the largest signed value, and the negative one
        // in the next row at the smallest.
        QTest::newRow("40 digits pasted") << "pasted" << "1234567890123456789012345678901234567890"
                                          << "9223372036854775807";
        QTest::newRow("40 digits, negative") << "pasted" << "-1234567890123456789012345678901234567890"
                                             << "-9223372036854775808";
    }

    // Every width field holds the plain text of its integer.
    void normalised()
    {
        QFETCH(QString, how);
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            if (how == "typed")
                typeOver(d->txtWidth, entry);
            else
                pasteOver(d->txtWidth, entry);
            QCOMPARE(d->txtWidth->text(), shown);
            d->btnCancel->click();
        }));
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void refusedByTheCommand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("negative width") << "txtWidth" << "-5";
        // The field turns this into 9223372036854775807, which is far above the limit of 32767
        // named in the message.
        QTest::newRow("40-digit width") << "txtWidth" << "1234567890123456789012345678901234567890";
        // -3 + 0 is not more than the width of 5, so the dialog's own check on the bevels lets it
        // through and the refusal comes from the command.
        QTest::newRow("negative bevel") << "txtInnerBevelWidth" << "-3";
    }

    // What the command cannot use it refuses with its own message; the picture stays.
    void refusedByTheCommand()
    {
        QFETCH(QString, name);
        QFETCH(QString, pasted);
        const QImage picture = TestSupport::filled(64, 48);
        winImageViewer* w = TestSupport::windowWith(picture);
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            pasteOver(field(d, name), pasted);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        // The dialog itself ended with OK. The refusal follows in the command and does not turn
        // the answer back to 0.
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(TestSupport::ui().messages,
                 QStringList{QStringLiteral("The border width and the bevels must be from 0 to 32767 pixels.")});
        // Equal cache keys mean the window still holds the same image data, not merely a new image
        // with equal pixels.
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
    }

    // A chosen colour is in the fields at once: OK straight after the choice,
    // before any repaint, hands it back. The box repaints in it, outlined.
    void chosenColour()
    {
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        // The answers are used in order, one for each opening of the picker; std::nullopt stands
        // for a cancelled picker.
        TestSupport::ui().colorAnswers << QColor(18, 52, 86) << std::nullopt;
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            QTest::mouseClick(d->Canvas1, Qt::LeftButton, {}, QPoint(150, 20));
            QCOMPARE(TestSupport::ui().colorCalls.size(), 1);
            QCOMPARE(TestSupport::ui().colorCalls[0].initial, QColor(0, 0, 255));
            QCOMPARE(TestSupport::ui().colorCalls[0].title, QStringLiteral("Select Color"));
            // This has to come before boxOnScreen(), whose grab() would paint the box and so hide
            // fields that are filled only while painting.
            QCOMPARE(colourFields(d), (QStringList{"18", "52", "86"}));
            const QImage box = boxOnScreen(d);
            QCOMPARE(box.pixel(95, 66), qRgb(18, 52, 86));
            QCOMPARE(box.pixel(0, 0), qRgb(0, 0, 0));
            // (189, 131) is the last pixel of the 190 x 132 box. Black at both opposite corners
            // shows that the outline meets all four edges.
            QCOMPARE(box.pixel(189, 131), qRgb(0, 0, 0));
            // The next click starts the picker at the chosen colour; cancelling it keeps the colour.
            QTest::mouseClick(d->Canvas1, Qt::LeftButton);
            QCOMPARE(TestSupport::ui().colorCalls.size(), 2);
            QCOMPARE(TestSupport::ui().colorCalls[1].initial, QColor(18, 52, 86));
            QCOMPARE(colourFields(d), (QStringList{"18", "52", "86"}));
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(borderValues(*w), (QList<qint64>{5, 0, 0, 18, 52, 86}));
        QCOMPARE(w->mypict.pixel(0, 0), qRgb(18, 52, 86));
    }

    // A cancelled picker changes nothing but the outline, which appears with the click.
    void cancelledPicker()
    {
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            // No colour was queued, and the picker then answers as if cancelled.
            QTest::mouseClick(d->Canvas1, Qt::LeftButton);
            QCOMPARE(TestSupport::ui().colorCalls.size(), 1);
            QCOMPARE(d->Canvas1Color, QColor(0, 0, 255));
            QCOMPARE(colourFields(d), (QStringList{"0", "0", "255"}));
            const QImage box = boxOnScreen(d);
            QCOMPARE(box.pixel(95, 66), qRgb(0, 0, 255));
            QCOMPARE(box.pixel(0, 0), qRgb(0, 0, 0));
            // A click on another control opens nothing.
            QTest::mouseClick(d->lblColor, Qt::LeftButton);
            QCOMPARE(TestSupport::ui().colorCalls.size(), 1);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(borderValues(*w), (QList<qint64>{5, 0, 0, 0, 0, 255}));
    }

    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Cancel", "Escape", "Escape in a field", "close box"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // After an earlier OK left 1, the next opening shows the form's values
    // again; Return presses nothing, and every way out but OK answers 0 and
    // leaves the six values and the picture.
    void waysOut()
    {
        QFETCH(QString, way);
        winImageViewer* w = TestSupport::windowWith(TestSupport::filled(64, 48));
        // The first colour goes to the opening that ends with OK, the second to the one that is
        // left another way, where (1, 2, 3) must not reach the window.
        TestSupport::ui().colorAnswers << QColor(200, 10, 10) << QColor(1, 2, 3);
        QVERIFY(openAs<winBorderSettings>(w, kItem, [](winBorderSettings* d) {
            typeOver(d->txtWidth, QStringLiteral("7"));
            typeOver(d->txtInnerBevelWidth, QStringLiteral("2"));
            QTest::mouseClick(d->Canvas1, Qt::LeftButton);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }));
        QCOMPARE(w->ModalResult, 1);
        const QList<qint64> earlier{7, 2, 0, 200, 10, 10};
        QCOMPARE(borderValues(*w), earlier);
        // Taken after the first OK, so it already includes the 7 pixel border. It shares its data
        // with the window's picture, which lets the cache keys be compared at the end.
        const QImage picture = w->mypict;
        bool stayedOnReturn = false;
        QVERIFY(openAs<winBorderSettings>(w, kItem, [&](winBorderSettings* d) {
            QCOMPARE(d->txtWidth->text(), QStringLiteral("5"));
            QCOMPARE(d->txtInnerBevelWidth->text(), QStringLiteral("0"));
            QCOMPARE(colourFields(d), (QStringList{"0", "0", "255"}));
            // Width 9 and the second colour differ from both the start values and the earlier
            // answer, so a way out that wrote them back would show in the six values.
            typeOver(d->txtWidth, QStringLiteral("9"));
            QTest::mouseClick(d->Canvas1, Qt::LeftButton);
            // Return and the keypad's Enter are separate keys in Qt, and each could trigger a
            // default button, so both are sent, to two different fields.
            QTest::keyClick(d->txtWidth, Qt::Key_Return);
            QTest::keyClick(d->txtOuterBevelWidth, Qt::Key_Enter, Qt::KeypadModifier);
            // The state is only recorded here. A failing check at this point would return from the
            // lambda before the dialog is left in the way under test.
            stayedOnReturn = d->isVisible();
            if (way == "Cancel")
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            else if (way == "Escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else if (way == "Escape in a field")
                QTest::keyClick(d->txtWidth, Qt::Key_Escape);
            else
                d->close();
        }));
        QVERIFY(stayedOnReturn);
        // The first opening left 1 here, so 0 can only come from the second one.
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(borderValues(*w), earlier);
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }
};

ZELVIN_TEST_MAIN(BorderTest)
#include "tst_border.moc"
