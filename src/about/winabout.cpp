/*
 * Lays out the About window at fixed positions, fills in the program's name, version and
 * authorship, and answers its buttons and pressable labels. The constructor makes the controls,
 * connects them and calls Event_Opening() last, since that writes into the labels. showShared() is
 * the way in and works on the shared instance, so the texts are set once for each window built,
 * not at each showing. The web pages and the licence window are opened inside ErrorBoundary::run.
 */
#include "about/winabout.h"

#include "about/abouttexts.h"
#include "about/buildsettings.h"
#include "about/winlicense.h"
#include "app/projectpictures.h"
#include "app/zelvinocr.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/pressablelabel.h"
#include "platform/ui.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

// A top-level window without a parent. The customised hints ask for a title bar only, with no
// close button, so OK is the visible way out.
winAbout::winAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("winAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The size is fixed because the controls sit at absolute positions and nothing lays them out
    // again.
    setFixedSize(234, 398);

    lblProgramName = FormControls::label(this, "lblProgramName", QStringLiteral("Program Name"),
                                         QRect(10, 7, 212, 35), 20, false);
    lblVersionNumber = FormControls::label(this, "lblVersionNumber", QStringLiteral("Version Number"),
                                           QRect(10, 54, 212, 27), 16, false);
    lblCopywrite = FormControls::label(this, "lblCopywrite", QStringLiteral("Copywrite Information\n"),
                                       QRect(10, 93, 212, 59), 12, false);
    // The authorship text has several lines, and a long one wraps within the label instead of
    // being cut off.
    lblCopywrite->setWordWrap(true);
    lblCopywrite->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = FormControls::pushButton(this, "Button1", QStringLiteral("OK"), QRect(81, 356, 80, 22), 12, true);
    // Return presses OK: the one default button of the window.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &winAbout::Button1_Pressed);

    lblLink = new PressableLabel(this);
    FormControls::setUpLabel(lblLink, "lblLink", AboutTexts::linkText(BuildSettings::MakerWebPageURL),
                             QRect(20, 198, 200, 20), 0, false, QColor(0, 0, 255));
    // Read back after setUpLabel(), so that only the underline is added to the font the label has
    // by then.
    QFont linkFont = lblLink->font();
    linkFont.setUnderline(true);
    lblLink->setFont(linkFont);
    lblLink->setCursor(Qt::PointingHandCursor);
    connect(lblLink, &PressableLabel::MouseDown, this, &winAbout::lblLink_MouseDown);

    imgDonate = new PressableLabel(this);
    FormControls::setUpLabel(imgDonate, "imgDonate", QString(), QRect(20, 239, 190, 105), 0, false);
    imgDonate->setAlignment(Qt::AlignCenter);
    // A missing picture leaves the area empty; the window is built all the same.
    const QImage& donate = DonatePayPal();
    if (!donate.isNull())
        imgDonate->setPixmap(QPixmap::fromImage(donate));
    imgDonate->setCursor(Qt::PointingHandCursor);
    connect(imgDonate, &PressableLabel::MouseDown, this, &winAbout::imgDonate_MouseDown);

    btnLicense = FormControls::pushButton(this, "btnLicense", QStringLiteral("License Agreement"),
                                          QRect(52, 164, 130, 22), 12, true);
    // Wide enough for its caption in our font, and still centred.
    FormControls::widenToText(btnLicense);
    // Must follow widenToText(), which can change the width. A button grown to 150 pixels in the
    // 234 pixel window goes to x = 42; its height on the window stays.
    btnLicense->move((width() - btnLicense->width()) / 2, btnLicense->y());
    connect(btnLicense, &QPushButton::clicked, this, &winAbout::btnLicense_Pressed);

    Event_Opening();
}

winAbout* winAbout::showShared()
{
    bool created = false;
    winAbout* window = instance(&created);
    // Only a new window is centred; one that was shown before stays where the user moved it.
    if (created) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    window->raise();
    window->activateWindow();
    return window;
}

void winAbout::keyPressEvent(QKeyEvent* event)
{
    // Qt presses a default button by itself only in a QDialog, and this is a plain QWidget, so the
    // keys are handled here.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out. With Ctrl, Shift or Alt
    // held, the key goes on to QWidget.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Goes through the clicked signal, so the keys and the mouse end in the same
        // Button1_Pressed().
        Button1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void winAbout::Event_Opening()
{
    ZelvinOCR* app = App();
    lblProgramName->setText(AboutTexts::programName(app->ExecutableFile()));
    lblVersionNumber->setText(AboutTexts::versionText(app->MajorVersion, app->MinorVersion, app->BugVersion));
    lblCopywrite->setText(AboutTexts::authorshipText());
}

void winAbout::Button1_Pressed()
{
    hide();
}

bool winAbout::lblLink_MouseDown(int, int)
{
    ErrorBoundary::run([] { Ui::instance().openUrl(QUrl(BuildSettings::MakerWebPageURL)); });
    return false;
}

bool winAbout::imgDonate_MouseDown(int, int)
{
    ErrorBoundary::run([] { Ui::instance().openUrl(QUrl(BuildSettings::DonationPageURL)); });
    return false;
}

void winAbout::btnLicense_Pressed()
{
    // Building the licence window can throw, as licenseTemplate() does when its resource cannot be
    // read; the boundary keeps that inside this handler's call.
    ErrorBoundary::run([] { winLicense::showShared(); });
}
