#pragma once
#include <QApplication>
#include <QStringList>

// The application object: version data, and the last OCR language and text
// that travel from the OCR result window to the translation window.
class ZelvinOCR : public QApplication {
    Q_OBJECT
public:
    ZelvinOCR(int& argc, char** argv);
    // Waits for the image library if it is still being loaded ahead: the
    // program must not end under it.
    ~ZelvinOCR() override;

    // Version data, set once at start-up.
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;
    int NonReleaseVersion = 0;
    int StageCode = 0; // 3: final release
    QString LongVersion;
    QString ShortVersion;
    QString PackageInfo;

    void _x_SetVersionData(int major, int minor, int bug, int nonRelease, int stage,
                           const QString& longVersion, const QString& shortVersion,
                           const QString& packageInfo);

    QString LanguageChosen;
    QString RecognisedString;

    QString ExecutableFile() const;

    // The program's own arguments, without the program name: the first names
    // the file to open. Tests set their own.
    QStringList documentArguments;

    // The application handles no event of its own.
    static bool IsEventImplemented(const QString& eventName);
};

// The one application object; throws NilObjectError when there is none.
ZelvinOCR* App();
