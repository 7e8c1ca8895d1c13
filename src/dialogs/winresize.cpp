/*
 * Asks for a new picture size and keeps width and height in proportion while the user types. Keys
 * pass a filter first; whatever text still arrives goes through sizeChanged, which cuts it to
 * digits and writes the opposite field by way of counterpart. The proportion comes from the size
 * recorded in Event_Opening, not from the fields, so rounding does not build up over several
 * edits. OK hands the entries to the main window, and no resampling happens here.
 */
#include "dialogs/winresize.h"

#include "app/winimageviewer.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

// Keeps ASCII digits only, in their order: "12a3" gives "123" and "-5" gives "5", so a minus sign
// cannot get through. Text without a digit gives an empty string.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

} // namespace

winResize::winResize()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Image Resize"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winResize::CreateControls()
{
    using namespace FormControls;
    btnOK = okButton(this, {402, 226, 60, 29});
    btnCancel = cancelButton(this, {330, 226, 60, 29});
    lblImageWidth = label(this, "lblImageWidth", QStringLiteral("Image Width:"), {20, 20, 91, 20}, 12, true);
    lblImageWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblImageWidth);
    lblImageHeight = label(this, "lblImageHeight", QStringLiteral("Image Height:"), {20, 52, 91, 20}, 12, true);
    lblImageHeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblImageHeight);
    txtImageWidth = textField(this, "txtImageWidth", QString(), {123, 20, 80, 22}, false);
    txtImageHeight = textField(this, "txtImageHeight", QString(), {123, 52, 80, 22}, false);
    lblOriginalImageWidth = label(this, "lblOriginalImageWidth", QStringLiteral("Original Image Width = "),
                                  {215, 20, 254, 20}, 12, false);
    lblOriginalImageHeight = label(this, "lblOriginalImageHeight", QStringLiteral("Original Image Height = "),
                                   {215, 52, 254, 20}, 12, false);
    GroupBoxFilter = groupBox(this, "GroupBoxFilter", QStringLiteral("Filters"), {30, 84, 114, 171}, 12, true);
    ragFilter = radioGroup(GroupBoxFilter, "ragFilter",
                           {QStringLiteral("None"), QStringLiteral("Lanczos"), QStringLiteral("Cubic"),
                            QStringLiteral("Box"), QStringLiteral("Triangle"), QStringLiteral("Gaussian")},
                           {37, 109, 100, 136});
    ckbAspectRatio = checkBox(this, "ckbAspectRatio", QStringLiteral("Don't Maintain The Aspect Ratio"),
                              {180, 111, 210, 20}, false);
    widenToText(ckbAspectRatio);
    // None of them is a tab stop; a click reaches each.
    for (QWidget* control : {static_cast<QWidget*>(txtImageWidth), static_cast<QWidget*>(txtImageHeight),
                             static_cast<QWidget*>(ckbAspectRatio)})
        control->setFocusPolicy(Qt::ClickFocus);

    connect(btnOK, &QPushButton::clicked, this, &winResize::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winResize::btnCancel_Pressed);
    // The filter sees a key before the field does, which is what lets eventFilter drop it.
    txtImageWidth->installEventFilter(this);
    connect(txtImageWidth, &QLineEdit::textChanged, this, &winResize::txtImageWidth_TextChanged);
    txtImageHeight->installEventFilter(this);
    connect(txtImageHeight, &QLineEdit::textChanged, this, &winResize::txtImageHeight_TextChanged);
}

void winResize::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Image Resize"));
    // Recorded before the fields are filled, because setText runs the TextChanged handlers and
    // these compute with both values. At 400 x 300, writing height 300 makes the handler set the
    // width to 300 / 300 x 400 = 400, which the width line then confirms. With the sizes of an
    // earlier picture still in place the coupling would use the wrong proportion.
    OriginalHeight = mainWindow().ImageHeight;
    OriginalWidth = mainWindow().ImageWidth;
    txtImageHeight->setText(cnum::text(mainWindow().ImageHeight));
    txtImageWidth->setText(cnum::text(mainWindow().ImageWidth));
    lblOriginalImageWidth->setText(QStringLiteral("Original Image Width = ") + cnum::text(mainWindow().ImageWidth));
    lblOriginalImageHeight->setText(QStringLiteral("Original Image Height = ")
                                    + cnum::text(mainWindow().ImageHeight));
}

void winResize::btnOK_Pressed()
{
    winImageViewer& w = mainWindow();
    w.ImageHeight = cnum::toInteger(txtImageHeight->text());
    w.ImageWidth = cnum::toInteger(txtImageWidth->text());
    w.ImageResizeFilter = ragFilter->checkedId();
    // True means that the proportion is not kept, following the wording of the box.
    w.AspectRatio = ckbAspectRatio->isChecked();
    confirm();
}

bool winResize::eventFilter(QObject* watched, QEvent* event)
{
    // Both size fields share the one key handler, despite its name.
    if (event->type() == QEvent::KeyPress && (watched == txtImageWidth || watched == txtImageHeight))
        return txtImageWidth_KeyDown(*static_cast<QKeyEvent*>(event));
    return DialogFrame::eventFilter(watched, event);
}

bool winResize::txtImageWidth_KeyDown(const QKeyEvent& key)
{
    const QString text = key.text();
    // Tested on the text rather than the key code, so a digit passes whichever key or layout
    // produced it.
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return false;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        // With Ctrl these are copy, paste and cut and go through; without it they are plain
        // letters and are dropped.
        return !key.modifiers().testFlag(Qt::ControlModifier);
    default:
        return true;
    }
}

void winResize::txtImageWidth_TextChanged()
{
    sizeChanged(txtImageWidth, txtImageHeight, OriginalWidth, OriginalHeight);
}

void winResize::txtImageHeight_TextChanged()
{
    // The same coupling with the roles swapped: the height is now the edited side, so its recorded
    // size comes first.
    sizeChanged(txtImageHeight, txtImageWidth, OriginalHeight, OriginalWidth);
}

void winResize::sizeChanged(QLineEdit* changed, QLineEdit* other, qint64 own, qint64 otherSize)
{
    const QString digits = digitsOf(changed->text());
    // Quietly, since a normal write would signal textChanged and enter this handler again. The cut
    // comes before the check of the box, so it also applies when the proportion is not kept.
    FormControls::setTextQuietly(changed, digits);
    if (ckbAspectRatio->isChecked())
        return;
    // A size of 0 at opening has no proportion to keep.
    if (own == 0 || otherSize == 0)
        return;
    // Quietly: a value the coupling writes does not couple back.
    FormControls::setTextQuietly(other, cnum::text(counterpart(cnum::toInteger(digits), own, otherSize)));
}

qint64 winResize::counterpart(qint64 value, qint64 own, qint64 other)
{
    // Dividing in double keeps the fraction and avoids a 64-bit product that could overflow: 200
    // of 400 to 300 gives 0.5 x 300 = 150, where integer division would give 0.
    const double result = std::round(double(value) / double(own) * double(other));
    // 2^63: the first double beyond the range; NaN gives the upper end too.
    constexpr double kBeyond = 9223372036854775808.0;
    // Negated on purpose: a comparison with NaN is false, so NaN, as from 0 / 0, lands here
    // instead of reaching the cast, which is undefined for it.
    if (!(result < kBeyond))
        return std::numeric_limits<qint64>::max();
    // -2^63 itself fits into qint64, so only values below it need the clamp.
    if (result < -kBeyond)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(result);
}
