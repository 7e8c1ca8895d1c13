/*
 * Turns a flat list of item descriptions into a Qt menu tree, finds its actions again and routes
 * their triggers to handlers. Building stamps each action with its item's name and, where there is
 * one, its index; the lookups and the binding rely on those stamps alone. The main window's table
 * and the shorter lists of other windows go through the same builder. Nothing is remembered
 * between calls, so the bar itself is the only record of what was built.
 */
#include "menus/winimageviewermenubar.h"

#include "platform/errorboundary.h"
#include "platform/errors.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <memory>

namespace {

// Each macro fills in the columns its row form leaves out: a MENU_SUB row becomes visible, without
// shortcut and with index -1. The parent is stringised too, and that text must equal the name of
// an earlier menu row.
const QList<MenuItemSpec> kItems = {
#define MENU_BAR(name, caption) {#name, caption, "", true, nullptr, -1, MenuItemSpec::Menu},
#define MENU_SUB(name, parent, caption) {#name, caption, nullptr, true, #parent, -1, MenuItemSpec::Submenu},
#define MENU_SUB_AT(name, parent, caption, idx) {#name, caption, nullptr, true, #parent, idx, MenuItemSpec::Submenu},
#define MENU_SEP(name, parent, visible) {#name, "-", nullptr, visible, #parent, -1, MenuItemSpec::Separator},
#define MENU_CMD(name, parent, caption, shortcut, visible) {#name, caption, shortcut, visible, #parent, -1, MenuItemSpec::Command},
#define MENU_CMD_AT(name, parent, caption, idx) {#name, caption, "", true, #parent, idx, MenuItemSpec::Command},
#include "menus/mainmenu_table.inc"
};

} // namespace

const QList<MenuItemSpec>& winImageViewerMenuBar::items()
{
    return kItems;
}

QMenuBar* winImageViewerMenuBar::build(QWidget* parent)
{
    return build(parent, kItems);
}

// Built afresh on each call and independent of kItems, so other files can use it while
// initialising their own static tables, whatever the order.
QList<MenuItemSpec> winImageViewerMenuBar::textEditMenu()
{
    using K = MenuItemSpec;
    return {
        {"EditMenu", "&Edit", "", true, nullptr, -1, K::Menu},
        {"EditUndo", "&Undo", "Ctrl+Z", true, "EditMenu", -1, K::Command},
        {"EditSeparator1", "-", nullptr, true, "EditMenu", -1, K::Separator},
        {"EditCut", "Cu&t", "Ctrl+X", true, "EditMenu", -1, K::Command},
        {"EditCopy", "&Copy", "Ctrl+C", true, "EditMenu", -1, K::Command},
        {"EditPaste", "&Paste", "Ctrl+V", true, "EditMenu", -1, K::Command},
        {"EditClear", "&Delete", "", true, "EditMenu", -1, K::Command},
        {"EditSeparator2", "-", nullptr, true, "EditMenu", -1, K::Separator},
        {"EditSelectAll", "Select &All", "Ctrl+A", true, "EditMenu", -1, K::Command},
    };
}

QMenuBar* winImageViewerMenuBar::build(QWidget* parent, const QList<MenuItemSpec>& items)
{
    // Owned here until complete: a failed build leaves no half-made bar behind.
    auto bar = std::make_unique<QMenuBar>(parent);
    // Holds the menus made so far. It fills as the list is walked, so a row placed before its
    // parent finds no holder and the build throws.
    QHash<QString, QMenu*> menus;
    for (const MenuItemSpec& item : items) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromUtf8(item.caption);
        QMenu* holder = nullptr;
        if (item.kind != MenuItemSpec::Menu) {
            holder = item.parent ? menus.value(QString::fromLatin1(item.parent)) : nullptr;
            if (!holder)
                throw NilObjectError(QStringLiteral("No menu named ") + QString::fromLatin1(item.parent)
                                     + QStringLiteral(" for the item ") + name);
        }

        QAction* action = nullptr;
        switch (item.kind) {
        case MenuItemSpec::Menu:
        case MenuItemSpec::Submenu: {
            // Only a Menu row reaches this point without a holder, and that is what puts it on the
            // bar itself.
            QMenu* menu = holder ? holder->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            // A menu is represented by its own action, so the naming, index and visibility steps
            // below serve menus and commands alike. The QMenu shares the name, but lookups ask for
            // QAction and do not hit it.
            action = menu->menuAction();
            break;
        }
        case MenuItemSpec::Separator:
            action = holder->addSeparator();
            break;
        case MenuItemSpec::Command:
            action = holder->addAction(caption);
            break;
        }
        action->setObjectName(name);
        // Index 0 is a real index. A negative one leaves the property unset, which keeps the item
        // out of indexed lookups.
        if (item.index >= 0)
            action->setProperty("index", qint64(item.index));
        action->setVisible(item.visible);
        // Tests for null before reading the first character, as separators and submenus have no
        // string at all. Portable text makes "Ctrl+Z" parse the same in any locale.
        if (item.shortcut && *item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText));
    }
    // From here the parent widget alone owns the bar.
    return bar.release();
}

QAction* winImageViewerMenuBar::find(const QMenuBar* bar, const QString& name)
{
    // Qt takes an empty name as "any child"; no item is nameless.
    if (!bar || name.isEmpty())
        return nullptr;
    // The search is recursive, so items deep in submenus are reached as well as the menus on the
    // bar.
    return bar->findChild<QAction*>(name);
}

QAction* winImageViewerMenuBar::find(const QMenuBar* bar, const QString& name, qint64 index)
{
    if (!bar || name.isEmpty())
        return nullptr;
    const auto candidates = bar->findChildren<QAction*>(name);
    for (QAction* action : candidates) {
        const QVariant value = action->property("index");
        // Without the validity test an item that has no index would read as 0 and wrongly match a
        // search for index 0.
        if (value.isValid() && value.toLongLong() == index)
            return action;
    }
    return nullptr;
}

// Keeps the pointer, not a copy of the table, so handlers added or replaced after binding still
// take effect. Destroying context drops the connections, and with them the use of the pointer.
void winImageViewerMenuBar::bind(const QMenuBar* bar, QObject* context, const Handlers* handlers)
{
    const auto items = bar->findChildren<QAction*>();
    for (QAction* item : items) {
        if (item->objectName().isEmpty())
            continue;
        QObject::connect(item, &QAction::triggered, context, [item, handlers] {
            const auto found = handlers->constFind(item->objectName());
            if (found == handlers->constEnd())
                return;
            // Copied so that the running handler stays alive even if it changes its own entry in
            // the table.
            const auto handler = found.value();
            const qint64 index = item->property("index").toLongLong();
            ErrorBoundary::run([&] { handler(index); });
        });
    }
}
