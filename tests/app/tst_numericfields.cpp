/*
 * Checks how decimal and integer input is cleaned, first in the plain NumericFilter functions and
 * then in the line edits num_only and int_only. The functions take the edited text and caret and
 * return the kept text with a new caret; the widget tests show that typing, insertion and setText
 * lead to the same rules. Carets are the delicate part: the functions count characters, while
 * QLineEdit counts UTF-16 units, so a field has to convert between them.
 */
#include "testsupport.h"

#include "app/numericfields.h"

namespace {
// A character outside the Basic Multilingual Plane: two UTF-16 units.
const QString kEmoji = QString::fromUtf8("\U0001F600");
} // namespace

class NumericFieldsTest : public QObject {
    Q_OBJECT
private slots:
    // Only ASCII digits and one point are kept, and a comma counts as a point. The caret keeps its
    // character index even when a character before it is dropped, and is then limited to the
    // length of the kept text: in "1e5" caret 2 stays 2, in "-3" it becomes 1. A zero put before a
    // leading point moves it on by one.
    void decimalField_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("lone point") << "." << 1 << "0." << 2;
        QTest::newRow("lone comma") << "," << 1 << "0." << 2;
        QTest::newRow("point before 5") << ".5" << 1 << "0.5" << 2;
        QTest::newRow("trailing point") << "5." << 2 << "5." << 2;
        QTest::newRow("comma") << "1,5" << 2 << "1.5" << 2;
        // A second point ends the number, and it and all that follows go. This is also why
        // "1,234.56" becomes "1.234": the grouping comma is already the first point.
        QTest::newRow("second point") << "1.2.3" << 4 << "1.2" << 3;
        QTest::newRow("point before fraction") << ".1.5" << 1 << "0.1" << 2;
        // Two points side by side count as one, so the digits after them survive. Carets 2 and 3
        // both end at 3.
        QTest::newRow("doubled after") << "1..5" << 3 << "1.5" << 3;
        QTest::newRow("doubled before") << "1..5" << 2 << "1.5" << 3;
        // Only one pair merges. A third point is still a second one for the rule above and cuts
        // off the 5.
        QTest::newRow("tripled") << "1...5" << 5 << "1." << 2;
        QTest::newRow("two leading points") << "..5" << 3 << "0.5" << 3;
        // The zero is added only when the edited text itself starts with a point. Here the letter
        // comes first, so ".5" stays without one.
        QTest::newRow("letter as integer part") << "x.5" << 3 << ".5" << 2;
        QTest::newRow("no sign") << "-3" << 2 << "3" << 1;
        QTest::newRow("letter inside") << "1e5" << 2 << "15" << 2;
        QTest::newRow("zeros stay") << "007.50" << 6 << "007.50" << 6;
        QTest::newRow("grouped") << "1,234.56" << 8 << "1.234" << 5;
        QTest::newRow("not ascii") << QString::fromUtf8("4\u00bd2") << 3 << "42" << 2;
        // Carets count characters: the emoji is one.
        QTest::newRow("emoji inside") << "1" + kEmoji + "2345" << 2 << "12345" << 2;
        QTest::newRow("emoji in the fraction") << "12.3" + kEmoji + "4" << 5 << "12.34" << 5;
        QTest::newRow("emoji after doubled point") << "12.." + kEmoji + "5" << 1 << "12.5" << 3;
    }

    void decimalField()
    {
        QFETCH(QString, edited);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, caretAfter);
        const NumericFilter::Result r = NumericFilter::cleanDecimal(edited, caret);
        QCOMPARE(r.text, kept);
        QCOMPARE(r.caret, caretAfter);
    }

    // A minus is kept only as the very first character of the edited text, before anything is
    // dropped: "a-5" and " -5" both lose it. Points and commas are removed without ending the
    // number, so "1.5" becomes 15, unlike in the decimal field.
    void integerField_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("lone minus") << "-" << 1 << "-" << 1;
        QTest::newRow("minus before -5") << "--5" << 1 << "-5" << 1;
        QTest::newRow("trailing minus") << "5-" << 2 << "5" << 1;
        QTest::newRow("minus inside") << "1-2" << 2 << "12" << 2;
        QTest::newRow("pasted minuses") << "1-2-3" << 5 << "123" << 3;
        QTest::newRow("letter first") << "a-5" << 3 << "5" << 1;
        QTest::newRow("blank first") << " -5" << 3 << "5" << 1;
        QTest::newRow("zeros") << "007" << 3 << "007" << 3;
        QTest::newRow("point") << "1.5" << 3 << "15" << 2;
        QTest::newRow("comma") << "1,5" << 3 << "15" << 2;
        QTest::newRow("emoji inside") << "-1" + kEmoji + "23" << 3 << "-123" << 3;
        QTest::newRow("emoji first") << kEmoji + "-12" << 1 << "12" << 1;
    }

    void integerField()
    {
        QFETCH(QString, edited);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, caretAfter);
        const NumericFilter::Result r = NumericFilter::cleanInteger(edited, caret);
        QCOMPARE(r.text, kept);
        QCOMPARE(r.caret, caretAfter);
    }

    void typingIntoTheDecimalField()
    {
        num_only field;
        field.show();
        QTest::keyClick(&field, Qt::Key_Period);
        QCOMPARE(field.text(), QStringLiteral("0."));
        QCOMPARE(field.cursorPosition(), 2);
        // Each key is cleaned on its own: the 5 gives "0.5", the x is dropped, the comma is a
        // second point and goes, and the 7 lands at the end.
        QTest::keyClicks(&field, QStringLiteral("5x,7"));
        QCOMPARE(field.text(), QStringLiteral("0.57"));
        // A point typed before the fraction drops the old one.
        field.setCursorPosition(0);
        // The raw text is ".0.57". The old point is now the second and cuts the rest, leaving
        // ".0", and the added zero makes it "0.0" with the caret moved from 1 to 2.
        QTest::keyClick(&field, Qt::Key_Period);
        QCOMPARE(field.text(), QStringLiteral("0.0"));
        QCOMPARE(field.cursorPosition(), 2);
    }

    void typingIntoTheIntegerField()
    {
        int_only field;
        field.show();
        QTest::keyClicks(&field, QStringLiteral("-1a2-"));
        QCOMPARE(field.text(), QStringLiteral("-12"));
        QCOMPARE(field.cursorPosition(), 3);
        field.setCursorPosition(1);
        // The raw text is "--12" with the caret at 2. One minus goes, yet the caret keeps its
        // index, so it ends behind the 1.
        QTest::keyClick(&field, Qt::Key_Minus);
        QCOMPARE(field.text(), QStringLiteral("-12"));
        QCOMPARE(field.cursorPosition(), 2);
    }

    void pastingIntoTheField_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caretAfter");
        // After the insertion the field's caret is at unit 3, which is character 2 because the
        // emoji takes two units. Without the conversion the caret would end at 3.
        QTest::newRow("decimal, emoji") << true << "12345" << 1 << kEmoji << "12345" << 2;
        QTest::newRow("decimal, emoji and a digit") << true << "12345" << 1 << kEmoji + "7" << "172345" << 3;
        QTest::newRow("decimal, emoji and a point") << true << "345" << 0 << kEmoji + "." << ".345" << 2;
        QTest::newRow("integer, emoji") << false << "-1234" << 2 << kEmoji << "-1234" << 3;
        // The emoji pushes the minus off the first place, so the sign is lost along with it.
        QTest::newRow("integer, emoji before the sign") << false << "-12" << 0 << kEmoji << "12" << 1;
    }

    // The field's own caret counts UTF-16 units; the cleaning counts characters.
    void pastingIntoTheField()
    {
        QFETCH(bool, decimal);
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(int, caretAfter);
        // Both fields are QLineEdits, so one body serves either kind.
        std::unique_ptr<QLineEdit> field;
        if (decimal)
            field = std::make_unique<num_only>();
        else
            field = std::make_unique<int_only>();
        field->show();
        field->setText(before);
        field->setCursorPosition(at);
        field->insert(pasted); // what a paste does
        QCOMPARE(field->text(), kept);
        QCOMPARE(field->cursorPosition(), caretAfter);
    }

    void textSetByCodeIsCleanedToo()
    {
        int_only cell;
        cell.setText(QStringLiteral("1.5"));
        QCOMPARE(cell.text(), QStringLiteral("15"));
        num_only scale;
        scale.setText(QStringLiteral("2,5"));
        QCOMPARE(scale.text(), QStringLiteral("2.5"));
    }
};

ZELVIN_TEST_MAIN(NumericFieldsTest)
#include "tst_numericfields.moc"
