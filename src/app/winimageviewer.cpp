#include "app/winimageviewer.h"

#include "app/filetypes.h"
#include "app/zelvinocr.h"
#include "canvas/customcanvas.h"
#include "menus/winimageviewermenubar.h"
#include "platform/anchors.h"
#include "platform/backgroundwork.h"
#include "platform/cnumber.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/formcontrols.h"
#include "platform/imagelibrary.h"
#include "platform/logging.h"
#include "platform/magicksetup.h"
#include "platform/programexit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

namespace {

QFont formFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* makeLabel(QWidget* form, const char* name, const QString& text, QRect geometry,
                  Qt::Alignment alignment, const QColor& color, int fontSize = 12)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(formFont(fontSize));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The largest size, from the font's own down, at which every text fits the width.
QFont fitWidth(QFont font, const QStringList& texts, int width)
{
    for (int size = font.pixelSize(); size > 1; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (std::all_of(texts.cbegin(), texts.cend(),
                        [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; }))
            break;
    }
    return font;
}

QScrollBar* makeScrollbar(QWidget* form, const char* name, Qt::Orientation orientation, QRect geometry)
{
    auto* bar = new QScrollBar(orientation, form);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    // A new value is reported when the thumb is released, not while it moves.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

} // namespace

winImageViewer* winImageViewer::instance()
{
    bool created = false;
    winImageViewer* window = SharedInstance<winImageViewer>::instance(&created);
    if (created) {
        if (const QScreen* screen = window->screen()) {
            // First shown centred on the main screen.
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // Opening puts the window into its start state before anyone sees it.
        window->Event_Opening();
        window->show();
    }
    return window;
}

winImageViewer::winImageViewer()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void winImageViewer::Layout()
{
    m_menuBar = winImageViewerMenuBar::build(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Zelvin Image Viewer"));

    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("form"));
    m_form->setMinimumSize(678, 64);
    m_form->setMaximumSize(32000, 32000);
    setCentralWidget(m_form);
    // The form's sizes are those of the content area, below the menu bar.
    resize(kFormWidth, kFormHeight + m_menuBar->sizeHint().height());
}

void winImageViewer::CreateControls()
{
    QWidget* form = m_form;
    form->resize(kFormWidth, kFormHeight);
    const QColor black(0, 0, 0);

    sldZoom = new QSlider(Qt::Horizontal, form);
    sldZoom->setObjectName(QStringLiteral("sldZoom"));
    sldZoom->setGeometry(63, 3, 529, 28);
    sldZoom->setRange(2, 500);
    sldZoom->setValue(100);
    sldZoom->setSingleStep(1);
    sldZoom->setPageStep(20);
    sldZoom->setTracking(true);
    sldZoom->setTickPosition(QSlider::NoTicks);

    lblZoom = makeLabel(form, "lblZoom", QStringLiteral("100%"), {604, 0, 36, 20}, Qt::AlignLeft, black);

    btnSet1to1 = new QPushButton(QStringLiteral("Set to 100%"), form);
    btnSet1to1->setObjectName(QStringLiteral("btnSet1to1"));
    btnSet1to1->setGeometry(652, 2, 80, 22);
    // The bold 12-pixel face of the form does not fit these two at their sizes.
    btnSet1to1->setFont(formFont(11));
    btnSet1to1->setAutoDefault(false);
    btnSet1to1->setDefault(false);
    btnSet1to1->setFocusPolicy(Qt::NoFocus);

    lblWorking = makeLabel(form, "lblWorking", QStringLiteral("Working"), {798, 635, 66, 20},
                           Qt::AlignHCenter, QColor(255, 0, 0), 15);
    lblWorking->setVisible(false);

    Canvas1 = new CustomCanvas(form);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, 32, 850, 587);
    // Focus by a click only: the view is no tab stop.
    Canvas1->setFocusPolicy(Qt::ClickFocus);
    Canvas1->MaxZoom = 40.0;
    Canvas1->MinZoom = 0.2;
    Canvas1->setZoomFactor(0.0); // the form's value; outside the range, so the zoom stays 1.0

    lblStatusLine = makeLabel(form, "lblStatusLine", QStringLiteral("Pixel Position X = , Y = "),
                              {8, 639, 342, 20}, Qt::AlignLeft, black);
    hScrollbar = makeScrollbar(form, "hScrollbar", Qt::Horizontal, {0, 619, 850, 17});
    vScrollbar = makeScrollbar(form, "vScrollbar", Qt::Vertical, {850, 32, 17, 584});
    lblZoomTitle = makeLabel(form, "lblZoomTitle", QStringLiteral("Zoom:"), {10, 0, 41, 20}, Qt::AlignRight, black);

    popMouseAction = new QComboBox(form);
    popMouseAction->setObjectName(QStringLiteral("popMouseAction"));
    popMouseAction->setGeometry(744, 2, 120, 22);
    QFont popFont = formFont(11);
    popFont.setBold(false);
    popMouseAction->setFont(popFont);
    popMouseAction->setFocusPolicy(Qt::NoFocus);
    popMouseAction->addItems({QStringLiteral("Drag"), QStringLiteral("Select"), QStringLiteral("Crosshairs Only"),
                              QStringLiteral("Draw Ruler"), QStringLiteral("Draw Protractor"),
                              QStringLiteral("Get Pixel Row"), QStringLiteral("Get Pixel Column")});
    popMouseAction->setCurrentIndex(2);

    lblAnnotationColor = makeLabel(form, "lblAnnotationColor", QStringLiteral("Annotation Color = Red"),
                                   {591, 639, 195, 20}, Qt::AlignLeft, black);
    lblHeightWidth = makeLabel(form, "lblHeightWidth", QStringLiteral("Width:  Height:"),
                               {362, 639, 217, 20}, Qt::AlignLeft, black);

    // The view's zoom runs from 20 % to 4000 %; the form's face clips even
    // "100%" at the label's 36 pixels. Four digits of each kind bound them all.
    QStringList zoomTexts;
    for (char digit = '0'; digit <= '9'; ++digit)
        zoomTexts << QString(4, QLatin1Char(digit)) + QLatin1Char('%');
    lblZoom->setFont(fitWidth(lblZoom->font(), zoomTexts, lblZoom->contentsRect().width()));

    // Our faces need a little more room than the form gave these two.
    FormControls::widenLeftToText(lblZoomTitle);
    FormControls::widenToText(btnSet1to1);

    // Tab stops in the order of their tab indexes: slider, then the scrollbars.
    QWidget::setTabOrder(sldZoom, hScrollbar);
    QWidget::setTabOrder(hScrollbar, vScrollbar);

    // Lay the stacking order so the busy label shows above the labels it overlaps.
    lblWorking->raise();

    using A = Anchors;
    m_anchors = new Anchors(form, QSize(kFormWidth, kFormHeight));
    m_anchors->add(sldZoom, A::Left | A::Top | A::Right);
    m_anchors->add(lblZoom, A::Top | A::Right);
    m_anchors->add(btnSet1to1, A::Top | A::Right);
    m_anchors->add(lblWorking, A::Right | A::Bottom);
    m_anchors->add(Canvas1, A::Left | A::Top | A::Right | A::Bottom);
    m_anchors->add(lblStatusLine, A::Left | A::Right | A::Bottom);
    m_anchors->add(hScrollbar, A::Left | A::Right | A::Bottom);
    m_anchors->add(vScrollbar, A::Top | A::Right | A::Bottom);
    m_anchors->add(lblZoomTitle, A::Left | A::Top);
    m_anchors->add(popMouseAction, A::Top | A::Right);
    m_anchors->add(lblAnnotationColor, A::Right | A::Bottom);
    m_anchors->add(lblHeightWidth, A::Right | A::Bottom);
    connect(m_anchors, &Anchors::applied, this, &winImageViewer::Event_Resizing);

    // Handlers are attached after the starting values, so those run no handler.
    connect(sldZoom, &QSlider::valueChanged, this, &winImageViewer::sldZoom_ValueChanged);
    connect(btnSet1to1, &QPushButton::clicked, this, &winImageViewer::btnSet1to1_Pressed);
    connect(hScrollbar, &QScrollBar::valueChanged, this, &winImageViewer::hScrollbar_ValueChanged);
    connect(vScrollbar, &QScrollBar::valueChanged, this, &winImageViewer::vScrollbar_ValueChanged);
    connect(Canvas1, &CustomCanvas::DropObject, this, &winImageViewer::Canvas1_DropObject);
    connect(Canvas1, &CustomCanvas::MouseMove, this, &winImageViewer::Canvas1_MouseMove);
    connect(Canvas1, &CustomCanvas::MouseWheel, this, &winImageViewer::Canvas1_MouseWheel);
    connect(Canvas1, &CustomCanvas::MouseEnter, this, &winImageViewer::Canvas1_MouseEnter);
    connect(Canvas1, &CustomCanvas::MouseExit, this, &winImageViewer::Canvas1_MouseExit);
}

QString winImageViewer::sizeText(int width, int height)
{
    return QStringLiteral("Width: ") + cnum::text(width) + QStringLiteral(", Height: ") + cnum::text(height);
}

void winImageViewer::recordPictureSize()
{
    ImageWidth = mypict.width();
    ImageHeight = mypict.height();
    lblHeightWidth->setText(sizeText(mypict.width(), mypict.height()));
}

QImage winImageViewer::promptPicture(int width, int height)
{
    // A view without room still gets a picture: never a 0-size one.
    width = std::clamp(width, 1, MagickSetup::kMaxSide);
    height = std::clamp(height, 1, MagickSetup::kMaxSide);
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(QColor(255, 255, 255));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(255, 0, 0));
    QFont font = painter.font();
    font.setPixelSize(30);
    painter.setFont(font);
    const double middle = height * 0.5;
    painter.drawText(QPointF(20, middle), QStringLiteral("Load an image or"));
    painter.drawText(QPointF(20, middle + 30), QStringLiteral("drag-n-drop an image here."));
    return picture;
}

