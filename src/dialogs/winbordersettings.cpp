/*
 * Collects a border's width, two bevel widths and colour, and hands them to the main window on OK.
 * Each edit of a width field is first rewritten as a plain integer, and a bevel edit is then
 * checked against the border width. A click on the colour box opens the colour dialog, and the
 * result goes through setCanvas1Color, which keeps the box's colour and the three number fields
 * equal. OK reads all six values from the text fields, so whatever changes the colour must go
 * through that setter.
 */
#include "dialogs/winbordersettings.h"

#include "app/winimageviewer.h"
#include "dialogs/colorbox.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"
#include "platform/ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtNumeric>

#include <limits>

namespace {

// The field rewritten as the plain text of its integer ("007" becomes "7", "abc" "0").
void normalise(QLineEdit* field)
{
    // QLineEdit::setText would signal textChanged for a changed text and so re-enter the handler
    // that is calling this function; hence the quiet variant.
    FormControls::setTextQuietly(field, cnum::text(cnum::toInteger(field->text())));
}

qint64 valueOf(const QLineEdit* field)
{
    return cnum::toInteger(field->text());
}

} // namespace

winBorderSettings::winBorderSettings()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin  Image Viewer - Border Settings"), Location::OnScreen,
            false});
    CreateControls();
}

void winBorderSettings::CreateControls()
{
    using namespace FormControls;
    // The width fields are no tab stops; the read-only colour fields are the only ones.
    const auto input = [this](const char* name, const char* text, const QRect& rect) {
        QLineEdit* field = textField(this, name, QString::fromLatin1(text), rect, false);
        field->setFocusPolicy(Qt::ClickFocus);
        return field;
    };
    const auto rightAligned = [](QLabel* label) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widenLeftToText(label);
        return label;
    };

    btnOK = okButton(this, {407, 291, 60, 31});
    btnCancel = cancelButton(this, {335, 291, 60, 31});
    lblWidth = rightAligned(label(this, "lblWidth", QStringLiteral("Enter the border width in pixels: "),
                                  {53, 20, 216, 20}, 12, true));
    txtWidth = input("txtWidth", "5", {271, 20, 100, 22});
    lblColor = label(this, "lblColor", QStringLiteral("Select the color by clicking the colored box:"),
                     {20, 133, 260, 20}, 12, true);
    // The box paints through this callback, so its fill and outline are decided in Canvas1_Paint
    // from the dialog's own state.
    Canvas1 = new ColorBox(this, [this](QPainter& g) { Canvas1_Paint(g); });
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    place(Canvas1, {277, 133, 190, 132});
    // Where our font needs more room than the line beside the box gives, the
    // instruction takes a second line above the colour fields.
    if (lblColor->sizeHint().width() > Canvas1->x() - lblColor->x()) {
        lblColor->setWordWrap(true);
        // 277 and 165 are the left edge of the colour box and the top of the red field. The label
        // gets 253 by 30 pixels, which leaves a gap of 4 before the box and 2 above the field.
        lblColor->setGeometry(20, 133, 277 - 4 - 20, 165 - 2 - 133);
    }
    TextRed = textField(this, "TextRed", QStringLiteral("0"), {120, 165, 92, 22}, true);
    TextGreen = textField(this, "TextGreen", QStringLiteral("0"), {120, 199, 92, 22}, true);
    TextBlue = textField(this, "TextBlue", QStringLiteral("255"), {120, 233, 92, 22}, true);
    // The captions follow the rows, not the member names: this label stands beside TextGreen and
    // the next one beside TextBlue.
    LabelBlue = rightAligned(label(this, "LabelBlue", QStringLiteral("Green:"), {53, 200, 55, 20}, 12, true));
    LabelRed2 = rightAligned(label(this, "LabelRed2", QStringLiteral("Blue:"), {53, 234, 55, 20}, 12, true));
    LabelRed = rightAligned(label(this, "LabelRed", QStringLiteral("Red:"), {53, 165, 55, 20}, 12, true));
    lblInnerBevelWidth = rightAligned(label(this, "lblInnerBevelWidth",
                                            QStringLiteral("Enter the inner bevel width in pixels: "),
                                            {53, 54, 216, 20}, 12, true));
    txtInnerBevelWidth = input("txtInnerBevelWidth", "0", {271, 54, 100, 22});
    lblOuterBevelWidth = rightAligned(label(this, "lblOuterBevelWidth",
                                            QStringLiteral("Enter the outer bevel width in pixels: "),
                                            {53, 86, 216, 20}, 12, true));
    txtOuterBevelWidth = input("txtOuterBevelWidth", "0", {271, 86, 100, 22});

    // Bound after the fields have their start texts, so filling them sets off neither rewriting
    // nor the bevel check.
    connect(btnOK, &QPushButton::clicked, this, &winBorderSettings::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winBorderSettings::btnCancel_Pressed);
    connect(txtWidth, &QLineEdit::textChanged, this, &winBorderSettings::txtWidth_TextChanged);
    connect(Canvas1, &ColorBox::released, this, &winBorderSettings::Canvas1_MouseUp);
    connect(txtInnerBevelWidth, &QLineEdit::textChanged, this, &winBorderSettings::txtInnerBevelWidth_TextChanged);
    connect(txtOuterBevelWidth, &QLineEdit::textChanged, this, &winBorderSettings::txtOuterBevelWidth_TextChanged);
}

