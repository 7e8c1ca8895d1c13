#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The OCR menu's languages: which display name each language item records and
// which engine code it recognises with.
namespace OcrLanguages {

struct Language {
    const char* item;        // the menu item's name
    const char* displayName; // what LanguageChosen becomes
    const char* code;        // traineddata code handed to the engine
    bool indexed;            // the handler receives its item's index
};

// Every single-language row, in item order.
const QList<Language>& table();
// The row of that item name, or nullptr.
const Language* find(const QString& item);

// What the hidden "All" item recognises with; it leaves LanguageChosen alone.
inline const QString kAllCodes = QStringLiteral("eng+deu+spa+fra+ita+grc+rus+ukr+enm+heb+isl+kor+chi_sim+ell+dan");

// The name under which Debian ships a code's data today ("kur" -> "kmr",
// "tgl" -> "fil"); any other code unchanged.
QString debianCode(const QString& code);

// The Debian package that provides a code's data: "chi_sim" -> "tesseract-ocr-chi-sim".
QString debianPackage(const QString& code);

// Whether code can only name a data file inside the data folder.
bool isPlainCode(const QString& code);

// Splits "eng+deu" into its codes; empty parts are dropped.
QStringList splitCodes(const QString& codes);

} // namespace OcrLanguages
