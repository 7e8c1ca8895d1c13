/*
 * Scans a picture into a temporary bitmap file and shows a fitted preview of it beside the
 * buttons. Opening removes a leftover file, starts the scanner layer and draws a prompt. Scan runs
 * the acquisition dialog, writes its picture to the file and only then updates the preview, gives
 * the main window the path in fTemp and enables OK. OK needs the file to exist, and any other way
 * of closing deletes it. Writing and fitting go through BackgroundWork.
 */
#include "acquire/winscanwindows.h"

#include "acquire/scanfile.h"
#include "acquire/scanner.h"
#include "acquire/winscanacquire.h"
#include "app/winimageviewer.h"
#include "dialogs/previewfit.h"
#include "platform/backgroundwork.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/tempfolder.h"
#include "platform/ui.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>

namespace {

// Draws the prompt, then the preview over it, both at the top left, unscaled.
class ScanPreview : public QWidget {
public:
    ScanPreview(QWidget* parent, const winScanWindows& window)
        : QWidget(parent)
        , m_window(window)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Both images can be null: the prompt before the window has opened, the preview before the
        // first scan. A preview smaller than the canvas leaves part of the prompt visible.
        if (!m_window.backdrop.isNull())
            painter.drawImage(0, 0, m_window.backdrop);
        if (!m_window.m_Picture.isNull())
            painter.drawImage(0, 0, m_window.m_Picture);
    }

private:
    const winScanWindows& m_window;
};

} // namespace

winScanWindows::winScanWindows()
{
    // 611 wide: the design width; the canvas is then 440 x 507.
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Scan Image"), Location::OverMainWindow,
            false});
    CreateControls();
}

winScanWindows::~winScanWindows() = default;

void winScanWindows::CreateControls()
{
    using namespace FormControls;
    btnScan = button(this, "btnScan", QStringLiteral("Scan"), {20, 20, 129, 29}, QColor(255, 255, 128));
    Canvas1 = new ScanPreview(this, *this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(161, 8, 440, 507);
    btnOK = okButton(this, {20, 61, 129, 29});
    btnOK->setEnabled(false);
    btnCancel = cancelButton(this, {20, 102, 129, 29});

    connect(btnScan, &QPushButton::clicked, this, &winScanWindows::btnScan_Pressed);
    connect(btnOK, &QPushButton::clicked, this, &winScanWindows::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winScanWindows::btnCancel_Pressed);
}

QString winScanWindows::scanFilePath()
{
    return TempFolder::filePath(QStringLiteral("temp.bmp"));
}

std::array<double, 3> winScanWindows::promptBaselines(int canvasHeight)
{
    // For a canvas 507 high the middle is 253.5 and the baselines are 217.5, 235.5 and 271.5: the
    // first two lines belong together, the third stands apart.
    const double middle = canvasHeight * 0.5;
    return {middle - 36, middle - 18, middle + 18};
}

QImage winScanWindows::promptPicture(QSize canvas)
{
    QImage prompt(canvas, QImage::Format_ARGB32);
    prompt.fill(Qt::white);
    QPainter painter(&prompt);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(255, 0, 0));
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    const std::array<double, 3> y = promptBaselines(canvas.height());
    painter.drawText(QPointF(20, y[0]), QStringLiteral("Press the scan button"));
    painter.drawText(QPointF(20, y[1]), QStringLiteral("to scan an image."));
    painter.drawText(QPointF(20, y[2]), QStringLiteral("Then press OK to keep the image."));
    return prompt;
}

void winScanWindows::Event_Opening()
{
    // A scan that an earlier window left behind is never this window's scan.
    QFile::remove(scanFilePath());
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Scan Image"));
    m_scanner = Scanner::create();
    if (const std::optional<QString> failure = m_scanner->start()) {
        // The window still opens; the null pointer is what makes btnScan_Pressed return at once.
        m_scanner.reset();
        Ui::instance().message(QStringLiteral("Failed to initialize device manager."), this);
    }
    pic = promptPicture(Canvas1->size());
    // pic is replaced by the scan later, while backdrop keeps the prompt for painting underneath.
    backdrop = pic;
    Canvas1->update();
}

void winScanWindows::btnScan_Pressed()
{
    // Without a scanner layer there is nothing to scan with.
    if (!m_scanner)
        return;
    QImage scanned;
    {
        // The inner block destroys the dialog, and with it any worker thread, before the scan is
        // saved. The picture is copied out first because the dialog owns it.
        winScanAcquire acquire(*m_scanner, mainWindow().WindowTitles + QStringLiteral(" - Scanner"), this);
        acquire.exec();
        scanned = acquire.picture();
    }
    // Cancelled or failed: the window keeps what it had.
    if (scanned.isNull())
        return;
    // Saving comes before every other change, so that after a failed write the preview still
    // matches the file on disk.
    if (!keepScan(scanned))
        return;
    pic = scanned;
    SetPicture();
    mainWindow().fTemp = scanFilePath();
    btnOK->setEnabled(true);
}

bool winScanWindows::keepScan(const QImage& scan)
{
    // Written on the worker: a page scanned at 1200 dpi takes most of a second.
    const std::optional<QString> failure = BackgroundWork::run([&scan, path = scanFilePath()] {
        // QSaveFile writes to a temporary file and replaces the target only in commit(). When a
        // step fails, the object is destroyed uncommitted and the earlier scan remains.
        QSaveFile file(path);
        try {
            if (file.open(QIODevice::WriteOnly) && ScanFile::writeBmp(file, scan) && file.commit())
                return std::optional<QString>();
        } catch (const std::bad_alloc&) {
            return std::optional(QStringLiteral("Out of memory"));
        }
        return std::optional(file.errorString());
    });
    if (failure) {
        const QString& why = *failure;
        qCWarning(lcAcquire).noquote() << "the scan could not be written:" << why;
        // The last good scan, if any, stays as it was.
        Ui::instance().message(QStringLiteral("Error saving file: ") + why, this);
        return false;
    }
    return true;
}

void winScanWindows::SetPicture()
{
    if (pic.isNull())
        return;
    // Works on copies of the picture and the canvas size, so the task does not touch the window or
    // its widgets.
    m_Picture = BackgroundWork::run([picture = pic, canvas = Canvas1->size()] {
        return PreviewFit::fittedCopy(picture, canvas);
    });
    Canvas1->update();
}

void winScanWindows::btnOK_Pressed()
{
    // The file can disappear between the scan and this click. OK is then disabled until another
    // scan has been kept, and the window stays open.
    if (!QFile::exists(scanFilePath())) {
        btnOK->setEnabled(false);
        return;
    }
    confirm();
}

void winScanWindows::keyPressEvent(QKeyEvent* event)
{
    // No key presses a button of this window: OK and Cancel are clicked.
    if (event->key() == Qt::Key_Escape) {
        // Accepted without further action, because QDialog would otherwise treat Escape as a
        // rejection and close the window.
        event->accept();
        return;
    }
    DialogFrame::keyPressEvent(event);
}

void winScanWindows::done(int result)
{
    // Only an accepted window leaves the file behind, for the main window to find through fTemp.
    if (result != QDialog::Accepted)
        QFile::remove(scanFilePath());
    // The scanner layer ends with the window.
    m_scanner.reset();
    DialogFrame::done(result);
}
