#pragma once
#include <QDialog>

// Base of every modal parameter dialog. The caller's result is 0 while the
// dialog runs; only confirm() (the OK path) makes it 1. Cancel, Escape, the
// close box and the window manager all leave 0, so a stale result can never
// apply an operation twice.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);

    // Shows the dialog modally and returns the result it also writes to modalResult.
    int showModal(int& modalResult);

protected:
    // The OK path: the dialog has written its parameters, now close with 1.
    void confirm();
};
