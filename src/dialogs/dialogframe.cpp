/*
 * Runs a fixed-size modal dialog. Layout sets the window's properties, ShowModal runs the opening,
 * places the window and waits for it to close, and the answer goes out through the main window's
 * ModalResult.
 */
#include "dialogs/dialogframe.h"

#include "app/winimageviewer.h"

#include <QScreen>

void DialogFrame::Layout(const Form& form)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.closeAndMinimise)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(form.title);
    setFixedSize(form.width, form.height);
    m_location = form.location;
}

winImageViewer& DialogFrame::mainWindow()
{
    return *winImageViewer::instance();
}

void DialogFrame::ShowModal()
{
    mainWindow().ModalResult = 0;
    Event_Opening();
    // Comes after Event_Opening, so the frame size being centred is the one the opening leaves.
    placeOnOpening();
    int result = 0;
    showModal(result);
    // A shared instance deletes itself on closing: nothing of it may be used from here on.
    mainWindow().ModalResult = result;
}

void DialogFrame::btnCancel_Pressed()
{
    reject();
}

void DialogFrame::placeOnOpening()
{
    if (m_location == Location::Default)
        return;
    const QWidget& main = mainWindow();
    QRect area;
    if (m_location == Location::OverMainWindow)
        area = main.frameGeometry();
    else if (const QScreen* screen = main.screen())
        area = screen->availableGeometry();
    // With no screen the rectangle stays empty, and the dialog is left where Qt puts it.
    if (area.isEmpty())
        return;
    QRect frame(QPoint(0, 0), frameGeometry().size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
