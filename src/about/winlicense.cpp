/*
 * Shows the licence agreement read-through in a resizable window, with an OK button below the
 * text. The constructor builds and anchors the controls, then Event_Opening() composes the
 * agreement and puts it into the text box, so it has to run after txtLicense exists. showShared()
 * obtains the shared window, centres it if it is new and brings it to the front.
 */
#include "about/winlicense.h"

#include "about/abouttexts.h"
#include "app/zelvinocr.h"
#include "platform/anchors.h"
#include "platform/formcontrols.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

winLicense::winLicense()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("winLicense"));
    setWindowTitle(QStringLiteral("License Agreement"));
    resize(600, 576);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    txtLicense = new QPlainTextEdit(this);
    txtLicense->setObjectName(QStringLiteral("txtLicense"));
    // Leaves a strip of 39 pixels below the text in the 576 pixel window, where the OK button
    // sits.
    txtLicense->setGeometry(0, 0, 600, 537);
    txtLicense->setFont(FormControls::font(14, false));
    QPalette palette = txtLicense->palette();
    // Both groups are set so that the text stays black on white when the window loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    txtLicense->setPalette(palette);
    txtLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLicense->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at the width of the box, so the horizontal scroll bar switched off above is not
    // needed.
    txtLicense->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // No tab characters: Tab moves on, and a click alone focuses the text.
    txtLicense->setTabChangesFocus(true);
    txtLicense->setFocusPolicy(Qt::ClickFocus);

    btnOK = FormControls::okButton(this, QRect(505, 543, 84, 24));
    QFont okFont = QFont(QStringLiteral("Monospace"));
    // Where no family called Monospace is installed, the hint leads Qt to another typewriter face.
    okFont.setStyleHint(QFont::TypeWriter);
    okFont.setPixelSize(15);
    okFont.setBold(true);
    btnOK->setFont(okFont);
    connect(btnOK, &QPushButton::clicked, this, &winLicense::btnOK_Pressed);

    // The same size as in resize() above, for which both rectangles were laid out; change them
    // together. The text is tied to all four sides, the button to the lower right corner.
    auto* anchors = new Anchors(this, QSize(600, 576));
    anchors->add(txtLicense, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    anchors->add(btnOK, Anchors::Right | Anchors::Bottom);

    Event_Opening();
}

winLicense* winLicense::showShared()
{
    bool created = false;
    winLicense* window = instance(&created);
    // A window that already existed keeps the place and size the user gave it.
    if (created) {
        // Placed as the main window is: centred on the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void winLicense::btnOK_Pressed()
{
    close();
}

void winLicense::Event_Opening()
{
    // The executable's base name serves as the title, so "/opt/ZelvinOCR.exe" puts "ZelvinOCR"
    // into the agreement. An unreadable template throws here, and so out of the constructor.
    txtLicense->setPlainText(AboutTexts::licenseAgreement(AboutTexts::programName(App()->ExecutableFile())));
}
