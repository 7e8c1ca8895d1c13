#pragma once
#include <QPointer>
#include <QWidget>

// One live window of a class at a time: instance() builds the window on first
// use and returns the open one while it is open. A closed window deletes itself,
// and the next call builds a fresh one.
template <class T>
class SharedInstance {
public:
    static T* instance(bool* created = nullptr)
    {
        QPointer<T>& p = pointer();
        if (created)
            *created = p.isNull();
        if (p.isNull()) {
            T* window = new T();
            window->setAttribute(Qt::WA_DeleteOnClose);
            p = window;
        }
        return p.data();
    }

    // The open window, or nullptr when there is none; never builds one.
    static T* existing() { return pointer().data(); }

private:
    static QPointer<T>& pointer()
    {
        static QPointer<T> p;
        return p;
    }
};

// Brings a shared window to the front; one just built opens centred over `over`.
inline void showSharedWindow(QWidget* window, QWidget* over, bool created)
{
    if (created && over) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(over->frameGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// As showSharedWindow, for a window whose Opening may find nothing to show
// (`opened` false): one just built then closes as it opens, and the result
// is nullptr.
template <class T>
T* showSharedIfOpened(T* window, QWidget* over, bool created, bool opened)
{
    if (created && !opened) {
        delete window;
        return nullptr;
    }
    showSharedWindow(window, over, created);
    return window;
}
