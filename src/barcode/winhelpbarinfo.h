#pragma once
#include <QWidget>

#include "platform/sharedinstance.h"

class QPushButton;
class QTextEdit;

// The barcode help window: a fixed 870 x 600 page of what the program reads
// and writes, read-only, closed only by its OK button (no title-bar
// buttons). Modeless; one window while it is open, a new one after OK.
class winHelpBarInfo : public QWidget, public SharedInstance<winHelpBarInfo> {
    Q_OBJECT
    friend class SharedInstance<winHelpBarInfo>;

public:
    QPushButton* btnOK = nullptr;
    QTextEdit* txtBarcodeSymbologies = nullptr;

    // The shared window shown and brought forward; a new one is centred over `over`.
    static winHelpBarInfo* showShared(QWidget* over = nullptr);

    void btnOK_Pressed();
    void txtBarcodeSymbologies_Opening();
    void Event_Opening();

protected:
    winHelpBarInfo();

private:
    void CreateControls();
};
