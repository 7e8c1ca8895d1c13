#pragma once
class QString;

// What the program asks of the PDF view window (winPDFView). The window
// lives in the module "zelvin-pdfview" with Qt PDF, so that start-up never
// loads Qt PDF and its widgets; only the first export does.
class PdfViewer {
public:
    virtual ~PdfViewer() = default;

    // The viewer, its module loaded on the first call; from the main thread.
    // Throws UserError when the module cannot be loaded (and tries again at
    // the next call).
    static PdfViewer& instance();

    // Shows the file in the open view window, or in a new one centred on the
    // main screen, and brings it to the front.
    virtual void show(const QString& file) = 0;
};

// The module's entry, a `PdfViewer* ()`: the viewer, owned by the caller.
inline constexpr const char* kPdfViewModule = "zelvin-pdfview";
inline constexpr const char* kMakePdfViewer = "zelvinMakePdfViewer";
