/*
 * Runs a dialog modally and turns its outcome into 0 or 1 for the caller.
 */
#include "platform/modaldialog.h"

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

int ModalDialog::showModal(int& modalResult)
{
    modalResult = 0;
    const int outcome = exec();
    modalResult = outcome == QDialog::Accepted ? 1 : 0;
    return modalResult;
}

void ModalDialog::confirm()
{
    accept();
}
