#include "ocr/windowocr.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "ocr/menubarocr.h"
#include "ocr/ocrresultlogic.h"
#include "ocr/tessdatafolder.h"
#include "platform/backgroundwork.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/savelocation.h"
#include "platform/ui.h"
#include "translate/wndconversation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QFont boldFormFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(12);
    return font;
}

} // namespace

// ---- OcrCanvas ----

OcrCanvas::OcrCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize OcrCanvas::sizeHint() const
{
    return {WindowOCR::kCanvasWidth, WindowOCR::kCanvasHeight};
}

void OcrCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    emit Paint(&painter);
}

// ---- WindowOCR ----

WindowOCR::WindowOCR()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Windows still open at exit are never destroyed: their engine must end
    // before the engine library's own teardown, which reports it as a leak.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { OCR.reset(); });
}

WindowOCR::~WindowOCR() = default;

void WindowOCR::Layout()
{
    m_menuBar = MenuBarOCR::build(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Zelvin OCR - Result"));
    // The form asks for a minimum wider than its own width: the minimum wins.
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(32000, 32000);
    resize(std::max(kFormWidth, kMinWidth), kFormHeight + m_menuBar->sizeHint().height());
}

void WindowOCR::CreateControls()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("form"));
    setCentralWidget(form);

    CheckBox1 = new QCheckBox(QStringLiteral("Show Confidence (red is bad, green is good)"), form);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(false);

    CheckBox2 = new QCheckBox(QStringLiteral("Show rectangles"), form);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);

    Out = new OcrCanvas(form);
    Out->setObjectName(QStringLiteral("Out"));
    Out->setMinimumSize(64, 64);
    Out->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    EditField1 = new QPlainTextEdit(form);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    QFont textFont(QStringLiteral("Calibri"));
    textFont.setPointSize(12);
    EditField1->setFont(textFont);
    QPalette palette = EditField1->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    EditField1->setPalette(palette);
    EditField1->setFrameShape(QFrame::NoFrame);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EditField1->setTabChangesFocus(false);
    EditField1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    txtFontSize = new QLineEdit(QStringLiteral("12"), form);
    txtFontSize->setObjectName(QStringLiteral("txtFontSize"));
    txtFontSize->setFont(boldFormFont());
    txtFontSize->setAlignment(Qt::AlignCenter);
    txtFontSize->setFixedSize(80, 22);

    lblFontSize = new QLabel(QStringLiteral("Font Size:"), form);
    lblFontSize->setObjectName(QStringLiteral("lblFontSize"));
    lblFontSize->setFont(boldFormFont());
    lblFontSize->setTextFormat(Qt::PlainText);
    lblFontSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFontSize->setMinimumSize(64, 20); // room for the bold caption where the system font is wider
    lblFontSize->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    btnTranslateToEnglish = new QPushButton(QStringLiteral("Translate To English"), form);
    btnTranslateToEnglish->setObjectName(QStringLiteral("btnTranslateToEnglish"));
    btnTranslateToEnglish->setFont(boldFormFont());
    btnTranslateToEnglish->setStyleSheet(QStringLiteral("QPushButton { color: #000000; background-color: #80FF80; }"));
    btnTranslateToEnglish->setMinimumSize(149, 22);
    btnTranslateToEnglish->setAutoDefault(false);

    // The form stacks the text area over the picture and the check boxes;
    // laid out side by side, all of them stay visible and usable.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblFontSize);
    top->addSpacing(6);
    top->addWidget(txtFontSize);
    top->addStretch(1);
    top->addWidget(btnTranslateToEnglish);
    top->addSpacing(20);

    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(CheckBox2);
    boxes->addSpacing(12);
    boxes->addWidget(CheckBox1);
    boxes->addStretch(1);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(20, 0, 0, 0);
    left->addWidget(Out, 1);
    left->addLayout(boxes);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The canvas keeps its given width; the text takes what the window adds.
    body->addLayout(left, 0);
    body->addWidget(EditField1, 1);

    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 2, 0, 10);
    outer->setSpacing(8);
    outer->addLayout(top);
    outer->addLayout(body, 1);

    // Tab order of the form: the two boxes, then the size field and the button.
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, txtFontSize);
    setTabOrder(txtFontSize, btnTranslateToEnglish);

    // Handlers after the starting values, so those raise no event.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_ValueChanged(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2_ValueChanged(); });
    connect(Out, &OcrCanvas::Paint, this, &WindowOCR::Out_Paint);
    connect(txtFontSize, &QLineEdit::textChanged, this, [this] {
        ErrorBoundary::run([this] { txtFontSize_TextChanged(); });
    });
    connect(btnTranslateToEnglish, &QPushButton::clicked, this, [this] {
        ErrorBoundary::run([this] { btnTranslateToEnglish_Pressed(); });
    });
}

