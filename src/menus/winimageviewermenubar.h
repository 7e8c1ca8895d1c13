#pragma once
#include <QList>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// One item of a menu tree as data: the table drives the items, the lookups by
// name and the handler binding.
struct MenuItemSpec {
    const char* name;
    const char* caption;  // "-" makes a separator
    const char* shortcut; // nullptr: none
    bool visible;
    const char* parent;   // nullptr: a top-level menu
    int index;            // -1: none
};

// The main window's menu bar. Qt cannot share one bar between windows, so each
// window that needs it builds its own from the one description.
class winImageViewerMenuBar {
public:
    static const QList<MenuItemSpec>& items();

    // Builds the menu tree on a new bar owned by parent. Each QAction carries
    // its item's name as objectName (and its index, if any, as property "index").
    static QMenuBar* build(QWidget* parent);

    // The item of that name (and index, when one is given) on the bar, or nullptr.
    static QAction* find(const QMenuBar* bar, const QString& name, int index = -1);
};
