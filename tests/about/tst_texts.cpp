// The About and licence texts, composed without a window.
#include "about/abouttexts.h"
#include "about/buildsettings.h"

#include <QUrl>
#include <QtTest>

namespace {

// Lines 1 to 22 of the agreement, the text split at "\n".
QStringList linesOf(const QString& text)
{
    // Empty parts are kept, so entry i is line i + 1 and blank lines count too. A text with 21
    // breaks gives 22 entries.
    return text.split(u'\n');
}

} // namespace

class AboutTextsTest : public QObject {
    Q_OBJECT
private slots:
    void programName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("no extension stays whole") << QStringLiteral("ZelvinOCR") << QStringLiteral("ZelvinOCR");
        QTest::newRow("extension dropped") << QStringLiteral("ZelvinOCR.exe") << QStringLiteral("ZelvinOCR");
        // Only the part from the last dot on goes: "Zelvin.OCR.bin" loses ".bin" and keeps its
        // first dot.
        QTest::newRow("only the last extension") << QStringLiteral("Zelvin.OCR.bin") << QStringLiteral("Zelvin.OCR");
        // The file name has 8 characters but 9 bytes in UTF-8, as the first letter takes two. A
        // cut counted in bytes would end at the wrong place.
        QTest::newRow("characters, not bytes") << QStringLiteral("\u00DCber.exe") << QStringLiteral("\u00DCber");
        QTest::newRow("short name") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("empty") << QString() << QString();
        // The folder "zel.vin" has a dot of its own. The folders must be dropped before the
        // extension is looked for, or the name would be cut inside the path.
        QTest::newRow("folders are not the name") << QStringLiteral("/opt/zel.vin/ZelvinOCR") << QStringLiteral("ZelvinOCR");
        QTest::newRow("markup stays characters") << QStringLiteral("/tmp/<b>x") << QStringLiteral("<b>x");
    }
    void programName()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(AboutTexts::programName(file), name);
    }

    void versionText_data()
    {
        // QFETCH insists on the exact column type, so each number in the rows is wrapped in
        // qint64; a bare int literal would not match the column.
        QTest::addColumn<qint64>("major");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<qint64>("bug");
        QTest::addColumn<QString>("text");
        QTest::newRow("start-up version") << qint64(3) << qint64(5) << qint64(0) << QStringLiteral("3.5.0");
        // 1234 must appear without a thousands separator, which rules out formatting the parts by
        // a locale that groups digits.
        QTest::newRow("several digits, no grouping") << qint64(10) << qint64(12) << qint64(1234) << QStringLiteral("10.12.1234");
        QTest::newRow("zeros") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("0.0.0");
    }
    void versionText()
    {
        QFETCH(qint64, major);
        QFETCH(qint64, minor);
        QFETCH(qint64, bug);
        QFETCH(QString, text);
        QCOMPARE(AboutTexts::versionText(major, minor, bug), text);
    }

    void authorshipHasThreeLines()
    {
        const QString text = AboutTexts::authorshipText();
        // Two breaks separate three lines, so there is none after the last; a trailing break would
        // also give the split below a fourth, empty entry.
        QCOMPARE(text.count(u'\n'), 2);
        QCOMPARE(text.split(u'\n'),
                 QStringList({BuildSettings::AuthorCreditText, BuildSettings::CopyrightDateText,
                              BuildSettings::CopyrightNoticeText}));
        QVERIFY(!text.contains(u'\r'));
    }

    void makerAddressIsSchemeAndHost()
    {
        const QUrl url(BuildSettings::MakerWebPageURL);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QVERIFY(url.path().isEmpty());
        QCOMPARE(AboutTexts::linkText(BuildSettings::MakerWebPageURL),
                 BuildSettings::MakerWebPageURL.mid(QStringLiteral("https://").size()));
        QVERIFY(QUrl(BuildSettings::DonationPageURL).isValid());
    }

    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        // B is replaced by the characters "{{A}}", and these stay as they are, although the A at
        // the front of the same text became 1.
        QTest::newRow("each name") << QStringLiteral("{{A}} and {{B}}.") << QStringLiteral("1 and {{A}}.");
        // A name without a value keeps its braces, and the search goes on behind it: {{C}} stays
        // while the {{A}} right after it is filled.
        QTest::newRow("unknown name kept") << QStringLiteral("{{C}}{{A}}") << QStringLiteral("{{C}}1");
        QTest::newRow("unclosed kept") << QStringLiteral("x {{A") << QStringLiteral("x {{A");
        // With three braces on each side, the inner two pairs belong to the placeholder and the
        // outermost brace on either side is plain text, hence "{1}".
        QTest::newRow("braces around a name") << QStringLiteral("{{{A}}}") << QStringLiteral("{1}");
        QTest::newRow("nothing to fill") << QStringLiteral("plain") << QStringLiteral("plain");
        QTest::newRow("empty") << QString() << QString();
    }
    void fillPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        // B's value names A: one pass leaves it as it is.
        const QHash<QString, QString> values{{QStringLiteral("A"), QStringLiteral("1")},
                                             {QStringLiteral("B"), QStringLiteral("{{A}}")}};
        QCOMPARE(AboutTexts::fillPlaceholders(text, values), filled);
    }

    void agreementLines()
    {
        const QString title = QStringLiteral("ZelvinOCR");
        const QString text = AboutTexts::licenseAgreement(title);
        const QStringList lines = linesOf(text);

        // 21 breaks and 22 lines together show that the text does not end in a break; the last
        // line is the one with the mail address.
        QCOMPARE(text.count(u'\n'), 21);
        QCOMPARE(lines.size(), 22);
        QVERIFY(!text.contains(u'\r'));
        // This symbol lies beyond U+FFFF and takes two QChars, so the first QChar would be only
        // half of it. toUcs4 joins the pair into one code point.
        QCOMPARE(text.toUcs4().first(), 0x1F4C4u);
        QVERIFY(text.endsWith(BuildSettings::SupportEmailAddress));

        QCOMPARE(lines[2], QStringLiteral("Software Title: ") + title);
        QCOMPARE(lines[3], QStringLiteral("Author: ") + BuildSettings::AuthorName);
        QCOMPARE(lines[7], QStringLiteral("\U0001F4A1 If you find this software useful, please consider supporting "
                                          "its development through a voluntary donation."));
        QCOMPARE(lines[9], QStringLiteral("\u2696\uFE0F Terms of Use"));
        QCOMPARE(lines[15], QStringLiteral("\u26A0\uFE0F Disclaimer"));
        QCOMPARE(lines[18], QStringLiteral("\U0001F4AC Contact"));
        QCOMPARE(lines[19], QStringLiteral("For donations, commercial licensing, or inquiries, please visit:"));
        QCOMPARE(lines[20], QStringLiteral("\U0001F310 ") + BuildSettings::MakerWebPageURL);
        QCOMPARE(lines[21], QStringLiteral("\u2709\uFE0F ") + BuildSettings::SupportEmailAddress);

        QList<int> empty;
        for (int i = 0; i < lines.size(); ++i) {
            // The list index starts at 0 and the expected numbers at 1, so lines[1], the blank
            // under the heading, is recorded as 2.
            if (lines[i].isEmpty())
                empty << i + 1;
        }
        QCOMPARE(empty, QList<int>({2, 5, 7, 9, 15, 18}));

        for (int line = 11; line <= 14; ++line)
            QVERIFY2(lines[line - 1].startsWith(QStringLiteral(" - ")), qPrintable(lines[line - 1]));
        QVERIFY(lines[16].contains(QStringLiteral("\"as-is\"")));
        for (const QString& line : lines)
            QVERIFY2(!line.endsWith(u' ') && !line.contains(u'\t'), qPrintable(line));

        // The variation selector stands only right after the symbols of lines 10, 16 and 22.
        QList<int> selectors;
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(QChar(0xFE0F));
            if (at < 0)
                continue;
            // The symbols before a selector (U+2696, U+26A0, U+2709) take one QChar each, so the
            // selector is at index 1. After a symbol beyond U+FFFF, which takes two, it would be
            // at index 2.
            QCOMPARE(at, 1);
            QCOMPARE(lines[i].count(QChar(0xFE0F)), 1);
            selectors << i + 1;
        }
        QCOMPARE(selectors, QList<int>({10, 16, 22}));
    }

    void agreementTitleGoesInAsItIs_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << QString();
        QTest::newRow("markup") << QStringLiteral("<b>x");
        // This title looks like one of the template's own fields. If the text were filled a second
        // time after the title went in, the third line would show something else than the title
        // given.
        QTest::newRow("a placeholder") << QStringLiteral("{{EMAIL}}");
        QTest::newRow("beyond ASCII") << QStringLiteral("\u00DCber");
    }
    void agreementTitleGoesInAsItIs()
    {
        QFETCH(QString, title);
        const QStringList lines = linesOf(AboutTexts::licenseAgreement(title));
        // Whatever the title is, even empty, the agreement keeps its 22 lines, so the last line
        // can still be found at index 21.
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines[2], QStringLiteral("Software Title: ") + title);
        QCOMPARE(lines[21], QStringLiteral("\u2709\uFE0F ") + BuildSettings::SupportEmailAddress);
    }
};

// The texts are plain string work, so the tests run without an application object and need no
// platform plugin.
QTEST_APPLESS_MAIN(AboutTextsTest)
#include "tst_texts.moc"
