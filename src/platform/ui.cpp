#include "platform/ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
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

int QtUi::titleWidth(const QString& title)
{
    // Window managers draw titles bold more often than not; measure the wider face.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

void QtUi::message(const QString& text, QWidget* parent)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    // The product's name, as the version data set it.
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    // A short text makes a box narrower than its title, which the title bar
    // then cuts ("Zel... OCR"). The box sizes itself from its layout's minimum
    // on showing, so the width goes in as a row of the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = titleWidth(box.windowTitle()) - grid->contentsMargins().left()
                          - grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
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

void Ui::beep()
{
    QApplication::beep();
}
