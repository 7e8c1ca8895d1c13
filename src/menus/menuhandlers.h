#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenuBar;
class winImageViewer;

// One handler of the main window under the item name it is bound to: plain,
// or taking the chosen item's index.
struct MenuBinding {
    const char* name;
    bool (winImageViewer::*plain)();
    bool (winImageViewer::*indexed)(qint64 index);
};

// Every handler that the main window binds, in table order.
const QList<MenuBinding>& mainMenuBindings();

// A window's menu-handler table: item name -> handler. Choosing an item of the
// window's bar runs the handler registered under the item's name, through the
// window's error boundary; a name without a handler runs nothing.
class MenuHandlerTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(qint64 index)>;

    // The window's table, made (and hooked to bar) on first use.
    static MenuHandlerTable* of(winImageViewer* window, QMenuBar* bar);

    // Registers handler under name, replacing an earlier one. The name need
    // not belong to any item.
    void add(const QString& name, Handler handler);
    bool contains(const QString& name) const;
    QStringList names() const;

private:
    MenuHandlerTable(winImageViewer* window, QMenuBar* bar);
    void dispatch(QAction* item);

    winImageViewer* m_window;
    QHash<QString, Handler> m_handlers;
};
