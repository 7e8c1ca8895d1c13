/*
 * Streams a camera the user picks from a list into a preview canvas and, on request, copies the
 * current frame into the main window as its picture. Opening fills the list, a selection enables
 * Connect, and connecting opens and starts a stream whose frame signal repaints the canvas. The
 * canvas keeps no frame itself: each paint asks the window for its stream and the stream for its
 * latest frame. The window owns that stream, replaces it on a new connection and releases it in
 * done(), before the base class ends the dialog.
 */
#include "acquire/wincameracapture.h"

#include "app/winimageviewer.h"
#include "platform/anchors.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindowStateChangeEvent>

namespace {

// Paints the connected camera's latest frame, fitted to the canvas with its
// proportions kept; blank without a frame.
class CameraPreview : public QWidget {
public:
    CameraPreview(QWidget* parent, const winCameraCapture& window)
        : QWidget(parent)
        , m_window(window)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Asked for on each paint, because the window replaces or releases the stream between
        // connections and a pointer kept here would dangle.
        const CameraStream* camera = m_window.camera();
        if (!camera)
            return;
        const QImage frame = camera->frame();
        if (frame.isNull())
            return;
        // A 640 x 480 frame in the 560 x 366 canvas is limited by the height (366 / 480 = 0.7625)
        // and becomes 488 x 366; centring then leaves 36 pixels free on either side.
        QSize size = frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(rect().center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame);
    }

private:
    const winCameraCapture& m_window;
};

} // namespace

winCameraCapture::winCameraCapture()
{
    // Holds until the window opens; Event_Opening then builds the title from the main window's
    // WindowTitles.
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - Camera Capture"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
    CreateControls();
}

winCameraCapture::~winCameraCapture() = default;

void winCameraCapture::CreateControls()
{
    using namespace FormControls;
    Canvas1 = new CameraPreview(this, *this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(271, 14, 560, 366);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(20, 14, 239, 366);
    List->setColumnCount(1);
    List->setHeaderLabels({QStringLiteral("Name")});
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setFont(FormControls::font(0, false));
    List->setFocusPolicy(Qt::ClickFocus);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    ConnectButton = button(this, "ConnectButton", QStringLiteral("Connect"), {20, 392, 239, 29}, QColor(255, 255, 128));
    ConnectButton->setEnabled(false);
    ConnectButton->setFocusPolicy(Qt::NoFocus);
    btnGetPicture = button(this, "btnGetPicture", QStringLiteral("Get Picture"), {746, 392, 85, 29},
                           QColor(128, 255, 128));
    btnGetPicture->setEnabled(false);
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"), {674, 392, 60, 29}, QColor(255, 128, 128));
    lblStatus = label(this, "lblStatus", QString(), {271, 396, 390, 20}, 12, false);
    widenLeftToText(btnGetPicture);

    using A = Anchors;
    // The anchors get the design size, the one for which the geometries above are written.
    m_anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    m_anchors->add(Canvas1, A::Left | A::Top | A::Right);
    m_anchors->add(List, A::Left | A::Top | A::Bottom);
    m_anchors->add(ConnectButton, A::Left | A::Bottom);
    m_anchors->add(btnGetPicture, A::Right | A::Bottom);
    m_anchors->add(btnCancel, A::Right | A::Bottom);
    m_anchors->add(lblStatus, A::Left | A::Bottom);

    connect(List, &QTreeWidget::itemSelectionChanged, this, &winCameraCapture::List_SelectionChanged);
    connect(ConnectButton, &QPushButton::clicked, this, &winCameraCapture::ConnectButton_Pressed);
    connect(btnGetPicture, &QPushButton::clicked, this, &winCameraCapture::btnGetPicture_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winCameraCapture::btnCancel_Pressed);
}

void winCameraCapture::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Camera Capture"));
    m_devices = CameraSystem::instance().devices();
    for (const CameraDevice& device : m_devices)
        new QTreeWidgetItem(List, {device.description}); // item text is plain text
    if (m_devices.isEmpty())
        lblStatus->setText(QStringLiteral("No camera was found."));
}

void winCameraCapture::List_SelectionChanged()
{
    // Runs for a lost selection too, so Connect goes back to disabled when no row is left
    // selected.
    ConnectButton->setEnabled(!List->selectedItems().isEmpty());
}

void winCameraCapture::ConnectButton_Pressed()
{
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = List->indexOfTopLevelItem(selected.first());
    // The row is used as an index into m_devices below, so a row without a matching device must
    // stop here.
    if (row < 0 || row >= m_devices.size())
        return;
    // A streaming device cannot be opened twice: the running one goes first.
    CloseInterfaces();
    std::unique_ptr<CameraStream> camera = CameraSystem::instance().open(m_devices[row]);
    if (!camera) {
        qCWarning(lcAcquire).noquote() << "camera could not be opened:" << m_devices[row].description;
        return;
    }
    qCInfo(lcAcquire).noquote() << "camera:" << m_devices[row].description;
    m_camera = std::move(camera);
    // Connected before start() so that the first frame already causes a repaint. The connection
    // ends with the stream object, so connecting again does not pile up repaints. qOverload picks
    // the update() without arguments.
    connect(m_camera.get(), &CameraStream::frameChanged, Canvas1, qOverload<>(&QWidget::update));
    m_camera->start();
    btnGetPicture->setEnabled(true);
}

void winCameraCapture::btnGetPicture_Pressed()
{
    // No stream and a stream without a frame yet both give a null image and take the same way out
    // below.
    const QImage frame = m_camera ? m_camera->frame() : QImage();
    if (frame.isNull()) {
        qCWarning(lcAcquire) << "No picture? the camera has given no frame";
        reject();
        return;
    }
    winImageViewer& main = mainWindow();
    // The size fields, the size label and the picture describe the same frame, so they are set
    // together, before the dialog closes.
    main.ImageHeight = frame.height();
    main.ImageWidth = frame.width();
    main.lblHeightWidth->setText(winImageViewer::sizeText(frame.width(), frame.height()));
    main.mypict = frame.convertToFormat(QImage::Format_ARGB32);
    confirm();
}

void winCameraCapture::Event_Minimized()
{
    // The stream is stopped but kept, so that maximising can start it again without opening the
    // device anew.
    if (m_camera)
        m_camera->stop();
}

void winCameraCapture::Event_Maximized()
{
    // Also reached when a window that was not minimised is maximised, so start() can meet a stream
    // that is already running.
    if (m_camera)
        m_camera->start();
}

void winCameraCapture::changeEvent(QEvent* event)
{
    DialogFrame::changeEvent(event);
    // The new state is already in place when this event arrives. A maximised window that gets
    // minimised carries both flags, which is why the minimised test has to come first.
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Restoring runs nothing: a minimised preview stays stopped until maximised.
    if (windowState() & Qt::WindowMinimized)
        Event_Minimized();
    else if (windowState() & Qt::WindowMaximized)
        Event_Maximized();
}

void winCameraCapture::CloseInterfaces()
{
    // Runs before each new connection and on every close, so having no camera is a normal case.
    if (!m_camera)
        return;
    m_camera->stop();
    // Released before the repaint is requested: the next paint then finds no camera and leaves the
    // canvas blank instead of showing the last frame.
    m_camera.reset();
    Canvas1->update();
}

void winCameraCapture::done(int result)
{
    CloseInterfaces();
    DialogFrame::done(result);
}
