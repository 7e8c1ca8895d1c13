#include "document/pdfviewer.h"

#include "platform/ownmodule.h"

#include <memory>

PdfViewer& PdfViewer::instance()
{
    // Never destroyed: the windows it opens go with the application.
    static PdfViewer* viewer = nullptr;
    if (!viewer)
        viewer = OwnModule::make<PdfViewer>(kPdfViewModule, kMakePdfViewer).release();
    return *viewer;
}
