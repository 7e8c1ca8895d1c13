#include "platform/ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
std::unique_ptr<Ui>& current()
{
    static std::unique_ptr<Ui> ui;
    return ui;
}
} // namespace

Ui& Ui::instance()
{
    auto& ui = current();
    if (!ui)
        ui = std::make_unique<QtUi>();
    return *ui;
}

std::unique_ptr<Ui> Ui::install(std::unique_ptr<Ui> ui)
{
    auto previous = std::move(current());
    current() = std::move(ui);
    return previous;
}

void QtUi::message(const QString& text, QWidget* parent)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString QtUi::openFileName(QWidget* parent, const QString& caption,
                           const QString& directory, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString QtUi::saveFileName(QWidget* parent, const QString& caption,
                           const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

std::optional<QColor> QtUi::chooseColor(QWidget* parent, const QColor& initial,
                                        const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, parent, title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtUi::pageSetup(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUi::printDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUi::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
