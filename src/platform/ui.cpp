#include "platform/ui.h"

#include "platform/printing.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <climits>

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

namespace {

// A label wraps plain text only between words: a word wider than a line
// makes the box as wide as the word. Such a word gets line breaks.
QString breakLongWords(const QString& text, const QFontMetrics& metrics, int width)
{
    QString broken;
    broken.reserve(text.size());
    int wordWidth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            wordWidth = 0;
            broken += c;
            continue;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString glyph = text.mid(i, pair ? 2 : 1);
        const int advance = metrics.horizontalAdvance(glyph);
        if (wordWidth > 0 && wordWidth + advance > width) {
            broken += QLatin1Char('\n');
            wordWidth = 0;
        }
        wordWidth += advance;
        broken += glyph;
        i += pair ? 1 : 0;
    }
    return broken;
}

} // namespace

QString QtUi::fittingPart(const QString& whole, const QFontMetrics& metrics, int width, int height)
{
    const auto fits = [&](const QString& candidate) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, candidate);
        return needed.height() <= height;
    };
    const QString text = breakLongWords(whole, metrics, width);
    if (fits(text))
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    // The longest start that fits with the ellipsis after it; no glyph that
    // shows is narrower than a pixel, which bounds the search.
    const qsizetype lines = height / std::max(metrics.lineSpacing(), 1) + 1;
    qsizetype low = 0;
    qsizetype high = std::min<qsizetype>(text.size(), lines * std::max(width, 1));
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(text.left(middle) + ellipsis))
            low = middle;
        else
            high = middle - 1;
    }
    if (low == 0 && !fits(ellipsis))
        return QString();
    // Not through a surrogate pair.
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    return text.left(low) + ellipsis;
}

QWidget* QtUi::ownerWindow(QWidget* parent)
{
    const auto shown = [](QWidget* w) { return w && w->isVisible() ? w->window() : nullptr; };
    if (QWidget* w = shown(parent ? parent->window() : nullptr))
        return w;
    if (QWidget* w = shown(QApplication::activeModalWidget()))
        return w;
    if (QWidget* w = shown(QApplication::activeWindow()))
        return w;
    // The program is not the active application: a window of it that shows.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    }
    return nullptr;
}

namespace {

// A message box centred over its window and kept on that window's screen.
// Qt places a dialog before it has taken its size, which for a message box
// comes only as it shows: the placing is done again then, before it maps.
class OwnedMessageBox : public QMessageBox {
public:
    explicit OwnedMessageBox(QWidget* owner)
        : QMessageBox(owner)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget();
        if (!owner)
            return;
        QRect frame(QPoint(0, 0), frameGeometry().size());
        frame.moveCenter(owner->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
            frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
        }
        move(frame.topLeft());
    }
};

} // namespace

void QtUi::message(const QString& text, QWidget* parent)
{
    OwnedMessageBox box(ownerWindow(parent));
    // The product's name, as the version data set it.
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A box taller than the screen hides its OK: it shows what fits, measured
    // at the narrowest width the box wraps at, and keeps the whole text below.
    const QScreen* screen = box.screen();
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); label && screen) {
        const QRect available = screen->availableGeometry();
        const int margins = 2 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 20;
        const int wrapWidth = std::min(available.width() / 2, 500) - margins;
        const int height = std::max(available.height() - kMessageBoxChrome, label->fontMetrics().lineSpacing());
        const QString shown = fittingPart(text, label->fontMetrics(), std::max(wrapWidth, 100), height);
        if (shown != text) {
            box.setText(shown);
            box.setDetailedText(text);
        }
    }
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
    return Printing::instance().pageSetupDialog(printer, parent);
}

bool QtUi::printDialog(QPrinter& printer, QWidget* parent)
{
    return Printing::instance().printDialog(printer, parent);
}

bool QtUi::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void Ui::beep()
{
    QApplication::beep();
}
