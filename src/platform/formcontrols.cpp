/*
 * Creates and sets up Qt widgets for dialogs whose layouts are given in window coordinates. Nearly
 * every factory goes through named(), which sets the object name and lets place() turn the window
 * rectangle into the parent's coordinates. widenToText, widenLeftToText and spreadToText correct
 * the layout afterwards: they measure size hints and neighbours, so fonts, texts and the other
 * controls of the row must be in place before they are called. The new widgets belong to the
 * parent they are given, and nothing is remembered here between calls.
 */
#include "platform/formcontrols.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>
#include <memory>

namespace FormControls {

// A size of 0 or less keeps the application font's own size. Qt holds a size either in points or
// in pixels and reports -1 for the other, so the size is set again in the unit in use. Setting it,
// even to the same value, marks it as chosen for this font, so a widget does not take its parent's
// size instead.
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

// Gives the area children may use, in the parent's own coordinates. For a group box the style
// works it out from the title and frame; the option is filled in by hand because QGroupBox keeps
// its own initStyleOption protected.
QRect roomIn(const QWidget* parent)
{
    const auto* box = qobject_cast<const QGroupBox*>(parent);
    if (!box)
        return parent->rect();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxContents;
    if (!box->title().isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box);
}

// Mapping goes through the current positions of the parents, so a parent must be placed before its
// children. In a group box at (10, 40) of the window, a control meant for (30, 60) lands at (20,
// 20). A control without a parent takes the rectangle as it is.
void place(QWidget* control, const QRect& windowRect)
{
    const QWidget* parent = control->parentWidget();
    const QPoint topLeft = parent ? parent->mapFrom(control->window(), windowRect.topLeft()) : windowRect.topLeft();
    QRect rect(topLeft, windowRect.size());
    // Our group box title and frame take more room than the form's did: what
    // the form put on them moves inside, shrinking only where it must.
    if (qobject_cast<const QGroupBox*>(parent)) {
        const QRect room = roomIn(parent);
        if (!room.contains(rect)) {
            // Moves first and cuts afterwards. In a room from 5 to 104, a control 40 wide at 2
            // moves to 5 and keeps its width. One 120 wide would give an upper bound of -15, below
            // the lower one, which std::clamp does not allow; the inner max raises it to 5, and
            // the intersection then cuts the width to 100.
            rect.moveLeft(std::clamp(rect.left(), room.left(), std::max(room.left(), room.right() + 1 - rect.width())));
            rect.moveTop(std::clamp(rect.top(), room.top(), std::max(room.top(), room.bottom() + 1 - rect.height())));
            rect = rect.intersected(room);
        }
    }
    control->setGeometry(rect);
}

namespace {

// Returns the control with its own type, so that creating and placing fit in one expression. The
// control needs its parent already, since place() maps through it.
template <class Control>
Control* named(Control* control, const char* name, const QRect& windowRect)
{
    control->setObjectName(QString::fromLatin1(name));
    place(control, windowRect);
    return control;
}

// Black text on white while the field is enabled; disabled, it keeps the
// platform's greyed look.
void whiteField(QWidget* field)
{
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    field->setPalette(palette);
}

// Swallows Tab and Shift+Tab in a text area: the area types no tab
// character, also when no other control takes the focus by Tab.
class NoTabTyping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, so testing Key_Tab alone
            // would let it through.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, int fontSize,
              bool bold, const QColor& color)
{
    auto* l = new QLabel(parent);
    setUpLabel(l, name, text, windowRect, fontSize, bold, color);
    return l;
}

void setUpLabel(QLabel* l, const char* name, const QString& text, const QRect& windowRect, int fontSize,
                bool bold, const QColor& color)
{
    named(l, name, windowRect);
    l->setFont(font(fontSize, bold));
    // Set before the text: a text that looks like markup is never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    // QLabel draws its text in the WindowText role. Starting from the label's own palette leaves
    // the other roles unchanged.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
}

namespace {

// The free span of a control's row: from its parent's room, less every shown
// sibling beside it on that row (with kGap pixels kept clear of each).
constexpr int kGap = 1;

// The result is half open, in the parent's coordinates: first is the leftmost free pixel, second
// is one past the last.
std::pair<int, int> freeSpan(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    // Halved limits stand for unlimited room and leave space for the callers' subtractions, which
    // would overflow at the full range.
    if (!parent)
        return {std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2};
    const QRect room = roomIn(parent);
    int left = room.left();
    int right = room.right() + 1;
    const QRect own = control->geometry();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        // isVisibleTo asks whether the sibling would show along with its parent. isVisible would
        // be false for every control of a dialog not yet shown, and no neighbour would count.
        if (!sibling || sibling == control || sibling->isWindow() || !sibling->isVisibleTo(parent))
            continue;
        const QRect other = sibling->geometry();
        // Sharing a single pixel row is enough to be a neighbour. With own rows 35 to 56, a
        // sibling starting at 57 is passed over.
        if (other.bottom() < own.top() || other.top() > own.bottom())
            continue;
        // A group box holds what lies wholly inside it: that is no neighbour.
        if (qobject_cast<const QGroupBox*>(sibling) && other.contains(own))
            continue;
        // A neighbour ending at pixel 99 puts left at 101, and one starting at 200 puts right at
        // 199, so one pixel stays clear on either side. A sibling that already overlaps the
        // control sideways limits neither.
        if (other.right() < own.left())
            left = std::max(left, other.right() + 1 + kGap);
        else if (other.left() > own.right())
            right = std::min(right, other.left() - kGap);
    }
    // The span covers at least the control itself, so the room on either side never comes out
    // negative.
    return {std::min(left, own.left()), std::max(right, own.right() + 1)};
}

// Grows control to its text: first on the side it prefers as far as the row
// is free, then on the other side; what is still missing is taken on the
// preferred side all the same, so the caption is never cut.
void growToText(QWidget* control, bool leftFirst)
{
    // The hint depends on font and text, so both must be set by now. A control already wide enough
    // stays as it is; this never shrinks one.
    const int missing = control->sizeHint().width() - control->width();
    if (missing <= 0)
        return;
    const auto [freeLeft, freeRight] = freeSpan(control);
    int left = control->x();
    int right = control->x() + control->width();
    int rest = missing;
    const auto growLeft = [&](int most) {
        const int step = std::clamp(std::min(rest, left - freeLeft), 0, most);
        left -= step;
        rest -= step;
    };
    const auto growRight = [&](int most) {
        const int step = std::clamp(std::min(rest, freeRight - right), 0, most);
        right += step;
        rest -= step;
    };
    // With 30 pixels missing, 10 free on the right and 5 on the left, a control that prefers the
    // right takes 10 there, then 5 on the left, and the last 15 on the right over its neighbour.
    if (leftFirst) {
        growLeft(rest);
        growRight(rest);
    } else {
        growRight(rest);
        growLeft(rest);
    }
    // The forced part on the left stops at the parent's edge, x = 0; on the right it has no limit.
    if (leftFirst)
        left -= std::min(rest, left);
    else
        right += rest;
    control->setGeometry(left, control->y(), right - left, control->height());
}

} // namespace

