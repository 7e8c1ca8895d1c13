/*
 * Runs one translation conversation. Event_Opening asks the service for its models and builds the
 * prompt from the recognised text; the button sends that prompt through the chat client, whose
 * callbacks come back to this window. A reply redraws the transcript from the whole history, a
 * model list fills the hidden popup, and a failure ends in a message box or the log. The prompt
 * lives in m_prompt beside its hidden field, and m_shownAnswer ties the transcript to the client's
 * answer, so that a later fault is not reported for a reply already on screen.
 */
#include "translate/wndconversation.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/anchors.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/formcontrols.h"
#include "platform/savelocation.h"
#include "platform/sharedinstance.h"
#include "platform/ui.h"
#include "translate/chatlog.h"
#include "translate/chatprotocol.h"
#include "translate/groqapi.h"
#include "translate/transcriptlogic.h"
#include "translate/translatemenubar.h"
#include "translate/wndfontsize.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

using namespace ChatProtocol;

namespace {

// Stands in the field from construction until Event_Opening sets the real prompt; a mouse press on
// the field clears it.
const QString kPlaceholder = QStringLiteral("Your message goes here");
// Both the popup's first row and the client's model, so the two agree before the service's list
// arrives.
const QString kFormModel = QStringLiteral("llama-3.3-70b-versatile");

// Sets weight and colour but no size: setFontSize changes only the document's default font, and a
// size given here would override it for the run.
QTextCharFormat runFormat(bool code)
{
    QTextCharFormat format;
    format.setFontWeight(code ? QFont::Bold : QFont::Normal);
    format.setForeground(code ? QColor(0, 0, 255) : QColor(0, 0, 0));
    return format;
}

// One history entry as the transcript shows it, read in full before the
// transcript is touched so that a bad entry leaves it as it was.
struct ShownMessage {
    QList<TranscriptLogic::Run> runs;
    QString lineEnds;
};

} // namespace

// The order matters: Layout builds the bar that AddMenuHandlers binds, and the Edit handlers act
// on the transcript that CreateControls makes.
wndConversation::wndConversation()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

// The client is a child, deleted later by the base destructor, so it still exists here. Its
// callbacks hold this window's pointer and must not run once the window is going.
wndConversation::~wndConversation()
{
    Groq->abortAll();
}

// The opening work runs once, for a window just built; one already open is returned with its
// prompt and transcript untouched.
wndConversation* wndConversation::instance()
{
    bool created = false;
    wndConversation* window = SharedInstance<wndConversation>::instance(&created);
    if (created) {
        window->show();
        window->Event_Opening();
    }
    return window;
}

wndConversation* wndConversation::existing()
{
    return SharedInstance<wndConversation>::existing();
}

void wndConversation::Layout()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    m_menuBar = TranslateMenuBar::build(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Zelvin OCR - Translation"));
    // The bar's height is added to the form's, so the central widget keeps the 680 its control
    // rectangles are written for: with a bar 22 high the window opens at 852 by 702.
    const int bar = m_menuBar->sizeHint().height();
    setMinimumSize(388, 260 + bar);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight + bar);
}

