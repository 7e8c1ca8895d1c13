// The main window's menu handlers, bound by item name.
#include "menus/menuhandlers.h"

#include "app/winimageviewer.h"

#include <QAction>
#include <QMenuBar>

// Built on the first call and constant afterwards. Each row sets exactly one of the two member
// pointers, and AddMenuHandlers chooses the call form by testing which one it is.
const QList<MenuBinding>& mainMenuBindings()
{
    static const QList<MenuBinding> bindings = {
#define MENU_CMD(name, parent, caption, shortcut, visible) {#name, &winImageViewer::_##name##_Action, nullptr},
#define MENU_CMD_AT(name, parent, caption, idx) {#name, nullptr, &winImageViewer::_##name##_Action},
#define MENU_HANDLER_ONLY(name) {#name, &winImageViewer::_##name##_Action, nullptr},
#include "menus/mainmenu_table.inc"
    };
    return bindings;
}

MenuHandlerTable::MenuHandlerTable(winImageViewer* window, QMenuBar* bar)
    : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("menuHandlers"));
    if (!bar)
        return;
    // Every item routes through the table, so what runs is decided by name
    // when the item is chosen.
    const auto items = bar->findChildren<QAction*>();
    // Only items on the bar at this moment are connected; one added later would trigger nothing.
    // Handlers may still be added at any time, because the lookup waits until the item is chosen.
    for (QAction* item : items) {
        if (!item->objectName().isEmpty())
            connect(item, &QAction::triggered, this, [this, item] { dispatch(item); });
    }
}

// The bar counts only on the first call for a window: once a table exists it is returned and the
// argument is ignored.
MenuHandlerTable* MenuHandlerTable::of(winImageViewer* window, QMenuBar* bar)
{
    if (auto* table = window->findChild<MenuHandlerTable*>(QString(), Qt::FindDirectChildrenOnly))
        return table;
    return new MenuHandlerTable(window, bar);
}

void MenuHandlerTable::add(const QString& name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

bool MenuHandlerTable::contains(const QString& name) const
{
    return m_handlers.contains(name);
}

QStringList MenuHandlerTable::names() const
{
    return m_handlers.keys();
}

void MenuHandlerTable::dispatch(QAction* item)
{
    const auto found = m_handlers.constFind(item->objectName());
    if (found == m_handlers.constEnd())
        return; // menus, submenus and separators run nothing
    // A copy: the handler may register a new one under its own name.
    const Handler handler = found.value();
    // An item without the property yields an invalid variant, which reads as 0, so plain commands
    // receive 0 and their wrapper drops it.
    const qint64 index = item->property("index").toLongLong();
    m_window->runCommand([&] { handler(index); });
}

void winImageViewer::AddMenuHandlers()
{
    MenuHandlerTable* table = MenuHandlerTable::of(this, m_menuBar);
    // Overwrites whatever is already registered under a bound name, so a replacement handler has
    // to be added after this has run.
    for (const MenuBinding& binding : mainMenuBindings()) {
        const QString name = QString::fromLatin1(binding.name);
        // Both wrappers give the table one call signature. They capture the window and the member
        // pointer by value, since the loop variable is gone when the item is chosen.
        if (binding.indexed)
            table->add(name, [this, handler = binding.indexed](qint64 index) { return (this->*handler)(index); });
        else
            table->add(name, [this, handler = binding.plain](qint64) { return (this->*handler)(); });
    }
}
