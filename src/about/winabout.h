#pragma once
#include <QWidget>

#include "platform/sharedinstance.h"

class PressableLabel;
class QLabel;
class QPushButton;

// The program's name, version and authorship, a link to the maker's page, a
// donate picture and the licence agreement. Built hidden; OK hides it, so the
// next Help > About shows the same window with the texts of its first opening.
class winAbout : public QWidget, public SharedInstance<winAbout> {
    Q_OBJECT
    friend class SharedInstance<winAbout>;

public:
    QLabel* lblProgramName = nullptr;
    QLabel* lblVersionNumber = nullptr;
    QLabel* lblCopywrite = nullptr;
    QPushButton* Button1 = nullptr;
    PressableLabel* imgDonate = nullptr;
    QPushButton* btnLicense = nullptr;

    // The one About window, shown and brought to the front; centred on the
    // screen when it has just been built.
    static winAbout* showShared();

    void Button1_Pressed();
    bool lblLink_MouseDown(int x, int y);
    bool imgDonate_MouseDown(int x, int y);
    void btnLicense_Pressed();
    void Event_Opening();

protected:
    winAbout();
    // Return and Enter press the default button, as in a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PressableLabel* lblLink = nullptr;
};
