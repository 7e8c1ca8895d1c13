/*
 * Chooses between a basic and an adaptive black and white threshold and previews the choice on a
 * reduced copy of the picture. Slider moves and the check box meet in SliderChanged, which enables
 * the matching controls, refreshes their fields and then calls UpdatePreview. Sliders and fields
 * are bound in both directions, and the exchange stops because setting a slider to the value it
 * already has signals nothing. Opening makes the preview copy before anything asks for a preview.
 * OK takes its numbers from the sliders, not from the fields.
 */
#include "dialogs/winbitonethreshold.h"

#include "app/winimageviewer.h"
#include "platform/imagelibrary.h"
#include "platform/formcontrols.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

QSlider* formSlider(QWidget* parent, const char* name, const QRect& rect, int minimum, int maximum, int value)
{
    QSlider* s = FormControls::slider(parent, name, rect, {minimum, maximum, value, 1, 20, true, false});
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

QLineEdit* valueField(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    return FormControls::textField(parent, name, text, rect, 12, true, Qt::AlignCenter, true, false);
}

// Adds vertical centring itself, so callers pass only the horizontal part of the alignment.
QLabel* formLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                  Qt::Alignment alignment = Qt::AlignLeft)
{
    QLabel* l = FormControls::label(parent, name, text, rect, 12, true);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

} // namespace

winBitoneThreshold::winBitoneThreshold()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin  Image Viewer - Bitone Threshold"), Location::OnScreen,
            false});
    CreateControls();
}