void wndConversation::CreateControls()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("form"));
    form->resize(kFormWidth, kFormHeight);
    setCentralWidget(form);

    // Filled before its handler is connected: the form's row selects nothing.
    ModelsPopupMenu = FormControls::popupMenu(form, "ModelsPopupMenu", {kFormModel}, 0, QRect(28, 555, 467, 22), 0,
                                              false);
    ModelsPopupMenu->setVisible(false);

    Groq = new GroqAPI(this);
    Groq->setObjectName(QStringLiteral("Groq"));
    Groq->Model = kFormModel;
    Groq->Memory = true;
    Groq->MaxTokens = 1024;
    Groq->max_context_tokens = 8192;
    Groq->Temperature = 1.0;
    Groq->TopP = 1.0;
    Groq->SystemMessage.clear();
    // The callbacks are in place before Event_Opening sends the first request. They capture the
    // bare window pointer, which is why closing and destroying the window both abort what is still
    // running.
    Groq->ResponseReceived = [this](GroqAPI* sender, const QString& kind, const QJsonArray& data) {
        Groq_ResponseReceived(sender, kind, data);
    };
    Groq->ErrorReceived = [this](GroqAPI* sender, const QString& url, qint64 status, const QString& content) {
        Groq_ErrorReceived(sender, url, status, content);
    };
    Groq->Error = [this](GroqAPI* sender, const QString& url, const QString& cause) { Groq_Error(sender, url, cause); };

    UserMessageTextField = new QPlainTextEdit(form);
    UserMessageTextField->setObjectName(QStringLiteral("UserMessageTextField"));
    setPrompt(kPlaceholder);
    UserMessageTextField->setGeometry(28, 587, 467, 71);
    QPalette inputPalette = UserMessageTextField->palette();
    inputPalette.setColor(QPalette::Base, QColor(255, 255, 128));
    inputPalette.setColor(QPalette::Text, Qt::black);
    UserMessageTextField->setPalette(inputPalette);
    UserMessageTextField->setVisible(false);

    ResponsesTextArea = new QTextEdit(form);
    ResponsesTextArea->setObjectName(QStringLiteral("ResponsesTextArea"));
    // Ends at 2 + 848 = 850 of the form's 852 and at 33 + 647 = 680 of its 680, so it covers the
    // places of the hidden popup and prompt field.
    ResponsesTextArea->setGeometry(2, 33, 848, 647);
    ResponsesTextArea->setReadOnly(true);
    ResponsesTextArea->setAcceptRichText(false);
    ResponsesTextArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResponsesTextArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResponsesTextArea->setTabChangesFocus(true);
    QPalette transcriptPalette = ResponsesTextArea->palette();
    transcriptPalette.setColor(QPalette::Base, Qt::white);
    transcriptPalette.setColor(QPalette::Text, Qt::black);
    ResponsesTextArea->setPalette(transcriptPalette);
    // Gives the default font a size in points; FontSize() would read -1 from a font sized in
    // pixels.
    setFontSize(14);

    btnRequest = FormControls::button(form, "btnRequest", QStringLiteral("Request The Translation"),
                                      QRect(12, 0, 197, 30), QColor(128, 255, 128));
    btnRequest->setFocusPolicy(Qt::StrongFocus);

    // Made once the controls have their places, with the form size those places were written for.
    // The transcript is tied to all four sides, the button only to the top left.
    auto* anchors = new Anchors(form, QSize(kFormWidth, kFormHeight));
    anchors->add(ModelsPopupMenu, Anchors::Left | Anchors::Top | Anchors::Right);
    anchors->add(UserMessageTextField, Anchors::Left | Anchors::Right | Anchors::Bottom);
    anchors->add(ResponsesTextArea, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    anchors->add(btnRequest, Anchors::Left | Anchors::Top);

    connect(ModelsPopupMenu, &QComboBox::currentIndexChanged, this,
            [this](int row) { ModelsPopupMenu_SelectionChanged(row); });
    // A text edit receives its mouse presses on the viewport, so a filter on the field itself
    // would not see them.
    UserMessageTextField->viewport()->installEventFilter(this);
    // Qt does not support exceptions leaving a slot, so the handler runs inside the boundary.
    connect(btnRequest, &QPushButton::clicked, this, [this] { ErrorBoundary::run([this] { btnRequest_Pressed(); }); });
}

void wndConversation::AddMenuHandlers()
{
    // The keys are item names from the menu table and must match them exactly, since binding goes
    // by name.
    m_menuHandlers.insert(QStringLiteral("FileSaveConversion"), [this](qint64) { return _FileSaveConversion_Action(); });
    m_menuHandlers.insert(QStringLiteral("HelpAbout"), [this](qint64 index) { return _HelpAbout_Action(index); });
    m_menuHandlers.insert(QStringLiteral("StyleFontSize"), [this](qint64) { return _StyleFontSize_Action(); });
    // The transcript is read-only: of the Edit commands only these two act on it,
    // and they keep its own Ctrl+C and Ctrl+A working under the menu's shortcuts.
    m_menuHandlers.insert(QStringLiteral("EditCopy"), [this](qint64) {
        ResponsesTextArea->copy();
        return true;
    });
    m_menuHandlers.insert(QStringLiteral("EditSelectAll"), [this](qint64) {
        ResponsesTextArea->selectAll();
        return true;
    });
    // Comes after the inserts and passes the map's address; the map is a member, so it lives as
    // long as the window.
    winImageViewerMenuBar::bind(m_menuBar, this, &m_menuHandlers);
}

