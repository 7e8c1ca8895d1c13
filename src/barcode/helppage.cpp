/*
 * Composes the help page as one string and marks its headings afterwards. text() joins each
 * heading to the block of its list, headingRuns() computes where the headings lie in that string
 * from the lengths of the same parts, and compose() inserts the text and formats those runs.
 * text() and headingRuns() must therefore change together: a character put before the second
 * heading in one but not the other would shift the bold underline off its words. Names can be
 * added to the lists freely, as the second run follows the size of the first block.
 */
#include "barcode/helppage.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace HelpPage {

namespace {

const char* const kReadableHeading = "Readable Barcode Symbologies";
const char* const kWritableHeading = "Writable Barcode Symbologies";

// The page's own spellings stay as they are ("Codebar", "Deutshe").
const char* const kReadable[] = {
    "Aztec",    "CODE 39",           "CODE 93",   "CODE 128",           "Codebar",  "Data Matrix",
    "DATABAR",  "DATABAR EXPANDED",  "EAN 13",    "EAN 8",              "Interleave 2 of 5",
    "Maxicode", "Micro QR Code",     "PDF 417",   "QR Code",            "UPC A",    "UPC E",
};

// Shown in this order, as nothing sorts them. Names stay ASCII: QLatin1String makes one character
// of each byte, so a UTF-8 letter would come out as two or more wrong ones.
const char* const kWritable[] = {
    "Australia Post Redirection",
    "Australia Post Reply Paid",
    "Australia Post Routing",
    "Australia Post Standard Customer",
    "Aztec Code",
    "Aztec Runes",
    "Channel Code",
    "Codabar",
    "Code 11",
    "Code 128 (automatic subset switching)",
    "Code 128 (Subset B)",
    "Code 16K",
    "Code 2 of 5 Data Logic",
    "Code 2 of 5 IATA",
    "Code 2 of 5 Industrial",
    "Code 3 of 9 (Code 39)",
    "Code 32",
    "Code 49",
    "Code 93",
    "Code One",
    "Composite Symbol with EAN linear component",
    "Composite Symbol with GS1 DataBar Expanded Stacked component",
    "Composite Symbol with GS1 DataBar Extended component",
    "Composite Symbol with GS1 DataBar Limited component",
    "Composite Symbol with GS1 DataBar-14 linear component",
    "Composite Symbol with GS1 DataBar-14 Stacked component",
    "Composite Symbol with GS1 DataBar-14 Stacked Omnidirectional component",
    "Composite Symbol with GS1-128 linear component",
    "Composite Symbol with UPC A linear component",
    "Composite Symbol with UPC E linear component",
    "DAFT Code",
    "Data Matrix",
    "Deutshe Post Identcode",
    "Deutshe Post Leitcode",
    "Dutch Post KIX Code",
    "EAN",
    "EAN-14",
    "Extended Code 3 of 9 (Code 39+)",
    "FIM",
    "Flattermarken",
    "Grid Matrix",
    "GS1 DataBar Expanded Stacked",
    "GS1 DataBar Extended",
    "GS1 DataBar Limited",
    "GS1 DataBar-14",
    "GS1 DataBar-14 Stacked",
    "GS1 DataBar-14 Stacked Omnidirectional",
    "GS1-128 (UCC.EAN-128)",
    "HIBC Aztec Code",
    "HIBC Code 128",
    "HIBC Code 39",
    "HIBC Data Matrix",
    "HIBC MicroPDF417",
    "HIBC PDF417",
    "HIBC QR Code",
    "Interleaved 2 of 5",
    "ISBN (EAN-13 with verification stage)",
    "ITF-14",
    "Japanese Postal Code",
    "Korea Post",
    "LOGMARS",
    "Maxicode",
    "Micro QR Code",
    "MicroPDF417",
    "MSI Plessey",
    "NVE-18",
    "PDF417",
    "PDF417 Truncated",
    "Pharmacode One-Track",
    "Pharmacode Two-Track",
    "PLANET",
    "Plessey Code",
    "PostNet",
    "PZN",
    "QR Code",
    "Royal Mail 4 State (RM4SCC)",
    "Standard Code 2 of 5",
    "Telepen Alpha",
    "Telepen Numeric",
    "UPC A",
    "UPC E",
    "USPS OneCode",
};

// Inserted into a document, it starts a new paragraph but still takes one position, so offsets in
// the string serve as cursor positions.
const QLatin1Char kLineEnd('\n');

// Two line ends, one "· name" line each, one more line end.
template <size_t N>
QString block(const char* const (&names)[N])
{
    // The first ends the heading's own line, the second leaves an empty line under it.
    QString text(2, kLineEnd);
    for (const char* name : names)
        text += QChar(0x00B7) + QLatin1Char(' ') + QLatin1String(name) + kLineEnd;
    text += kLineEnd;
    return text;
}

} // namespace

QString text()
{
    return QLatin1String(kReadableHeading) + block(kReadable) + QLatin1String(kWritableHeading) + block(kWritable);
}

QList<Run> headingRuns()
{
    const int first = int(qstrlen(kReadableHeading));
    // The first heading has 28 characters and its block 195 (three line ends, then 17 names with
    // three more characters each), which puts the second run at 223.
    return {{0, first}, {first + int(block(kReadable).size()), int(qstrlen(kWritableHeading))}};
}

void compose(QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.insertText(text(), QTextCharFormat());
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontUnderline(true);
    for (const Run& run : headingRuns()) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        // Merging adds weight and underline without changing the text's length, so the next run's
        // offsets still hold.
        cursor.mergeCharFormat(heading);
    }
}

} // namespace HelpPage