void winBitoneThreshold::CreateControls()
{
    using namespace FormControls;
    btnCancel = cancelButton(this, {798, 404, 60, 29});
    btnOK = okButton(this, {870, 404, 60, 29});
    createPreviewCanvas({71, 20, 300, 300});
    gpbBasic = groupBox(this, "gpbBasic", QStringLiteral("Basic Threshhold"), {20, 337, 498, 96}, 12, true);
    // Rectangles are given in form coordinates even for the children of a group box: y 362 would
    // lie outside a box 96 high, but falls within gpbBasic, which spans 337 to 433 on the form.
    lblSliderHigh = formLabel(gpbBasic, "lblSliderHigh", QStringLiteral("255"), {386, 362, 27, 20}, Qt::AlignRight);
    lblSliderLow = formLabel(gpbBasic, "lblSliderLow", QStringLiteral("0"), {28, 362, 21, 20});
    // The start value is written twice, here as 50 and below as the field's text "50". No handler
    // is bound yet to carry one to the other, so the two must be changed together; the same holds
    // for the adaptive rows.
    sldThreshold = formSlider(gpbBasic, "sldThreshold", {28, 387, 385, 30}, 0, 255, 50);
    // A child of the form, unlike its slider, although it stands in the same row. Disabling
    // gpbBasic would not reach it, so SliderChanged switches the field by itself.
    txtThreshold = valueField(this, "txtThreshold", QStringLiteral("50"), {425, 387, 80, 22});
    gpbAdaptive = groupBox(this, "gpbAdaptive", QStringLiteral("Adaptive Threshhold"), {410, 20, 511, 314}, 12, true);
    lblAdaptiveThreshodHigh =
        formLabel(gpbAdaptive, "lblAdaptiveThreshodHigh", QStringLiteral("255"), {790, 105, 27, 20}, Qt::AlignRight);
    lblAdaptiveThreshodLow = formLabel(gpbAdaptive, "lblAdaptiveThreshodLow", QStringLiteral("0"), {432, 105, 21, 20});
    sldAdaptiveThreshod = formSlider(gpbAdaptive, "sldAdaptiveThreshod", {432, 127, 385, 30}, 0, 255, 20);
    txtAdaptiveThreshod = valueField(gpbAdaptive, "txtAdaptiveThreshod", QStringLiteral("20"), {829, 127, 80, 22});
    ckbAdaptiveThreshhold = checkBox(gpbAdaptive, "ckbAdaptiveThreshhold", QStringLiteral("Adaptive Threshhold"),
                                     {465, 56, 146, 20}, 12, true, true);
    widenToText(ckbAdaptiveThreshhold);
    lblNaborhoodWidthHigh =
        formLabel(gpbAdaptive, "lblNaborhoodWidthHigh", QStringLiteral("50"), {790, 184, 27, 20}, Qt::AlignRight);
    lblNaborhoodWidthLow = formLabel(gpbAdaptive, "lblNaborhoodWidthLow", QStringLiteral("3"), {432, 184, 21, 20});
    // Width and height both run from 3 to 50, and the labels at the slider's ends repeat these
    // limits as fixed text. A new range needs new labels too.
    sldNaborhoodWidth = formSlider(gpbAdaptive, "sldNaborhoodWidth", {432, 209, 385, 30}, 3, 50, 5);
    txtAdaptiveThreshodWidth =
        valueField(gpbAdaptive, "txtAdaptiveThreshodWidth", QStringLiteral("5"), {829, 209, 80, 22});
    lblNaborhoodHeightHigh =
        formLabel(gpbAdaptive, "lblNaborhoodHeightHigh", QStringLiteral("50"), {790, 260, 27, 21}, Qt::AlignRight);
    lblNaborhoodHeightLow = formLabel(gpbAdaptive, "lblNaborhoodHeightLow", QStringLiteral("3"), {432, 260, 21, 21});
    sldNaborhoodHeight = formSlider(gpbAdaptive, "sldNaborhoodHeight", {432, 285, 385, 31}, 3, 50, 5);
    txtAdaptiveThreshodHeight =
        valueField(gpbAdaptive, "txtAdaptiveThreshodHeight", QStringLiteral("5"), {829, 285, 80, 23});
    lblNaborhoodHeight = formLabel(gpbAdaptive, "lblNaborhoodHeight", QStringLiteral("Naborhood Height"),
                                   {472, 261, 300, 20}, Qt::AlignHCenter);
    lblNaborhoodWidth = formLabel(gpbAdaptive, "lblNaborhoodWidth", QStringLiteral("Neighborhood Width"),
                                  {472, 184, 300, 20}, Qt::AlignHCenter);
    lbAdaptiveThreshod = formLabel(gpbAdaptive, "lbAdaptiveThreshod", QStringLiteral("Adaptive Threshod"),
                                   {472, 105, 300, 20}, Qt::AlignHCenter);
    // The form starts in the basic set.
    for (QWidget* adaptive : std::initializer_list<QWidget*>{sldAdaptiveThreshod, txtAdaptiveThreshod, sldNaborhoodWidth,
                                                             txtAdaptiveThreshodWidth, sldNaborhoodHeight,
                                                             txtAdaptiveThreshodHeight})
        adaptive->setEnabled(false);

    // Bound once every start value is in place: building the form runs no handler.
    connect(btnCancel, &QPushButton::clicked, this, &winBitoneThreshold::btnCancel_Pressed);
    connect(btnOK, &QPushButton::clicked, this, &winBitoneThreshold::btnOK_Pressed);
    connect(sldThreshold, &QSlider::valueChanged, this, &winBitoneThreshold::sldThreshold_ValueChanged);
    // Closes the loop between slider and field. Moving the slider to 80 writes "80" into the
    // field, whose signal sets the slider to 80 again; that is no change, so SliderChanged is not
    // entered a second time.
    connect(txtThreshold, &QLineEdit::textChanged, this, &winBitoneThreshold::txtThreshold_TextChanged);
    connect(sldAdaptiveThreshod, &QSlider::valueChanged, this, &winBitoneThreshold::sldAdaptiveThreshod_ValueChanged);
    connect(txtAdaptiveThreshod, &QLineEdit::textChanged, this, &winBitoneThreshold::txtAdaptiveThreshod_TextChanged);
    // Bound to toggled rather than clicked, so that the setChecked call in Event_Opening also
    // reaches SliderChanged and the enabled controls follow the box.
    connect(ckbAdaptiveThreshhold, &QCheckBox::toggled, this,
            &winBitoneThreshold::ckbAdaptiveThreshhold_ValueChanged);
    connect(sldNaborhoodWidth, &QSlider::valueChanged, this, &winBitoneThreshold::sldNaborhoodWidth_ValueChanged);
    connect(txtAdaptiveThreshodWidth, &QLineEdit::textChanged, this,
            &winBitoneThreshold::txtAdaptiveThreshodWidth_TextChanged);
    connect(sldNaborhoodHeight, &QSlider::valueChanged, this, &winBitoneThreshold::sldNaborhoodHeight_ValueChanged);
    connect(txtAdaptiveThreshodHeight, &QLineEdit::textChanged, this,
            &winBitoneThreshold::txtAdaptiveThreshodHeight_TextChanged);
}

void winBitoneThreshold::btnOK_Pressed()
{
    // Both sets are stored whichever one is active, so the main window also receives the slider
    // values of the disabled set. BitoneBasic tells which set was chosen.
    winImageViewer& main = mainWindow();
    main.BitoneBasic = ckbAdaptiveThreshhold->isChecked();
    main.Threshhold = sldThreshold->value();
    main.AdaptiveThreshold = sldAdaptiveThreshod->value();
    main.AdaptiveThresholdHeight = sldNaborhoodHeight->value();
    main.AdaptiveThresholdWidth = sldNaborhoodWidth->value();
    confirm();
}