void winImageViewer::Event_Opening()
{
    Threshhold = 50;
    mypict = promptPicture(Canvas1->width(), Canvas1->height());
    // Drops reach the program only through the image view.
    Canvas1->setAcceptDrops(true);
    WindowTitles = QStringLiteral("Zelvin OCR");
    setWindowTitle(WindowTitles);
    Canvas1->setPic(mypict);
    recordPictureSize();
    ImageIsNotLoaded();
    FileScanImageWindows()->setVisible(true);
    FileCameraCapture()->setVisible(true);
    UntitledSeparator9()->setVisible(true);
    FilePrint()->setVisible(true);
    CommandLineLoad();
}

void winImageViewer::Event_Closing()
{
    // Closing the main window ends the program, whatever else is open.
    ProgramExit::request(0);
}

void winImageViewer::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Event_Closing();
}

bool winImageViewer::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // When the program first shows a window: start-up is measured to here.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        qCDebug(lcApp) << "main window first painted";
        // The image library is loaded while the user looks at the window, so
        // that the first command rarely waits for it.
        ImageLibrary::preload();
    }
    return handled;
}

void winImageViewer::Event_Resizing()
{
    UpdateScrollbars();
    Canvas1->update();
}

winImageViewer::DocumentState winImageViewer::saveDocumentState() const
{
    // Pictures share their pixels until written, so keeping the state is cheap.
    return {mypict, UndoMypict, HistoResult, OriginalFile, f, OriginalFileNamedOnly,
            ImageWidth, ImageHeight, ImageBitDepth, PictureResolution, UndoPictureResolution,
            windowTitle(), lblHeightWidth->text(), UndoName};
}

