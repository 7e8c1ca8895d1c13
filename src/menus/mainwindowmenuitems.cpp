// The main window's accessors of its menu items, found by name on its own bar.
#include "app/winimageviewer.h"

#include "menus/winimageviewermenubar.h"
#include "platform/errors.h"

#include <QAction>

// Throws instead of returning null, so the accessors generated below always hand back a real
// action and their callers need no null check.
QAction* winImageViewer::menuItem(const QString& name) const
{
    QAction* item = winImageViewerMenuBar::find(m_menuBar, name);
    if (!item)
        throw NilObjectError(QStringLiteral("No menu item named ") + name);
    return item;
}

QAction* winImageViewer::menuItem(const QString& name, qint64 index) const
{
    QAction* item = winImageViewerMenuBar::find(m_menuBar, name, index);
    if (!item)
        throw NilObjectError(QStringLiteral("No menu item named ") + name + QStringLiteral(" with index ")
                             + QString::number(index));
    return item;
}

// Method name and looked-up name come from the same token: a row named X gives X() returning
// menuItem("X"). A name repeated in the same form would define one method twice and not compile.
// Parent, caption, shortcut and visibility play no part here.
#define MENU_ITEM(name) \
    QAction* winImageViewer::name() const { return menuItem(QStringLiteral(#name)); }
// Rows with an index get an accessor that takes one and throws when no item of that name carries
// it.
#define MENU_ITEM_AT(name) \
    QAction* winImageViewer::name(qint64 index) const { return menuItem(QStringLiteral(#name), index); }
#define MENU_BAR(name, caption) MENU_ITEM(name)
#define MENU_SUB(name, parent, caption) MENU_ITEM(name)
#define MENU_SUB_AT(name, parent, caption, idx) MENU_ITEM_AT(name)
#define MENU_SEP(name, parent, visible) MENU_ITEM(name)
#define MENU_CMD(name, parent, caption, shortcut, visible) MENU_ITEM(name)
#define MENU_CMD_AT(name, parent, caption, idx) MENU_ITEM_AT(name)
#include "menus/mainmenu_table.inc"
#undef MENU_ITEM
#undef MENU_ITEM_AT
