// The module's entry: the program's PdfViewer, done by winPDFView.
#include "document/pdfviewer.h"
#include "document/winpdfview.h"

#include <QString>

namespace {

class WindowPdfViewer final : public PdfViewer {
public:
    void show(const QString& file) override
    {
        winPDFView* view = winPDFView::instance();
        view->LoadPDF(file);
        view->show();
        view->raise();
        view->activateWindow();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT PdfViewer* zelvinMakePdfViewer()
{
    return new WindowPdfViewer;
}
