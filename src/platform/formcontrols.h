#pragma once
#include <QColor>
#include <QList>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QWidget;

// The controls of the program's dialog forms, built the one way every form
// builds them: named (objectName) for findChild, placed at the form's pixel
// rectangle, given the form's font and colours. Rectangles are window
// coordinates even for a control inside a group box or a label, as the forms
// give them: a slider at (113, 356) in a group box at (10, 305) sits at
// (103, 51) inside the box.
namespace FormControls {

// The form font "System": size 0 is the platform's standard size, any other
// size is in pixels. The size is always set explicitly, so a control never
// takes the size of a group box it sits in.
QFont font(int size, bool bold);

// Moves control to a rectangle given in the coordinates of its window. In a
// group box it stays inside the box's contents, clear of the frame and title.
void place(QWidget* control, const QRect& windowRect);

// Where a child of parent may lie: its whole area, for a group box the area
// inside the frame and below the title.
QRect roomIn(const QWidget* parent);

// A plain-text label, black unless told otherwise.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, int fontSize,
              bool bold, const QColor& color = Qt::black);
// The same for a label of any QLabel class, made by the caller.
void setUpLabel(QLabel* label, const char* name, const QString& text, const QRect& windowRect, int fontSize,
                bool bold, const QColor& color = Qt::black);

// Widens a one-line control to its text where our font needs more room than
// the form gave (the forms were measured with another system font); never
// narrows. It grows to the right as far as its row is free (its parent's
// room, or a group box's inside, less the shown controls beside it), then to
// the left; only a caption that has no room at all pushes on over a neighbour.
void widenToText(QWidget* control);

// Gives each control of a row (left to right) its caption's width and shares
// the row's span between them with equal gaps. A row whose captions need
// more than its span takes the free room beside it, to the right first.
void spreadToText(const QList<QWidget*>& row);

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                    int fontSize, bool bold);

struct SliderForm {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    int lineStep = 1;
    int pageStep = 20;
    // True: the value (and the value-changed signal) follows the thumb while
    // it is dragged; false: only when it is let go.
    bool liveScrolling = true;
    // False: the Tab key passes the slider by; a click still focuses it.
    bool tabStop = true;
};

// A horizontal slider without tick marks. Connect its signals after this
// returns: setting the start value here must run no handler.
QSlider* slider(QWidget* parent, const char* name, const QRect& windowRect, const SliderForm& form);

// A bold 12-pixel push button with a black caption on the given colour. It
// can take the focus by a click but the Tab key passes it by, and it is never
// a default button: Return presses no button of a form.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                    const QColor& background);

// A push button in the platform's own look, caption in the form font. The
// Tab key stops at it; it is no default button unless the caller makes it one.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect,
                        int fontSize, bool bold);

// The OK (light green) and Cancel (light red) buttons of every parameter dialog.
QPushButton* okButton(QWidget* parent, const QRect& windowRect);
QPushButton* cancelButton(QWidget* parent, const QRect& windowRect);

// A popup menu of fixed rows with row `selected` chosen. Connect its signals
// after this returns: the preset selection must run no handler.
QComboBox* popupMenu(QWidget* parent, const char* name, const QStringList& rows, int selected,
                     const QRect& windowRect, int fontSize, bool bold);
// The same in a bold 12-pixel font, on row 0.
QComboBox* popupMenu(QWidget* parent, const char* name, const QStringList& rows, const QRect& windowRect);

// Runs handler once for every choice of a row reported by popup: a new row
// (by the user or in code) and the row already chosen, chosen again.
void onSelectionChanged(QComboBox* popup, const std::function<void()>& handler);

// Gives a one-line field (of any QLineEdit class, the numeric fields too) its
// name, place, font, start text and black-on-white colours. tabStop false: a
// click focuses it, the Tab key passes it by.
void setUpTextField(QLineEdit* field, const char* name, const QString& text, const QRect& windowRect,
                    int fontSize, bool tabStop);
template <class Field>
Field* textField(Field* field, const char* name, const QString& text, const QRect& windowRect, int fontSize,
                 bool tabStop)
{
    setUpTextField(field, name, text, windowRect, fontSize, tabStop);
    return field;
}

// A rectangle with a one-pixel border in `border` around a `fill` area.
QFrame* rectangle(QWidget* parent, const char* name, const QRect& windowRect, const QColor& border,
                  const QColor& fill);

// A one-line text field: bold 12-pixel black text, centred, on white. A
// read-only one is a read-out that only the dialog's code writes; it still
// takes the focus by Tab and click.
QLineEdit* textField(QWidget* parent, const char* name, const QString& text, const QRect& windowRect, bool readOnly);

// A check box with a bold 12-pixel caption, ticked or not at the start.
// Connect its signals after this returns.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect, bool checked);

// The same for a right-aligned control: it grows to the left first, then
// to the right, within the same free row.
void widenLeftToText(QWidget* control);

// A one-line text field with a border, black text on white. Read-only: the
// user can select and copy but not type; only the program writes it.
// tabStop false: the Tab key passes it by; a click still focuses it.
QLineEdit* textField(QWidget* parent, const char* name, const QString& text, const QRect& windowRect,
                     int fontSize, bool bold, Qt::Alignment alignment, bool readOnly, bool tabStop);

// A check box, unticked, in the form's font. tabStop false: the Tab key
// passes it by; a click still focuses it.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& windowRect, int fontSize,
                    bool bold, bool tabStop);
// Writes a field's text only when it differs, and without running the
// field's change handlers: what a handler writes back into a field starts no
// second round of handlers.
void setTextQuietly(QLineEdit* field, const QString& text);

// A radio group: one radio button per item with a bold 12-pixel caption,
// stacked from the top of the rectangle in equal rows, with the ids 0, 1,
// 2... in item order and the first one selected. The group (named name)
// belongs to parent; the buttons are named name + id ("ragFilter0") and are
// reached by a click only.
QButtonGroup* radioGroup(QWidget* parent, const char* name, const QStringList& items, const QRect& windowRect);

// A masked one-line field for a password: each typed character shows as a
// mask symbol, input methods are told the text is sensitive (no prediction,
// no history), and copying or dragging the text out is refused.
QLineEdit* passwordField(QWidget* parent, const char* name, const QRect& windowRect, int fontSize);

// A multi-line text area with a border, black text on white, wrapped lines, a
// vertical scroll bar and none across. The Tab key types no tab character and
// passes the area by; a click focuses it.
QTextEdit* textArea(QWidget* parent, const char* name, const QRect& windowRect, int fontSize);

// A text area's characters as they stand: each line or paragraph break as
// "\n", every other character kept (a no-break space stays U+00A0, which
// toPlainText would turn into a blank).
QString textOf(const QTextEdit* area);

} // namespace FormControls
