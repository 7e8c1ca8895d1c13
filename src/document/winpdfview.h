#pragma once
#include <QWidget>

#include "platform/sharedinstance.h"

class QPdfDocument;
class QPdfView;

// Shows an exported PDF file inside the program. Only displays: no commands.
class winPDFView : public QWidget, public SharedInstance<winPDFView> {
    Q_OBJECT
    friend class SharedInstance<winPDFView>;

public:
    QPdfView* PDFViewer = nullptr;

    // The document on view (tests read its pages).
    QPdfDocument* document() const { return m_document; }

    void Event_Opening();
    // Replaces the shown file; an empty name or anything but a local file is ignored.
    void LoadPDF(const QString& file);

protected:
    winPDFView();

private:
    QPdfDocument* m_document = nullptr;
};
