#pragma once
#include <QList>
#include <QString>
#include <optional>

// The rules of the translation window's transcript and font size, kept apart
// from its widgets.
namespace TranscriptLogic {

// One run of a message as shown: code is the text between two fence
// markers (three grave accents), drawn bold and blue.
struct Run {
    QString text;
    bool code = false;
    bool operator==(const Run& other) const { return text == other.text && code == other.code; }
};

// A message split at its fence markers, counted in pairs from its start.
// Markers are dropped, except an unmatched last one, which stays with the
// text after it in a plain run. Empty runs are left out.
// "A```B```C" gives A, B (code), C; "A```B" gives A, "```B".
QList<Run> fenceRuns(const QString& content);

// The line ends after a message: three after a reply ("assistant", any
// letter case), two after any other message.
QString lineEndsAfter(const QString& role);

// The transcript's characters as a file keeps them: Qt's paragraph and line
// separators become "\n", and everything else, U+00A0 included, stays.
QString plainText(const QString& rawDocumentText);

// A typed font size applies only from 1 to 400 points, fractions kept; any
// other text ("abc", "0", "-3", "1e9", "") gives nothing. C locale.
std::optional<double> fontSize(const QString& text);
inline constexpr double kMinFontSize = 1;
inline constexpr double kMaxFontSize = 400;

// A size as the font dialog shows it: whole points, rounded ("###").
QString fontSizeText(double size);

} // namespace TranscriptLogic