void winBorderSettings::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Border Settings"));
    // Canvas1Color starts out black while the fields are created with 0, 0, 255; this call brings
    // the box into line with them.
    setCanvas1Color(QColor(0, 0, 255));
}

void winBorderSettings::btnOK_Pressed()
{
    winImageViewer& w = mainWindow();
    // The colour comes from the read-only fields, which setCanvas1Color fills, so each component
    // lies between 0 and 255.
    w.BorderRed = valueOf(TextRed);
    w.BorderGreen = valueOf(TextGreen);
    w.BorderBlue = valueOf(TextBlue);
    w.BorderWidth = valueOf(txtWidth);
    w.BorderInnerBevel = valueOf(txtInnerBevelWidth);
    w.BorderOuterBevel = valueOf(txtOuterBevelWidth);
    confirm();
}

void winBorderSettings::txtWidth_TextChanged()
{
    // Lowering the width below the bevels is left to the command: only a bevel edit is checked.
    normalise(txtWidth);
}

void winBorderSettings::txtInnerBevelWidth_TextChanged()
{
    bevelChanged(txtInnerBevelWidth);
}

void winBorderSettings::txtOuterBevelWidth_TextChanged()
{
    bevelChanged(txtOuterBevelWidth);
}

void winBorderSettings::bevelChanged(QLineEdit* field)
{
    // The rewriting comes first, so the check and the user see the same number.
    normalise(field);
    qint64 bevels = 0;
    // A sum too large for 64 bits is pinned to the nearest limit. Addition overflows only when
    // both numbers have the same sign, so the sign of the inner bevel alone tells which limit
    // applies.
    if (qAddOverflow(valueOf(txtInnerBevelWidth), valueOf(txtOuterBevelWidth), &bevels))
        bevels = valueOf(txtInnerBevelWidth) > 0 ? std::numeric_limits<qint64>::max()
                                                 : std::numeric_limits<qint64>::min();
    // Equality is allowed: with a width of 5, bevels of 2 and 3 pass, while 2 and 4 are refused.
    if (valueOf(txtWidth) >= bevels)
        return;
    Ui::instance().message(QStringLiteral("Error: The sum of the bevels can't exceed the border width."), this);
    // Only the field just edited is cleared; the other bevel keeps its value. The quiet call
    // avoids a second round of this check.
    FormControls::setTextQuietly(field, QStringLiteral("0"));
}

void winBorderSettings::Canvas1_MouseUp()
{
    // Set before the dialog opens, because ColorPicker1_ColorSelected drops a colour that arrives
    // while another canvas, or none, is selected.
    SelectedCanvas = Canvas1;
    // An empty result means that no colour was chosen, and the present one stays.
    if (const std::optional<QColor> chosen = Ui::instance().chooseColor(this, Canvas1Color, QStringLiteral("Select Color")))
        ColorPicker1_ColorSelected(*chosen);
    // The outline shows from the first click on, chosen or cancelled.
    Canvas1->update();
}

void winBorderSettings::ColorPicker1_ColorSelected(const QColor& color)
{
    if (SelectedCanvas != Canvas1)
        return;
    setCanvas1Color(color);
    // The setter changes only the stored colour and the fields, so the box has to be repainted
    // separately.
    Canvas1->update();
}

void winBorderSettings::Canvas1_Paint(QPainter& g)
{
    const QRect box = Canvas1->rect();
    g.fillRect(box, Canvas1Color);
    if (SelectedCanvas == Canvas1) {
        g.setPen(Qt::black);
        g.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height. Shrinking by 1 keeps the right and bottom lines inside the box.
        g.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void winBorderSettings::setCanvas1Color(const QColor& color)
{
    // Opaque: the border has no transparency.
    Canvas1Color = QColor(color.red(), color.green(), color.blue());
    // The fields are filled from the stored colour rather than from the argument, so they show
    // exactly what the box is painted with.
    TextRed->setText(cnum::text(Canvas1Color.red()));
    TextGreen->setText(cnum::text(Canvas1Color.green()));
    TextBlue->setText(cnum::text(Canvas1Color.blue()));
}
