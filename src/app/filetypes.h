#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A kind of file that a dialog offers or a drop accepts.
struct FileType {
    QString Name;
    QString Extensions; // ";"-separated, each with its leading "." (or the pattern "*.*")
    QString MacType;
    QString MacCreator;
    QString MIMEType;
    bool Imported = true;
    QString ConformsTo;
    QString UTI;

    QStringList extensionList() const;
    // The QFileDialog filter entry: "Name (patterns)". Each extension matches in
    // upper and lower case; "*.*" becomes "*" so files without an extension match.
    QString filter() const;
    // Whether a file of this name is of this type (extension compared without case).
    bool matches(const QString& fileName) const;
};

// Several types as one QFileDialog filter list, in the given order.
QString fileDialogFilter(std::initializer_list<const FileType*> types);

// The registry of the types by name, in the order of registration.
namespace FileTypeRegistry {
void add(const FileType* type);
const FileType* find(const QString& name);
QStringList names();
} // namespace FileTypeRegistry

// The picture, text, PDF and all-files types of the program's dialogs and drops.
class FileTypes1 {
public:
    static void _Initialize();
    // Each returns the same object on every call; nullptr before _Initialize.
    static const FileType* LoadAll();
    static const FileType* SaveAll();
    static const FileType* TextPlain();
    static const FileType* AllFiles();
    static const FileType* Pdf();
};

// The text type of the transcript's save dialog.
class FileTypeGroup1 {
public:
    static void _Initialize();
    static const FileType* Text();
};
