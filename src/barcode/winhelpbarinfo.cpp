/*
 * Shows a read-only help page in a window of fixed size. The constructor creates the controls, has
 * HelpPage write into the text edit's document and then sets the title; showShared obtains the
 * shared instance and shows it, and OK closes it.
 */
#include "barcode/winhelpbarinfo.h"

#include "app/winimageviewer.h"
#include "barcode/helppage.h"
#include "platform/formcontrols.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

// CustomizeWindowHint with just the title hint leaves out the title-bar buttons. CreateControls
// has to run first, because txtBarcodeSymbologies_Opening writes into the document of the text
// edit made there.
winHelpBarInfo::winHelpBarInfo()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("winHelpBarInfo"));
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - Barcode Symbology"));
    setFixedSize(870, 600);
    CreateControls();
    txtBarcodeSymbologies_Opening();
    Event_Opening();
}

void winHelpBarInfo::CreateControls()
{
    btnOK = FormControls::okButton(this, {790, 561, 60, 29});
    connect(btnOK, &QPushButton::clicked, this, &winHelpBarInfo::btnOK_Pressed);

    txtBarcodeSymbologies = new QTextEdit(this);
    txtBarcodeSymbologies->setObjectName(QStringLiteral("txtBarcodeSymbologies"));
    txtBarcodeSymbologies->setGeometry(0, 1, 870, 551);
    txtBarcodeSymbologies->setReadOnly(true);
    txtBarcodeSymbologies->setAcceptRichText(false);
    txtBarcodeSymbologies->setTabChangesFocus(true);
    txtBarcodeSymbologies->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBarcodeSymbologies->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtBarcodeSymbologies->setLineWrapMode(QTextEdit::WidgetWidth);
    txtBarcodeSymbologies->setFont(FormControls::font(12, false));
    QPalette palette = txtBarcodeSymbologies->palette();
    // The disabled group is included, so the page stays black on white in each state of the
    // window.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    txtBarcodeSymbologies->setPalette(palette);
}

winHelpBarInfo* winHelpBarInfo::showShared(QWidget* over)
{
    // instance reports through this flag whether it has just made the window; showSharedWindow
    // needs to know, since a new window is centred while an open one is just brought forward.
    bool created = false;
    winHelpBarInfo* window = instance(&created);
    showSharedWindow(window, over, created);
    return window;
}

void winHelpBarInfo::btnOK_Pressed()
{
    close();
}

void winHelpBarInfo::txtBarcodeSymbologies_Opening()
{
    HelpPage::compose(*txtBarcodeSymbologies->document());
    // The page opens at its first heading, not where composing ended.
    txtBarcodeSymbologies->moveCursor(QTextCursor::Start);
}

void winHelpBarInfo::Event_Opening()
{
    // Asks for an existing main window and does not create one. Without it the title from the
    // constructor stays.
    if (const winImageViewer* main = winImageViewer::existing())
        setWindowTitle(main->WindowTitles + QStringLiteral(" - Barcode Symbology"));
}
