#pragma once
#include <QList>
#include <QString>

class QTextDocument;

// The fixed page of the barcode help window: what the program reads and what
// it writes, two bold underlined headings over their lists. A line end is
// "\n": 2089 characters, the second heading at 223.
namespace HelpPage {

struct Run {
    int start;
    int length;
};

// The page text, composed from its literal lines.
QString text();
// The two headings' character runs (bold and underlined), in page order.
QList<Run> headingRuns();

// Replaces the document's content with the page, composed through a
// QTextCursor: plain text, only the two heading runs bold and underlined.
void compose(QTextDocument& document);

} // namespace HelpPage
