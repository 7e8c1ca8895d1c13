#include "document/winpdfview.h"

#include "app/winimageviewer.h"
#include "platform/anchors.h"
#include "platform/logging.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QUrl>
#include <QWindow>

winPDFView::winPDFView()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("winPDFView"));
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - PDF View"));
    resize(870, 600);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    m_document = new QPdfDocument(this);
    PDFViewer = new QPdfView(this);
    PDFViewer->setObjectName(QStringLiteral("PDFViewer"));
    PDFViewer->setGeometry(0, 0, 870, 600);
    PDFViewer->setFocusPolicy(Qt::NoFocus);
    PDFViewer->setPageMode(QPdfView::PageMode::MultiPage);
    PDFViewer->setZoomMode(QPdfView::ZoomMode::FitInView);
    PDFViewer->setDocument(m_document);
    auto* anchors = new Anchors(this, QSize(870, 600));
    anchors->add(PDFViewer, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);

    // Opens centred on the main screen. Its frame counts too: the native
    // window is made first so the frame it will get is known where the
    // window system tells it before the window shows.
    if (const QScreen* main = QGuiApplication::primaryScreen()) {
        create();
        const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        QRect frame = geometry().marginsAdded(margins);
        frame.moveCenter(main->availableGeometry().center());
        move(frame.topLeft());
    }
    Event_Opening();
}

void winPDFView::Event_Opening()
{
    const winImageViewer* main = winImageViewer::existing();
    setWindowTitle((main ? main->WindowTitles : QString()) + QStringLiteral(" - PDF View"));
}

void winPDFView::LoadPDF(const QString& file)
{
    if (file.isEmpty())
        return;
    // Only a local file is read; a URL-looking name is refused.
    const QUrl url(file);
    if (url.isValid() && url.scheme().size() > 1 && !url.isLocalFile()) {
        qCWarning(lcDocument).noquote() << "PDF view: not a local file:" << file;
        return;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(file).absoluteFilePath();
    const QPdfDocument::Error error = m_document->load(path);
    if (error != QPdfDocument::Error::None)
        qCWarning(lcDocument).noquote() << "PDF view: cannot show" << path << "error" << int(error);
}
