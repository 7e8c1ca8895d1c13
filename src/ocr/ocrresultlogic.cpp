/*
 * Stateless rules for the result window, callable in any order; input out of range is clamped or
 * refused without raising an error.
 */
#include "ocr/ocrresultlogic.h"

#include <algorithm>
#include <cmath>

namespace OcrResultLogic {

// NaN is caught before the clamp, which would let it through to an int conversion with undefined
// behaviour.
QColor confidenceColor(double confidence)
{
    // The engine promises 0 to 100; anything else is held to that range.
    const double c = std::isnan(confidence) ? 0.0 : std::clamp(confidence, 0.0, 100.0);
    const int red = static_cast<int>((100.0 - c) * 2.55);
    const int green = static_cast<int>(c * 2.55);
    return QColor(red, green, 0);
}

std::optional<int> fontSize(const QString& text)
{
    const QString digits = text.trimmed();
    // So "000012" passes as 12, but "0000012" is refused.
    if (digits.isEmpty() || digits.size() > 6) // leading zeros allowed; no overflow
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int size = digits.toInt();
    if (size < kMinFontSize || size > kMaxFontSize)
        return std::nullopt;
    return size;
}

QString nativeLineEndings(const QString& text)
{
    QString out = text;
    // CR LF pairs go first; otherwise the next step would turn each into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
#ifdef Q_OS_WIN
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    return out;
}

} // namespace OcrResultLogic
