#pragma once
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenuBar;
class QObject;
class QWidget;

// One item of a menu tree as data: the table drives the items, the lookups by
// name and the handler binding.
struct MenuItemSpec {
    enum Kind { Menu, Submenu, Separator, Command };

    const char* name;
    const char* caption;  // kept with its '&' access-key marker
    const char* shortcut; // nullptr: none set (separators, submenus); "": none
    bool visible;
    const char* parent;   // nullptr: a menu on the bar
    int index;            // -1: none
    Kind kind;
};

// The main window's menu bar. Qt cannot share one bar between windows, so each
// window that needs it builds its own from the one description.
class winImageViewerMenuBar {
public:
    // Every item, parents before their children, each menu's items in order.
    static const QList<MenuItemSpec>& items();

    // Builds the menu tree on a new bar owned by parent. Each QAction carries
    // its item's name as objectName (and its index, if any, as property "index").
    // Throws NilObjectError, and keeps no partial bar, when a parent is missing.
    static QMenuBar* build(QWidget* parent);
    static QMenuBar* build(QWidget* parent, const QList<MenuItemSpec>& items);

    // The Edit menu of the windows that show text (OCR result, translation):
    // Undo, Cut, Copy, Paste, Delete and Select All on their usual keys.
    static QList<MenuItemSpec> textEditMenu();

    // The item of that name on the bar (hidden and disabled ones included), or nullptr.
    static QAction* find(const QMenuBar* bar, const QString& name);
    // The item of that name that carries that index, or nullptr.
    static QAction* find(const QMenuBar* bar, const QString& name, qint64 index);

    // A window's handlers by item name; each gets the chosen item's index.
    using Handlers = QHash<QString, std::function<bool(qint64 index)>>;
    // Runs the named item's handler when an item of the bar is chosen; items
    // without a handler do nothing and no exception leaves the handler.
    // `handlers` belongs to `context` and lives as long as it.
    static void bind(const QMenuBar* bar, QObject* context, const Handlers* handlers);
};