void WindowOCR::AddMenuHandlers()
{
    m_menuHandlers.insert(QStringLiteral("FileSaveAs"), [this](qint64) { return _FileSaveAs_Action(); });
    m_menuHandlers.insert(QStringLiteral("HelpAbout"), [this](qint64 index) { return _HelpAbout_Action(index); });
    // Qt has no standard editing commands behind menu items: each Edit item
    // acts on the focused text control.
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
        const QString command = QString::fromLatin1(name);
        m_menuHandlers.insert(command, [this, command](qint64) { return editCommand(command); });
    }
    winImageViewerMenuBar::bind(m_menuBar, this, &m_menuHandlers);
}

bool WindowOCR::editCommand(const QString& command)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return true;
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        if (command == QLatin1String("EditUndo"))
            text->undo();
        else if (command == QLatin1String("EditCut"))
            text->cut();
        else if (command == QLatin1String("EditCopy"))
            text->copy();
        else if (command == QLatin1String("EditPaste"))
            text->paste();
        else if (command == QLatin1String("EditClear"))
            text->textCursor().removeSelectedText();
        else if (command == QLatin1String("EditSelectAll"))
            text->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (command == QLatin1String("EditUndo"))
            line->undo();
        else if (command == QLatin1String("EditCut"))
            line->cut();
        else if (command == QLatin1String("EditCopy"))
            line->copy();
        else if (command == QLatin1String("EditPaste"))
            line->paste();
        else if (command == QLatin1String("EditClear"))
            line->del();
        else if (command == QLatin1String("EditSelectAll"))
            line->selectAll();
    }
    return true;
}

QAction* WindowOCR::menuItem(const char* name) const
{
    QAction* item = winImageViewerMenuBar::find(m_menuBar, QString::fromLatin1(name));
    if (!item)
        throw NilObjectError(QStringLiteral("No menu item named ") + QString::fromLatin1(name));
    return item;
}

