#pragma once
#include <QColor>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QFontMetrics;
class QPrinter;
class QWidget;

// Every question the program puts to the user, and every outside service it
// hands a request to, goes through this one service. The program installs the
// Qt implementation; tests install a scripted one.
class Ui {
public:
    virtual ~Ui() = default;

    static Ui& instance();
    // Replaces the service; returns the one that was installed before.
    static std::unique_ptr<Ui> install(std::unique_ptr<Ui> ui);

    // A modal message box with an OK button, over the window of parent (see
    // QtUi::ownerWindow). The text is always plain text; a text taller than
    // the screen shows its start, with the whole text under the box's
    // details, where it can be read and copied.
    virtual void message(const QString& text, QWidget* parent = nullptr) = 0;

    // File dialogs: the chosen local path, or an empty string when cancelled.
    // filter is a QFileDialog filter list (entries separated by ";;").
    virtual QString openFileName(QWidget* parent, const QString& caption,
                                 const QString& directory, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& suggestedPath, const QString& filter) = 0;

    // The colour picker: the chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                              const QString& title) = 0;

    // Printer set-up and printer choice; false when cancelled.
    virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
    virtual bool printDialog(QPrinter& printer, QWidget* parent) = 0;

    // Opens a web page in the system browser.
    virtual bool openUrl(const QUrl& url) = 0;

    // The system beep (a failed step that shows no message of its own).
    virtual void beep();
};

// The real dialogs.
class QtUi : public Ui {
public:
    // Room a title bar takes besides its text: the window icon and buttons.
    static constexpr int kTitleBarControls = 160;
    // The width a window needs to show title whole in its title bar.
    static int titleWidth(const QString& title);
    // Room a message box takes besides its text: title bar, margins, the
    // button row and the opened details.
    static constexpr int kMessageBoxChrome = 300;
    // What of text fits width x height when wrapped at words: the text with
    // line breaks put into words wider than a line, cut after the last
    // character that fits and followed by an ellipsis when it is too tall.
    // A text that needs neither comes back unchanged; "" when not even the
    // ellipsis fits.
    static QString fittingPart(const QString& text, const QFontMetrics& metrics, int width, int height);
    // The window a message box opens over: parent's window when it is on the
    // screen; else (a dialog still being opened, no parent) the modal dialog
    // or the window the user works in; null when no window shows.
    static QWidget* ownerWindow(QWidget* parent);

    void message(const QString& text, QWidget* parent) override;
    QString openFileName(QWidget* parent, const QString& caption,
                         const QString& directory, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption,
                         const QString& suggestedPath, const QString& filter) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                      const QString& title) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    bool openUrl(const QUrl& url) override;
};
