#pragma once
#include <QHash>
#include <QString>

// The texts of the About and licence windows, composed without a window.
namespace AboutTexts {

// The program's name from its executable file: the file name without its
// last extension, so "ZelvinOCR" stays "ZelvinOCR", "ZelvinOCR.exe" and
// "/opt/ZelvinOCR.exe" give "ZelvinOCR", "Zelvin.OCR.bin" gives "Zelvin.OCR";
// an empty path gives "".
QString programName(const QString& executableFile);

// "3.5.0": plain decimal digits, no grouping, no stage.
QString versionText(qint64 major, qint64 minor, qint64 bug);

// The three authorship lines joined by "\n", none after the last.
QString authorshipText();

// The host of an address ("https://zelvin.example.com" gives "zelvin.example.com").
QString linkText(const QString& address);

// Replaces every "{{NAME}}" of text whose NAME is a key of values, in one
// pass: a value that itself holds "{{NAME}}" is left as it is. An unknown
// name stays in the text unchanged.
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

// The licence-agreement template compiled into the program, UTF-8 with
// "{{TITLE}}", "{{AUTHOR}}", "{{WEB}}" and "{{EMAIL}}"; throws when it cannot be read.
QString licenseTemplate();

// The whole licence agreement for softwareTitle, lines ended by "\n", no
// line end after the last line.
QString licenseAgreement(const QString& softwareTitle);

} // namespace AboutTexts
