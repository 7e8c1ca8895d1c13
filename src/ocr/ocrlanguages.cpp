/*
 * Keeps the table of OCR languages and the text rules around their codes: splitting a list,
 * checking a code, and deriving the Debian data and package names. Apart from the constant table,
 * the functions depend on their arguments alone.
 */
#include "ocr/ocrlanguages.h"

namespace OcrLanguages {

const QList<Language>& table()
{
    static const QList<Language> rows = {
#define OCR_LANG(item, displayName, code) {#item, displayName, code, false},
#define OCR_LANG_AT(item, displayName, code) {#item, displayName, code, true},
#include "ocr/ocrlanguages.inc"
    };
    return rows;
}

// Matches the item name exactly, case included. The pointer stays valid because the table is never
// changed after it is built.
const Language* find(const QString& item)
{
    for (const Language& row : table()) {
        if (item == QLatin1String(row.item))
            return &row;
    }
    return nullptr;
}

// Newer names pass through unchanged, so applying this twice is harmless and debianPackage accepts
// either form.
QString debianCode(const QString& code)
{
    if (code == QLatin1String("kur"))
        return QStringLiteral("kmr");
    if (code == QLatin1String("tgl"))
        return QStringLiteral("fil");
    return code;
}

QString debianPackage(const QString& code)
{
    QString name = debianCode(code);
    // Only the package name takes hyphens: "chi_sim" gives tesseract-ocr-chi-sim, while its data
    // file keeps the underscore.
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("tesseract-ocr-") + name;
}

bool isPlainCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    // Letters, digits and '_' only: never a path, never a second file name.
    for (const QChar c : code) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}

QStringList splitCodes(const QString& codes)
{
    // Empty pieces vanish: "eng++deu+" gives eng and deu, and "" gives an empty list.
    return codes.split(QLatin1Char('+'), Qt::SkipEmptyParts);
}

} // namespace OcrLanguages
