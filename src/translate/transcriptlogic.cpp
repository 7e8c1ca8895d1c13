/*
 * Pure functions, without state or widgets, that cut a message into plain and code runs, choose
 * the line ends after it, turn document separators into line feeds and convert a font size from
 * and to text.
 */
#include "translate/transcriptlogic.h"

#include "platform/cnumber.h"

#include <cmath>

namespace TranscriptLogic {

namespace {
const QString kMarker = QStringLiteral("```");

void append(QList<Run>& runs, const QString& text, bool code)
{
    if (!text.isEmpty())
        runs.append({text, code});
}
} // namespace

QList<Run> fenceRuns(const QString& content)
{
    QList<Run> runs;
    qsizetype start = 0;
    qsizetype open = content.indexOf(kMarker, start);
    while (open >= 0) {
        append(runs, content.mid(start, open - start), false);
        // The search resumes past the opening marker's three characters, so its own graves cannot
        // close it: four graves in a row hold one unmatched marker.
        const qsizetype close = content.indexOf(kMarker, open + 3);
        if (close < 0) {
            append(runs, content.mid(open), false);
            return runs;
        }
        append(runs, content.mid(open + 3, close - open - 3), true);
        start = close + 3;
        open = content.indexOf(kMarker, start);
    }
    append(runs, content.mid(start), false);
    return runs;
}

QString lineEndsAfter(const QString& role)
{
    const QString twoEnds = QStringLiteral("\n\n");
    if (role.compare(QLatin1String("assistant"), Qt::CaseInsensitive) == 0)
        return twoEnds + QLatin1Char('\n');
    return twoEnds;
}

QString plainText(const QString& rawDocumentText)
{
    QString text = rawDocumentText;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

std::optional<double> fontSize(const QString& text)
{
    bool ok = false;
    const double size = cnum::toDouble(text, &ok);
    // NaN passes both range comparisons, so isfinite has to catch it.
    if (!ok || !std::isfinite(size) || size < kMinFontSize || size > kMaxFontSize)
        return std::nullopt;
    return size;
}

QString fontSizeText(double size)
{
    // llround has no defined result for NaN or infinity; 12.5 gives 13.
    if (!std::isfinite(size))
        return QString();
    return cnum::text(static_cast<qint64>(std::llround(size)));
}

} // namespace TranscriptLogic
