#pragma once
#include <QColor>
#include <QString>
#include <optional>

// The small rules of the OCR result window, kept apart from its widgets.
namespace OcrResultLogic {

// The outline colour of a word recognised with confidence c (0 to 100): red
// (100 - c) x 2.55 and green c x 2.55, each truncated toward zero, blue 0.
// 100 gives (0, 254, 0), 0 gives (254, 0, 0), 50 gives (127, 127, 0).
QColor confidenceColor(double confidence);

// The font size typed into the size field: a whole number from 1 to 400;
// nothing for any other text.
std::optional<int> fontSize(const QString& text);

inline constexpr int kMinFontSize = 1;
inline constexpr int kMaxFontSize = 400;

// Every line ending (CR LF, CR or LF) made the platform's own.
QString nativeLineEndings(const QString& text);

} // namespace OcrResultLogic