QAction* wndConversation::menuItem(const char* name) const
{
    QAction* item = winImageViewerMenuBar::find(m_menuBar, QString::fromLatin1(name));
    if (!item)
        throw NilObjectError(QStringLiteral("No menu item named ") + QString::fromLatin1(name));
    return item;
}

// The name serves as both method and lookup key, so renaming a row in the menu table still
// compiles and shows up as a NilObjectError when the accessor is called.
#define TRANSLATE_MENU_ITEM(name) \
    QAction* wndConversation::name() const { return menuItem(#name); }
TRANSLATE_MENU_ITEM(HelpMenu)
TRANSLATE_MENU_ITEM(HelpAbout)
TRANSLATE_MENU_ITEM(StyleMenu)
TRANSLATE_MENU_ITEM(StyleFontSize)
TRANSLATE_MENU_ITEM(EditMenu)
TRANSLATE_MENU_ITEM(EditSelectAll)
TRANSLATE_MENU_ITEM(EditSeparator2)
TRANSLATE_MENU_ITEM(EditClear)
TRANSLATE_MENU_ITEM(EditPaste)
TRANSLATE_MENU_ITEM(EditCopy)
TRANSLATE_MENU_ITEM(EditCut)
TRANSLATE_MENU_ITEM(EditSeparator1)
TRANSLATE_MENU_ITEM(EditUndo)
TRANSLATE_MENU_ITEM(FileMenu)
TRANSLATE_MENU_ITEM(FileQuit)
TRANSLATE_MENU_ITEM(FileSeparator)
TRANSLATE_MENU_ITEM(FileSaveConversion)
#undef TRANSLATE_MENU_ITEM

void wndConversation::Event_Opening()
{
    // The list arrives later through Groq_ResponseReceived; until then the client keeps the model
    // and context size set in CreateControls.
    Groq->GetAvailableModels();
    ZelvinOCR* app = App();
    // With "French" chosen and "Bonjour" recognised the prompt is "Translate from French to
    // English: Bonjour". Nothing is sent until the button is pressed, and text recognised later
    // does not change it.
    setPrompt(QStringLiteral("Translate from ") + app->LanguageChosen + QStringLiteral(" to English: ") +
              app->RecognisedString);
    ResponsesTextArea->clear();
    setWindowTitle(QStringLiteral("Zelvin OCR - Translation of ") + app->LanguageChosen + QStringLiteral(" to English"));
}

void wndConversation::setPrompt(const QString& text)
{
    m_prompt = text;
    UserMessageTextField->setPlainText(text); // leaves the field unmodified
}

// Typing sets the document's modified flag and setPrompt clears it, so the flag tells which copy
// counts. A built prompt "a\rb" is sent with its CR; after an edit the field's version, with a
// line feed, is sent.
QString wndConversation::promptText() const
{
    return UserMessageTextField->document()->isModified() ? UserMessageTextField->toPlainText() : m_prompt;
}

// The prompt is emptied once a reply is shown, so another press then only moves the focus until a
// new prompt is typed. After a failure the prompt is still there and the same press sends it
// again.
void wndConversation::btnRequest_Pressed()
{
    if (promptText().isEmpty()) {
        UserMessageTextField->setFocus();
        return;
    }
    // One translation at a time: its answer or its failure comes within the time limit.
    if (Groq->chatInFlight())
        return;
    try {
        // The message has to be added first, since the send call takes no text of its own. White
        // space around the prompt is cut off here, not in m_prompt.
        Groq->AddMessage(QStringLiteral("user"), promptText().trimmed());
        Groq->SendChatCompletionRequest();
        UserMessageTextField->setVisible(false);
    } catch (const NilObjectError& e) {
        Ui::instance().message(QString::fromUtf8(e.what()), this);
    }
}

// Drops the prompt only while it is still the placeholder. Returning false lets the press go on to
// the field, so the caret is placed as usual.
bool wndConversation::UserMessageTextField_MouseDown(int, int)
{
    if (promptText().compare(kPlaceholder, Qt::CaseInsensitive) == 0)
        setPrompt(QString());
    return false;
}

bool wndConversation::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is checked before the cast, which holds only for mouse events.
    if (watched == UserMessageTextField->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        return UserMessageTextField_MouseDown(at.x(), at.y());
    }
    return QMainWindow::eventFilter(watched, event);
}

void wndConversation::Groq_ResponseReceived(GroqAPI*, const QString& kind, const QJsonArray& data)
{
    if (kind.compare(QLatin1String("chat.completion"), Qt::CaseInsensitive) == 0)
        rebuildTranscript(data);
    else if (kind.compare(QLatin1String("available.models"), Qt::CaseInsensitive) == 0)
        fillModels(data);
}

void wndConversation::rebuildTranscript(const QJsonArray& history)
{
    // The first entry is the prompt itself; the transcript starts with the reply.
    QList<ShownMessage> shown;
    for (qsizetype i = 1; i < history.size(); ++i) {
        const QJsonValue entry = history.at(i);
        const QString role = string(member(entry, QStringLiteral("role")), QStringLiteral("role"));
        const QJsonValue content = member(entry, QStringLiteral("content"));
        // A null content counts as empty text: the message adds no runs, only its line ends.
        const QString text = content.isNull() ? QString() : string(content, QStringLiteral("content"));
        shown.append({TranscriptLogic::fenceRuns(text), TranscriptLogic::lineEndsAfter(role)});
    }

    ResponsesTextArea->clear();
    // A fresh cursor starts at position 0 and moves past what it inserts, so the runs land in
    // order, and the user's own cursor is not used. A reply "Hi ```x```" gives "Hi " plain, "x" as
    // code, then three plain line ends.
    QTextCursor cursor(ResponsesTextArea->document());
    const QTextCharFormat plain = runFormat(false);
    const QTextCharFormat code = runFormat(true);
    for (const ShownMessage& message : shown) {
        for (const TranscriptLogic::Run& run : message.runs)
            cursor.insertText(run.text, run.code ? code : plain);
        cursor.insertText(message.lineEnds, plain);
    }
    // Recorded only after the text is in place. A reply that could not be read never gets here, so
    // Groq_ErrorReceived still reports it.
    m_shownAnswer = Groq->answersHandled();
    // A prompt that has been answered is not sent twice; the next one must be typed.
    setPrompt(QString());
    UserMessageTextField->setFocus();
}

void wndConversation::fillModels(const QJsonArray& models)
{
    // Read in full first: a list that cannot be read leaves the rows as they were.
    QList<QPair<QString, QVariant>> rows;
    for (const QJsonValue& entry : models) {
        const QString id = string(member(entry, QStringLiteral("id")), QStringLiteral("id"));
        QVariant tag;
        try {
            tag = integer(entry.toObject().value(QLatin1String("context_window")), QStringLiteral("context_window"));
        } catch (const JsonError&) {
            // A row without a tag keeps the client's context size when chosen.
        }
        rows.append({id, tag});
    }
    {
        // Rebuilding the rows is no choice of a model.
        const QSignalBlocker quiet(ModelsPopupMenu);
        ModelsPopupMenu->clear();
        for (const auto& row : rows)
            ModelsPopupMenu->addItem(row.first, row.second);
        // Adding to an empty combo box selects row 0 by itself. Without this reset, choosing row 0
        // below would be no change, no signal would come, and the model's context size would not
        // reach the client.
        ModelsPopupMenu->setCurrentIndex(-1);
    }
    // MatchFixedString ignores letter case, so a match may differ in spelling from the client's
    // model; the selection handler then takes over the service's spelling.
    const int row = ModelsPopupMenu->findText(Groq->Model, Qt::MatchFixedString);
    if (row < 0) {
        qCWarning(lcChat).noquote() << "The service lists no model" << Groq->Model << "; it stays in use";
        return;
    }
    // Done with signals on again, so that ModelsPopupMenu_SelectionChanged sets the model and its
    // context size.
    ModelsPopupMenu->setCurrentIndex(row);
}

void wndConversation::ModelsPopupMenu_SelectionChanged(int row)
{
    // A row of -1 means no selection and must not replace the model with an empty name.
    if (row < 0)
        return;
    Groq->Model = ModelsPopupMenu->itemText(row);
    const QVariant tag = ModelsPopupMenu->itemData(row);
    if (tag.isValid())
        Groq->max_context_tokens = tag.toLongLong();
}

// The order of the checks decides what the user sees. A rejected key is shown for either request,
// so it is tested before the URL; other model list failures go only to the log. Status 200 here
// means that the answer came but could not be used.
void wndConversation::Groq_ErrorReceived(GroqAPI*, const QString& url, qint64 status, const QString& content)
{
    const std::optional<QString> message = errorMessage(content.toUtf8());
    if (status == 401 && message && message->compare(QLatin1String("Invalid API Key"), Qt::CaseInsensitive) == 0) {
        Ui::instance().message(QStringLiteral("Location: wndConversation.Groq.ErrorReceived\nError code: ") +
                                   QString::number(status) + QStringLiteral("\nMessage: ") + *message,
                               this);
        return;
    }
    if (!url.endsWith(QLatin1String(kChatPath))) {
        qCWarning(lcChat).noquote() << "The model list was not read: HTTP status" << status;
        return;
    }
    // A fault found after the reply was shown (its token count) loses nothing.
    if (status == 200 && m_shownAnswer == Groq->answersHandled())
        return;
    if (status == 200) {
        reportFailure(isEmptyChatReply(content.toUtf8()) ? QStringLiteral("The chat service's reply was empty.")
                                                         : QStringLiteral("The chat service's reply could not be read."));
        return;
    }
    // Status 503 with the message "busy" ends in "HTTP status 503: busy"; without a message it
    // ends in "HTTP status 503."
    QString cause = QStringLiteral("The chat service answered with HTTP status ") + QString::number(status);
    cause += message ? QStringLiteral(": ") + *message : QStringLiteral(".");
    reportFailure(cause);
}

void wndConversation::Groq_Error(GroqAPI*, const QString& url, const QString& cause)
{
    if (!url.endsWith(QLatin1String(kChatPath)))
        return; // the client has logged it; the opening stays quiet
    reportFailure(cause);
}

// The key is replaced in the finished text, so it is caught wherever the cause holds it. An empty
// key is left out because replacing an empty string would insert "(key)" between all characters.
void wndConversation::reportFailure(const QString& cause)
{
    QString text = QStringLiteral("The translation failed.\n") + cause +
                   QStringLiteral("\nPress \"Request The Translation\" to send it again.");
    // A service could echo the key back; it is never shown.
    if (!Groq->APIKey.isEmpty())
        text.replace(Groq->APIKey, QStringLiteral("(key)"));
    Ui::instance().message(text, this);
}

double wndConversation::FontSize() const
{
    return ResponsesTextArea->document()->defaultFont().pointSizeF();
}

// Starts from the current default font, so only its size changes. Text already shown follows too,
// as its runs carry no size of their own.
void wndConversation::setFontSize(double points)
{
    QFont font = ResponsesTextArea->document()->defaultFont();
    font.setPointSizeF(points);
    ResponsesTextArea->document()->setDefaultFont(font);
}

QString wndConversation::transcriptText() const
{
    // toPlainText() would turn U+00A0 into a blank.
    return TranscriptLogic::plainText(ResponsesTextArea->document()->toRawText());
}

bool wndConversation::_FileSaveConversion_Action()
{
    const FileType* text = FileTypeGroup1::Text();
    const QString filter = text ? text->filter() : QStringLiteral("text/plain (*.txt *.text)");
    // No name is suggested; the dialog opens in a folder that exists.
    const QString path =
        Ui::instance().saveFileName(nullptr, QStringLiteral("Save Text File"), SaveLocation::folder(), filter);
    if (path.isEmpty())
        return true;
    // Written beside the target and renamed over it: a failed save keeps the old file.
    QSaveFile out(path);
    const QByteArray bytes = transcriptText().toUtf8();
    // The steps stop at the first failure, and errorString() then describes that one. The target
    // is replaced only by commit(); without it the written data is dropped when out goes out of
    // scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(lcChat).noquote() << "Saving the translation failed:" << out.errorString();
        Ui::instance().message(QStringLiteral("Error saving file: ") + out.errorString(), this);
    }
    return true;
}

bool wndConversation::_HelpAbout_Action(qint64 index)
{
    // The same About window as the main window's Help > About.
    return winImageViewer::instance()->_HelpAbout_Action(index);
}

bool wndConversation::_StyleFontSize_Action()
{
    wndFontSize* dialog = wndFontSize::instance();
    if (!dialog)
        throw NilObjectError(QStringLiteral("No font size window"));
    // show() brings back a dialog that Cancel has hidden; the next two calls bring forward one
    // that is open behind other windows.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

void wndConversation::closeEvent(QCloseEvent* event)
{
    // The conversation ends with the window: no answer arrives after this.
    Groq->abortAll();
    QMainWindow::closeEvent(event);
}