#define OCR_MENU_ITEM(name) \
    QAction* WindowOCR::name() const { return menuItem(#name); }
OCR_MENU_ITEM(FileMenu)
OCR_MENU_ITEM(FileSaveAs)
OCR_MENU_ITEM(EditMenu)
OCR_MENU_ITEM(EditUndo)
OCR_MENU_ITEM(EditSeparator1)
OCR_MENU_ITEM(EditCut)
OCR_MENU_ITEM(EditCopy)
OCR_MENU_ITEM(EditPaste)
OCR_MENU_ITEM(EditClear)
OCR_MENU_ITEM(EditSeparator2)
OCR_MENU_ITEM(EditSelectAll)
OCR_MENU_ITEM(HelpMenu)
OCR_MENU_ITEM(HelpAbout)
#undef OCR_MENU_ITEM

void WindowOCR::Init(const QString& file, const QString& language)
{
    setWindowTitle(QStringLiteral("Zelvin OCR - Result Text"));
    winImageViewer* main = winImageViewer::instance();

    const QString dataFolder = TessdataFolder::path();
    // The engine starts, reads the page and recognises it on the worker; the
    // window paints meanwhile and takes the engine only once it is done.
    struct Run {
        std::unique_ptr<OcrEngine> engine = std::make_unique<OcrEngine>();
        std::optional<QString> problem;
        bool paged = false;
        QImage page;
        QString text;
    };
    const qint64 mode = main->PageSegmentation;
    Run run = BackgroundWork::run([&] {
        Run r;
        r.problem = r.engine->start(dataFolder, language);
        if (r.problem)
            return r;
        r.paged = r.engine->setPage(file);
        if (!r.paged)
            return r;
        // Taken before recognition: the engine may flatten the page it is given.
        r.page = r.engine->pagePicture();
        r.text = OcrResultLogic::nativeLineEndings(r.engine->recognise(mode));
        return r;
    });
    if (run.problem) {
        // The program and the user's picture stay; only this empty window goes.
        qCWarning(lcCommand).noquote() << "OCR engine did not start:" << *run.problem;
        main->WorkingOff();
        Ui::instance().message(*run.problem, main);
        close();
        return;
    }
    OCR = std::move(run.engine);
    show();

    if (!run.paged) {
        Ui::instance().message(QStringLiteral("No picture?"), this);
        main->WorkingOff();
        return;
    }
    QImage page = std::move(run.page);
    OCRText = std::move(run.text);
    EditField1->setPlainText(OCRText);
    App()->RecognisedString = EditField1->toPlainText();
    qCInfo(lcContent).noquote() << "Setting OCR text: " + OCRText;
    qCInfo(lcCommand).noquote() << "OCR done:" << language << "mode" << main->PageSegmentation
                                << OCRText.size() << "characters";
    pic = std::move(page);
    main->WorkingOff();
    Out->update();
}

void WindowOCR::Out_Paint(QPainter* g)
{
    // A paint must never throw into the event loop; drawing is all it does.
    try {
        if (!pic.isNull())
            g->drawImage(QPoint(0, 0), pic);
        if (!OCR || !OCR->hasResult())
            return;
        if (!CheckBox2->isChecked())
            return;
        g->setBrush(Qt::NoBrush);
        OCR->forEachWord([&](const QRect& box, float confidence) {
            QColor color(0, 0, 0);
            if (CheckBox1->isChecked())
                color = OcrResultLogic::confidenceColor(static_cast<double>(confidence));
            g->setPen(QPen(color, 0));
            // The outline covers exactly the word's pixels, left..right-1, top..bottom-1.
            if (box.width() > 0 && box.height() > 0)
                g->drawRect(box.adjusted(0, 0, -1, -1));
        });
    } catch (const std::exception& e) {
        qCWarning(lcCommand) << "OCR view paint failed:" << e.what();
    } catch (...) {
        qCWarning(lcCommand) << "OCR view paint failed";
    }
}

void WindowOCR::CheckBox1_ValueChanged()
{
    update();
    Out->update();
}

void WindowOCR::CheckBox2_ValueChanged()
{
    CheckBox1_ValueChanged();
}

void WindowOCR::txtFontSize_TextChanged()
{
    // Only a whole size from 1 to 400 applies; anything else keeps the size.
    const std::optional<int> size = OcrResultLogic::fontSize(txtFontSize->text());
    if (!size)
        return;
    QFont font = EditField1->font();
    font.setPointSize(*size);
    EditField1->setFont(font);
}

void WindowOCR::btnTranslateToEnglish_Pressed()
{
    if (App()->LanguageChosen == QLatin1String("English")) {
        Ui::instance().message(QStringLiteral("It is already in English"), this);
        return;
    }
    showTranslationWindow();
}

void WindowOCR::showTranslationWindow()
{
    // The translation window reads LanguageChosen and RecognisedString
    // itself when it opens; an open one is only brought to the front.
    wndConversation* window = wndConversation::instance();
    window->show();
    window->raise();
    window->activateWindow();
}

bool WindowOCR::_FileSaveAs_Action()
{
    const FileType* textPlain = FileTypes1::TextPlain();
    const QString filter = textPlain ? textPlain->filter() : QStringLiteral("text/plain (*.txt *.text)");
    const QString suggested = SaveLocation::suggestedPath(QStringLiteral("OCR-Text.txt"));
    const QString path = Ui::instance().saveFileName(this, QString(), suggested, filter);
    if (path.isEmpty())
        return true;
    // Written beside the target and renamed over it: a failed save leaves the old file.
    QSaveFile out(path);
    const QByteArray bytes = EditField1->toPlainText().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(lcCommand).noquote() << "Saving the OCR text failed:" << out.errorString();
        Ui::instance().message(QStringLiteral("Error saving file: ") + out.errorString(), this);
    }
    return true;
}

bool WindowOCR::_HelpAbout_Action(qint64 index)
{
    // The same About window as the main window's Help > About.
    return winImageViewer::instance()->_HelpAbout_Action(index);
}
