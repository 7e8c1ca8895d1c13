#pragma once
#include <QHash>
#include <QJsonArray>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "menus/winimageviewermenubar.h"

class GroqAPI;
class QAction;
class QComboBox;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The translation window: sends the last OCR text to the chat service when
// the user asks for it and shows every reply in a transcript that can be
// saved and resized. One window at a time; closing it ends its conversation
// and every request still running.
class wndConversation : public QMainWindow {
    Q_OBJECT
public:
    wndConversation();
    ~wndConversation() override;

    // The open window; a new one is built, shown and opened when none is open.
    static wndConversation* instance();
    // The open window or nullptr; never builds one.
    static wndConversation* existing();

    // ---- Controls ----
    QComboBox* ModelsPopupMenu = nullptr;          // hidden: the service's models
    GroqAPI* Groq = nullptr;                       // the chat client
    QPlainTextEdit* UserMessageTextField = nullptr; // hidden: the prompt to send
    QTextEdit* ResponsesTextArea = nullptr;        // the transcript
    QPushButton* btnRequest = nullptr;

    // ---- Event handlers ----
    void ModelsPopupMenu_SelectionChanged(int row);
    void Groq_ResponseReceived(GroqAPI* sender, const QString& kind, const QJsonArray& data);
    void Groq_ErrorReceived(GroqAPI* sender, const QString& url, qint64 status, const QString& content);
    // A request that brought no answer or could not be sent.
    void Groq_Error(GroqAPI* sender, const QString& url, const QString& cause);
    bool UserMessageTextField_MouseDown(int x, int y);
    void btnRequest_Pressed();
    void Event_Opening();

    // ---- Menu handlers, bound by item name ----
    bool _FileSaveConversion_Action();
    bool _HelpAbout_Action(qint64 index);
    bool _StyleFontSize_Action();

    // ---- Menu items of this window's bar, by name; NilObjectError when missing ----
    QAction* HelpMenu() const;
    QAction* HelpAbout() const;
    QAction* StyleMenu() const;
    QAction* StyleFontSize() const;
    QAction* EditMenu() const;
    QAction* EditSelectAll() const;
    QAction* EditSeparator2() const;
    QAction* EditClear() const;
    QAction* EditPaste() const;
    QAction* EditCopy() const;
    QAction* EditCut() const;
    QAction* EditSeparator1() const;
    QAction* EditUndo() const;
    QAction* FileMenu() const;
    QAction* FileQuit() const;
    QAction* FileSeparator() const;
    QAction* FileSaveConversion() const;

    // The transcript's font size in points, kept on its document's default
    // font so that every appended run takes it.
    double FontSize() const;
    void setFontSize(double points);
    // The transcript's characters as Save writes them.
    QString transcriptText() const;

    static constexpr int kFormWidth = 852;
    static constexpr int kFormHeight = 680;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    QAction* menuItem(const char* name) const;
    void rebuildTranscript(const QJsonArray& history);
    void fillModels(const QJsonArray& models);
    // The one box for a translation request whose reply is not shown.
    void reportFailure(const QString& cause);
    // The input field keeps only a look of the prompt: a text edit turns CR,
    // U+2028 and U+2029 into line feeds. The prompt itself is kept here and
    // sent as it was built, unless someone has typed into the field.
    void setPrompt(const QString& text);
    QString promptText() const;

    QMenuBar* m_menuBar = nullptr;
    winImageViewerMenuBar::Handlers m_menuHandlers;
    QString m_prompt;
    qint64 m_shownAnswer = -1; // the client's answer whose reply the transcript shows
};