// Keeps the left edge in place as long as the row has room on the right.
void widenToText(QWidget* control)
{
    growToText(control, false);
}

// Sets each control to its hint width and spreads them with equal gaps between the first one's
// left edge and the last one's right edge. The list must run from left to right; y and height stay
// as they were.
void spreadToText(const QList<QWidget*>& row)
{
    if (row.isEmpty())
        return;
    QWidget* first = row.first();
    QWidget* last = row.last();
    int left = first->x();
    int right = last->x() + last->width();
    int widths = 0;
    for (const QWidget* control : row)
        widths += control->sizeHint().width();
    const int gaps = int(row.size()) - 1;
    // Short of room, the row takes the free room beside it: right, then left.
    const int needed = widths + kGap * gaps;
    // If 330 pixels are needed and the row has 300, right moves out by 30 where that is free. With
    // only 20 free there, left is worked out from the new right and takes the other 10.
    if (right - left < needed) {
        right = std::max(right, std::min(left + needed, freeSpan(last).second));
        left = std::min(left, std::max(right - needed, freeSpan(first).first));
    }
    // Three controls of 240 pixels together in a row of 300 get gaps of 30; a remainder of the
    // division stays at the right end. When room is still short, the gap holds at kGap and the row
    // runs past its right edge. A single control has no gap to divide by.
    const int gap = gaps > 0 ? std::max(kGap, (right - left - widths) / gaps) : 0;
    int x = left;
    for (QWidget* control : row) {
        const int width = control->sizeHint().width();
        control->setGeometry(x, control->y(), width, control->height());
        x += width + gap;
    }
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
    // The range goes before the value, because setValue clamps to the range in force: under Qt's
    // default of 0 to 99, a value of 150 would become 99.
    s->setRange(form.minimum, form.maximum);
    s->setValue(form.value);
    s->setSingleStep(form.lineStep);
    s->setPageStep(form.pageStep);
    s->setTickPosition(QSlider::NoTicks);
    // Without tracking, a drag reports its value only when the handle is released.
    s->setTracking(form.liveScrolling);
    // ClickFocus takes the slider out of the Tab order but still lets a click give it the
    // keyboard.
    s->setFocusPolicy(form.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return s;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                    const QColor& background)
{
    auto* b = named(new QPushButton(caption, parent), name, windowRect);
    b->setFont(font(12, true));
    // A flat face of exactly the form's colour, darker while pressed; a
    // disabled button's caption greys so that it does not look pressable.
    b->setStyleSheet(QStringLiteral("QPushButton { color: #000000; background-color: %1; border: 1px solid %2;"
                                    " border-radius: 3px; } QPushButton:pressed { background-color: %2; }"
                                    " QPushButton:disabled { color: #808080; }")
                         .arg(background.name(QColor::HexRgb).toUpper(),
                              background.darker(140).name(QColor::HexRgb).toUpper()));
    // Tab passes these buttons by, unlike those of pushButton().
    b->setFocusPolicy(Qt::ClickFocus);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in another field
    // could then press it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Keeps the platform's look and can be reached by Tab, where button() paints its own coloured
// face.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                        int fontSize, bool bold)
{
    auto* b = named(new QPushButton(caption, parent), name, windowRect);
    b->setFont(font(fontSize, bold));
    b->setFocusPolicy(Qt::StrongFocus);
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

QComboBox* popupMenu(QWidget* parent, const char* name, const QStringList& rows, int selected,
                     const QRect& windowRect, int fontSize, bool bold)
{
    auto* popup = named(new QComboBox(parent), name, windowRect);
    popup->setFont(font(fontSize, bold));
    popup->addItems(rows);
    // Must follow addItems: a combo box that gets its first rows selects row 0 by itself, which
    // would undo a selected of -1.
    popup->setCurrentIndex(selected);
    popup->setFocusPolicy(Qt::StrongFocus);
    return popup;
}

// An empty list has no row 0 to select, so it gets -1, no selection.
QComboBox* popupMenu(QWidget* parent, const char* name, const QStringList& rows, const QRect& windowRect)
{
    return popupMenu(parent, name, rows, rows.isEmpty() ? -1 : 0, windowRect, 12, true);
}

void onSelectionChanged(QComboBox* popup, const std::function<void()>& handler)
{
    // A user's choice of a new row reports a change, then the choice: run once.
    auto changeReported = std::make_shared<bool>(false);
    // Picking a new row runs the handler here, and the activated signal that follows finds the
    // flag set and only clears it. Picking the current row again changes nothing, so only
    // activated comes and runs the handler. Both lambdas share the flag through the pointer, and
    // with popup as context the connections and the timer end with it.
    QObject::connect(popup, &QComboBox::currentIndexChanged, popup, [popup, changeReported, handler] {
        *changeReported = true;
        // A change made in code is followed by no choice.
        QTimer::singleShot(0, popup, [changeReported] { *changeReported = false; });
        handler();
    });
    QObject::connect(popup, &QComboBox::activated, popup, [changeReported, handler] {
        if (!*changeReported)
            handler();
        *changeReported = false;
    });
}

void setUpTextField(QLineEdit* field, const char* name, const QString& text, const QRect& windowRect,
                    int fontSize, bool tabStop)
{
    // Works on a field the caller has made, so a subclass of QLineEdit can be set up the same way.
    named(field, name, windowRect);
    field->setFont(font(fontSize, false));
    whiteField(field);
    field->setText(text);
    field->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

QLineEdit* textField(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, bool readOnly)
{
    return textField(parent, name, text, windowRect, 12, true, Qt::AlignCenter, readOnly, true);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect, bool checked)
{
    auto* box = checkBox(parent, name, caption, windowRect, 12, true, true);
    box->setChecked(checked);
    return box;
}

// For a control whose right edge should hold: it grows into free room on the left first.
void widenLeftToText(QWidget* control)
{
    growToText(control, true);
}

QFrame* rectangle(QWidget* parent, const char* name, const QRect& windowRect, const QColor& border,
                  const QColor& fill)
{
    auto* frame = named(new QFrame(parent), name, windowRect);
    // The selector names this one frame. A bare border rule would pass to the children too, and
    // labels inside would each get a border. HexRgb leaves out alpha, so a translucent colour
    // comes out opaque.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; }")
                             .arg(QString::fromLatin1(name), fill.name(QColor::HexRgb), border.name(QColor::HexRgb)));
    return frame;
}

QLineEdit* textField(QWidget* parent, const char* name, const QString& text, const QRect& windowRect,
                     int fontSize, bool bold, Qt::Alignment alignment, bool readOnly, bool tabStop)
{
    auto* field = named(new QLineEdit(text, parent), name, windowRect);
    field->setFont(font(fontSize, bold));
    field->setAlignment(alignment);
    field->setReadOnly(readOnly);
    field->setFrame(true);
    whiteField(field);
    field->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return field;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect, int fontSize,
                    bool bold, bool tabStop)
{
    auto* box = named(new QCheckBox(caption, parent), name, windowRect);
    box->setFont(font(fontSize, bold));
    box->setChecked(false);
    box->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return box;
}

void setTextQuietly(QLineEdit* field, const QString& text)
{
    // Setting even an equal text would move the cursor to the end and clear the undo history,
    // which disturbs a user typing in the field.
    if (field->text() == text)
        return;
    // Holds back the field's signals until the function returns, so a textChanged handler that
    // writes to the field does not set itself off again.
    const QSignalBlocker quiet(field);
    field->setText(text);
}

QButtonGroup* radioGroup(QWidget* parent, const char* name, const QStringList& items, const QRect& windowRect)
{
    // The button group keeps its radios exclusive among themselves. Left to their parent, radios
    // of two groups in the same parent would switch each other off.
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    const int count = int(items.size());
    for (int id = 0; id < count; ++id) {
        // Both edges are computed from the whole height, so rounding does not add up and no gap
        // opens between rows. A height of 100 for three items gives edges 0, 33, 66 and 100, so
        // heights of 33, 33 and 34. With no items the loop never divides by count.
        const int top = windowRect.top() + windowRect.height() * id / count;
        const int bottom = windowRect.top() + windowRect.height() * (id + 1) / count;
        auto* radio = new QRadioButton(items[id], parent);
        radio->setObjectName(QString::fromLatin1(name) + QString::number(id));
        place(radio, QRect(windowRect.left(), top, windowRect.width(), bottom - top));
        radio->setFont(font(12, true));
        radio->setFocusPolicy(Qt::ClickFocus);
        radio->setChecked(id == 0);
        // The id is the item's index, so the group's checkedId() gives the position in items.
        group->addButton(radio, id);
    }
    return group;
}

QLineEdit* passwordField(QWidget* parent, const char* name, const QRect& windowRect, int fontSize)
{
    auto* field = textField(new QLineEdit(parent), name, QString(), windowRect, fontSize, false);
    field->setEchoMode(QLineEdit::Password);
    // Added to the hints already set; they ask input methods such as on-screen keyboards not to
    // store, predict or capitalise what is typed.
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                               | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    return field;
}

QTextEdit* textArea(QWidget* parent, const char* name, const QRect& windowRect, int fontSize)
{
    auto* area = named(new QTextEdit(parent), name, windowRect);
    area->setFont(font(fontSize, false));
    whiteField(area);
    area->setFrameShape(QFrame::StyledPanel);
    area->setLineWrapMode(QTextEdit::WidgetWidth);
    // A bar that came and went would change the width left for text and wrap the lines anew.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setTabChangesFocus(true);
    // The filter is a child of the area and is deleted with it.
    area->installEventFilter(new NoTabTyping(area));
    area->setFocusPolicy(Qt::ClickFocus);
    return area;
}

// A no-break space stays one here, where toPlainText would give a plain space.
QString textOf(const QTextEdit* area)
{
    // The document's own characters, with the break characters that
    // toPlainText maps to "\n" mapped the same way; nothing else changed.
    QString text = area->document()->toRawText();
    // Each break is replaced one for one, so an index into the result is also a position in the
    // document.
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // start of a frame
        case 0xFDD1: // end of a frame
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace FormControls
