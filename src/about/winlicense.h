#pragma once
#include <QWidget>

#include "platform/sharedinstance.h"

class QPlainTextEdit;
class QPushButton;

// The licence agreement in one resizable text above an OK button that closes
// the window. The text is composed as the window opens, so a window built
// again after OK shows it composed afresh.
class winLicense : public QWidget, public SharedInstance<winLicense> {
    Q_OBJECT
    friend class SharedInstance<winLicense>;

public:
    QPlainTextEdit* txtLicense = nullptr;
    QPushButton* btnOK = nullptr;

    // The one licence window, shown and brought to the front; centred on the
    // screen when it has just been built.
    static winLicense* showShared();

    void btnOK_Pressed();
    void Event_Opening();

protected:
    winLicense();
};