void winImageViewer::restoreDocumentState(const DocumentState& state)
{
    mypict = state.pict;
    UndoMypict = state.undo;
    HistoResult = state.histo;
    OriginalFile = state.originalFile;
    f = state.file;
    OriginalFileNamedOnly = state.namedOnly;
    ImageWidth = state.width;
    ImageHeight = state.height;
    ImageBitDepth = state.depth;
    PictureResolution = state.resolution;
    UndoPictureResolution = state.undoResolution;
    setWindowTitle(state.title);
    UndoName = state.undoName;
    lblHeightWidth->setText(state.sizeText);
    UpdateScrollbars();
    Canvas1->update();
    WorkingOff();
}

bool winImageViewer::runCommand(const std::function<void()>& body, const QString& errorPrefix)
{
    // One command at a time: while one's work runs, the event loop turns
    // only for painting, and nothing it delivers starts another.
    if (BackgroundWork::busy())
        return false;
    // Keys and clicks given while the command works are dropped, not run after it.
    const InputBlocker blocker;
    const DocumentState saved = saveDocumentState();
    const bool finished = ErrorBoundary::run(body, errorPrefix, [&] { restoreDocumentState(saved); });
    // No command leaves the input blocked behind it.
    m_busyInput.reset();
    return finished;
}