// Each field hands its own slider the value it shows. The fields are
// read-only and show their slider's value, so this changes nothing and,
// as a slider signals only a real change, ends the exchange.
void winBitoneThreshold::txtThreshold_TextChanged()
{
    // Text that is no integer gives 0 from toInt, and QSlider clamps a number outside its range.
    // The neighbourhood sliders would therefore land on 3, not 0, for such text.
    sldThreshold->setValue(txtThreshold->text().toInt());
}

void winBitoneThreshold::txtAdaptiveThreshod_TextChanged()
{
    sldAdaptiveThreshod->setValue(txtAdaptiveThreshod->text().toInt());
}

void winBitoneThreshold::txtAdaptiveThreshodWidth_TextChanged()
{
    sldNaborhoodWidth->setValue(txtAdaptiveThreshodWidth->text().toInt());
}

void winBitoneThreshold::txtAdaptiveThreshodHeight_TextChanged()
{
    sldNaborhoodHeight->setValue(txtAdaptiveThreshodHeight->text().toInt());
}

void winBitoneThreshold::sldThreshold_ValueChanged()
{
    SliderChanged();
}

void winBitoneThreshold::sldAdaptiveThreshod_ValueChanged()
{
    SliderChanged();
}

void winBitoneThreshold::sldNaborhoodWidth_ValueChanged()
{
    SliderChanged();
}

void winBitoneThreshold::sldNaborhoodHeight_ValueChanged()
{
    SliderChanged();
}

void winBitoneThreshold::ckbAdaptiveThreshhold_ValueChanged()
{
    // The box shares the sliders' path, because a change of mode needs the same work as a change
    // of value: controls switched, fields refreshed, preview redrawn.
    SliderChanged();
}

// Reads the mode from the check box each time instead of remembering it, so it can be called after
// any change. Exactly one set ends up enabled.
void winBitoneThreshold::SliderChanged()
{
    const bool adaptive = ckbAdaptiveThreshhold->isChecked();
    // The basic row is handled apart from the table below because its condition is the opposite
    // one.
    sldThreshold->setEnabled(!adaptive);
    txtThreshold->setEnabled(!adaptive);
    if (!adaptive)
        txtThreshold->setText(QString::number(sldThreshold->value()));
    // Pairs each adaptive slider with the field that shows it. A further adaptive setting needs a
    // row here to be enabled and displayed along with the others.
    const std::pair<QSlider*, QLineEdit*> rows[] = {{sldAdaptiveThreshod, txtAdaptiveThreshod},
                                                    {sldNaborhoodWidth, txtAdaptiveThreshodWidth},
                                                    {sldNaborhoodHeight, txtAdaptiveThreshodHeight}};
    for (const auto& [slider, field] : rows) {
        // In basic mode the row is only greyed out: its slider keeps its value and its field keeps
        // its text, so ticking the box again brings back the earlier adaptive settings.
        slider->setEnabled(adaptive);
        field->setEnabled(adaptive);
        if (adaptive)
            field->setText(QString::number(slider->value()));
    }
    // Comes last, when mode and values have settled. The field updates above start no preview of
    // their own, since each slider already holds the value its field hands back.
    UpdatePreview();
}

void winBitoneThreshold::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Bitone Threshold"));
    const QImage& picture = mainWindow().mypict;
    if (!picture.isNull()) {
        // The copy has to exist before the box is cleared: clearing a ticked box signals toggled,
        // which runs SliderChanged and with it a preview of that copy.
        makePreviewPict(picture);
        // Puts the form back into basic mode but leaves the slider positions alone.
        ckbAdaptiveThreshhold->setChecked(false);
    }
    // Needed even after setChecked, which signals nothing when the box was already clear; without
    // this call such an opening would draw no preview.
    UpdatePreview();
}

void winBitoneThreshold::UpdatePreview()
{
    const bool adaptive = ckbAdaptiveThreshhold->isChecked();
    const int level = sldThreshold->value();
    const int offset = sldAdaptiveThreshod->value();
    const int width = sldNaborhoodWidth->value();
    const int height = sldNaborhoodHeight->value();
    // The settings are read into locals first and captured by value, so the function handed over
    // carries its own numbers and touches no widget when it runs.
    previewThroughMagick([=](ImageLibrary& library, const QImage& copy) {
        // The order is mode, level, offset, width, height. Four plain integers stand in a row, so
        // swapping two of them would go unnoticed by the compiler.
        return library.previewBitone(copy, {adaptive, level, offset, width, height});
    });
}
