#include "platform/formcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace FormControls {

QFont font(int size, bool bold)
{
    QFont f = QApplication::font();
    if (size > 0)
        f.setPixelSize(size);
    else if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF());
    else
        f.setPixelSize(f.pixelSize());
    f.setBold(bold);
    return f;
}

void place(QWidget* control, const QRect& windowRect)
{
    const QWidget* parent = control->parentWidget();
    const QPoint topLeft = parent ? parent->mapFrom(control->window(), windowRect.topLeft()) : windowRect.topLeft();
    control->setGeometry(QRect(topLeft, windowRect.size()));
}

namespace {

template <class Control>
Control* named(Control* control, const char* name, const QRect& windowRect)
{
    control->setObjectName(QString::fromLatin1(name));
    place(control, windowRect);
    return control;
}

} // namespace

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, int fontSize,
              bool bold, const QColor& color)
{
    auto* l = named(new QLabel(text, parent), name, windowRect);
    l->setFont(font(fontSize, bold));
    l->setTextFormat(Qt::PlainText);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

void widenToText(QWidget* control)
{
    control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                    int fontSize, bool bold)
{
    auto* box = named(new QGroupBox(caption, parent), name, windowRect);
    box->setFont(font(fontSize, bold));
    return box;
}

QSlider* slider(QWidget* parent, const char* name, const QRect& windowRect, const SliderForm& form)
{
    auto* s = named(new QSlider(Qt::Horizontal, parent), name, windowRect);
    s->setRange(form.minimum, form.maximum);
    s->setValue(form.value);
    s->setSingleStep(form.lineStep);
    s->setPageStep(form.pageStep);
    s->setTickPosition(QSlider::NoTicks);
    s->setTracking(form.liveScrolling);
    s->setFocusPolicy(form.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return s;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                    const QColor& background)
{
    auto* b = named(new QPushButton(caption, parent), name, windowRect);
    b->setFont(font(12, true));
    // A flat face of exactly the form's colour, darker while pressed.
    b->setStyleSheet(QStringLiteral("QPushButton { color: #000000; background-color: %1; border: 1px solid %2;"
                                    " border-radius: 3px; } QPushButton:pressed { background-color: %2; }")
                         .arg(background.name(QColor::HexRgb).toUpper(),
                              background.darker(140).name(QColor::HexRgb).toUpper()));
    b->setFocusPolicy(Qt::ClickFocus);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QPushButton* okButton(QWidget* parent, const QRect& windowRect)
{
    return button(parent, "btnOK", QStringLiteral("OK"), windowRect, QColor(0x80, 0xFF, 0x80));
}

QPushButton* cancelButton(QWidget* parent, const QRect& windowRect)
{
    return button(parent, "btnCancel", QStringLiteral("Cancel"), windowRect, QColor(0xFF, 0x80, 0x80));
}

QLineEdit* textField(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, bool readOnly)
{
    auto* field = named(new QLineEdit(text, parent), name, windowRect);
    field->setFont(font(12, true));
    field->setAlignment(Qt::AlignCenter);
    field->setReadOnly(readOnly);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    return field;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect, bool checked)
{
    auto* box = named(new QCheckBox(caption, parent), name, windowRect);
    box->setFont(font(12, true));
    box->setChecked(checked);
    return box;
}

QComboBox* popupMenu(QWidget* parent, const char* name, const QStringList& rows, const QRect& windowRect)
{
    auto* popup = named(new QComboBox(parent), name, windowRect);
    popup->setFont(font(12, true));
    popup->addItems(rows);
    popup->setCurrentIndex(rows.isEmpty() ? -1 : 0);
    return popup;
}

void widenLeftToText(QWidget* control)
{
    const int missing = control->sizeHint().width() - control->width();
    if (missing <= 0)
        return;
    const int left = std::max(0, control->x() - missing);
    control->setGeometry(left, control->y(), control->width() + missing, control->height());
}

} // namespace FormControls
