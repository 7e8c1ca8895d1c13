/*
 * Adjusts the input and output levels of a picture, for one channel or for all three together.
 * Opening converts the picture, counts its histograms in hg and makes a canvas-sized copy. From
 * then on the work turns on the six ranges held by hg: the histogram control is given those of the
 * selected channel, the level boxes write into the same objects, and the control's signals carry
 * changes to the boxes, the other channels and the preview. Each preview takes a snapshot of the
 * ranges, and OK applies that snapshot rather than hg.
 */
#include "dialogs/winhistogram.h"

#include "app/winimageviewer.h"
#include "dialogs/histogramcontrol.h"
#include "dialogs/previewcanvas.h"
#include "dialogs/previewfit.h"
#include "kit/nearestselection.h"
#include "kit/toneeffects.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

winHistogram::winHistogram()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Histogram"), Location::Default, false});
    CreateControls();
}

winHistogram::~winHistogram() = default;

void winHistogram::CreateControls()
{
    using namespace FormControls;
    histo = new HistogramControl(this);
    histo->setObjectName(QStringLiteral("histo"));
    place(histo, {13, 37, 276, 366});
    auto levelBox = [this](const char* name, const QString& text, const QRect& rect) {
        QLineEdit* box = textField(histo, name, text, rect, false);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return box;
    };
    // Up to three digits: Qt's "###" mask would admit a sign and pad with blanks.
    const auto threeDigits = QRegularExpression(QStringLiteral("[0-9]{0,3}"));
    tbInputTo = levelBox("tbInputTo", QStringLiteral("255"), {181, 42, 43, 22});
    tbInputFrom = levelBox("tbInputFrom", QStringLiteral("0"), {128, 42, 43, 22});
    // The pattern still admits an empty box and numbers up to 999, so levelBoxLeft has to order
    // and cap what was typed.
    tbInputFrom->setValidator(new QRegularExpressionValidator(threeDigits, tbInputFrom));
    StaticText1 = label(histo, "StaticText1", QStringLiteral("Input levels:"), {29, 43, 90, 20}, 12, true);
    tbOutputTo = levelBox("tbOutputTo", QStringLiteral("255"), {181, 361, 43, 22});
    tbOutPutFrom = levelBox("tbOutPutFrom", QStringLiteral("0"), {128, 361, 43, 22});
    tbOutPutFrom->setValidator(new QRegularExpressionValidator(threeDigits, tbOutPutFrom));
    StaticText2 = label(histo, "StaticText2", QStringLiteral("Output levels:"), {29, 362, 90, 20}, 12, true);
    widenToText(StaticText1);
    widenToText(StaticText2);
    // The canvas gets the address of img, so a preview only assigns a new image to img and asks
    // for a repaint.
    previewCanvas = new PreviewCanvas(this, &img);
    previewCanvas->setObjectName(QStringLiteral("previewCanvas"));
    place(previewCanvas, {312, 37, kCanvasSide, kCanvasSide});
    previewCanvas->setOrigin(QPoint(1, 1));
    PopupMenu1 = popupMenu(this, "PopupMenu1",
                           {QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")},
                           {92, 8, 157, 20});
    StaticText3 = label(this, "StaticText3", QStringLiteral("Channel:"), {26, 9, 61, 20}, 12, true);
    widenToText(StaticText3);
    StaticText4 = label(this, "StaticText4", QStringLiteral("Preview:"), {312, 9, 61, 20}, 12, true);
    widenToText(StaticText4);
    // Ticked, and the control's live preview on with it: the box never shows a state it does not have.
    chkLiveUpdate = checkBox(this, "chkLiveUpdate", QStringLiteral("Live update of preview"), {312, 409, 222, 20}, true);
    histo->LivePreview = true;
    btnOK = okButton(this, {618, 415, 60, 29});
    btnCancel = cancelButton(this, {546, 415, 60, 29});

    // Bound once every start value is in place: building the form runs no handler.
    connect(histo, &HistogramControl::OutputRangeChanged, this, &winHistogram::histo_OutputRangeChanged);
    connect(histo, &HistogramControl::InputRangeChanged, this, &winHistogram::histo_InputRangeChanged);
    connect(histo, &HistogramControl::UpdatePreview, this, &winHistogram::histo_UpdatePreview);
    // The filter lets eventFilter notice that a box is left without a QLineEdit subclass.
    for (QLineEdit* box : {tbInputFrom, tbInputTo, tbOutPutFrom, tbOutputTo})
        box->installEventFilter(this);
    // activated reports the user's choices, the current row included, but not a row set by code.
    connect(PopupMenu1, &QComboBox::activated, this, &winHistogram::PopupMenu1_SelectionChanged);
    connect(chkLiveUpdate, &QCheckBox::toggled, this, &winHistogram::chkLiveUpdate_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winHistogram::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winHistogram::btnCancel_Pressed);
}

bool winHistogram::eventFilter(QObject* watched, QEvent* event)
{
    // A box loses its focus to another control; a window that merely
    // deactivates (or closes) keeps the box focused and commits nothing.
    if (event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        if (watched == tbInputFrom)
            tbInputFrom_FocusLost();
        else if (watched == tbInputTo)
            tbInputTo_FocusLost();
        else if (watched == tbOutPutFrom)
            tbOutPutFrom_FocusLost();
        else if (watched == tbOutputTo)
            tbOutputTo_FocusLost();
    }
    // The base class decides whether the event goes on; answering true here would keep the box
    // from its own focus handling.
    return DialogFrame::eventFilter(watched, event);
}

void winHistogram::Event_Opening()
{
    winImageViewer& main = mainWindow();
    setWindowTitle(main.WindowTitles + QStringLiteral(" - Histogram"));
    // A result of an earlier use must never be applied: only this dialog's OK writes one.
    main.HistoResult = QImage();
    bitmap = RawBitmapConverter::FromPicture(main.mypict);
    // A new object at each opening drops the ranges of the previous use. It is made even without a
    // bitmap, because the lines below and the range handlers use hg untested.
    hg = std::make_shared<LevelsEffectRaw>();
    if (bitmap) {
        hg->CreateHistograms(*bitmap);
        const QSize fitted = PreviewFit::fitted(QSize(bitmap->Width(), bitmap->Height()), previewCanvas->size());
        m_display = SelectNearest(*bitmap, fitted.width(), fitted.height());
    }
    // Type 0 is the combined view. It works on the red ranges, and the two range handlers copy
    // them to green and blue.
    histo->Type = 0;
    histo->SetHistogram(hg->RGBHistogram(), hg->InRangeRed(), hg->OutRangeRed());
    histo->update();
    // The first preview also fills m_previewRanges, so OK pressed straight after opening applies
    // the opening ranges.
    histo->NotifyUpdatePreview();
}

// The boxes follow the control in every view, but only the combined view spreads the range. With
// Type 0, a change to 20 and 200 sets red, green and blue alike; with Type 1, green and blue keep
// theirs. The next input change in the combined view overwrites such separate settings.
void winHistogram::histo_InputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum)
{
    tbInputFrom->setText(cnum::text(int(minimum)));
    tbInputTo->setText(cnum::text(int(maximum)));
    if (sender->Type != 0)
        return;
    // The list copies shared pointers, not ranges, so the writes reach hg's own objects.
    for (const auto& range : {hg->InRangeRed(), hg->InRangeGreen(), hg->InRangeBlue()}) {
        range->Minimum = minimum;
        range->Maximum = maximum;
    }
}

void winHistogram::histo_OutputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum)
{
    tbOutPutFrom->setText(cnum::text(int(minimum)));
    tbOutputTo->setText(cnum::text(int(maximum)));
    if (sender->Type != 0)
        return;
    // Only the output ends are spread; the input ranges stay untouched.
    for (const auto& range : {hg->OutRangeRed(), hg->OutRangeGreen(), hg->OutRangeBlue()}) {
        range->Minimum = minimum;
        range->Maximum = maximum;
    }
}

void winHistogram::histo_UpdatePreview()
{
    if (!m_display)
        return;
    // The effect is single-threaded here: on the display copy more threads cost more than they save.
    LevelsEffectRaw& levels = *hg;
    // hg lives on after this call, so its thread count is put back once the copy is mapped.
    const int threads = levels.Threads;
    levels.Threads = 1;
    const RawBitmapPtr mapped = levels.Apply(*m_display);
    levels.Threads = threads;
    img = RawBitmapConverter::ToPicture(mapped, false);
    // Values are stored, not pointers: a range that changes later without a new preview does not
    // reach OK.
    m_previewRanges = {*hg->InRangeRed(), *hg->InRangeGreen(), *hg->InRangeBlue(),
                       *hg->OutRangeRed(), *hg->OutRangeGreen(), *hg->OutRangeBlue()};
    previewCanvas->update();
}

void winHistogram::levelBoxLeft(QLineEdit* box, QLineEdit* partner, bool input, bool from)
{
    // The box just left gives way and its partner keeps its text. With From at 80, leaving To at
    // 50 turns To into 80; leaving To at 300 passes the order test and is then cut to 255.
    QLineEdit* fromBox = from ? box : partner;
    QLineEdit* toBox = from ? partner : box;
    if (cnum::leadingValue(fromBox->text()) > cnum::leadingValue(toBox->text()))
        box->setText(partner->text());
    if (cnum::leadingValue(box->text()) > 255)
        box->setText(QStringLiteral("255"));
    const std::shared_ptr<UInt8Range> range = input ? histo->InputRange() : histo->OutputRange();
    if (!range)
        return;
    // A reference into the shared range, so the assignment below changes the range itself and not
    // a copy.
    quint8& bound = from ? range->Minimum : range->Maximum;
    const double n = cnum::leadingValue(box->text());
    // Leaving a box whose number already matches the range reports nothing, so merely tabbing
    // through the boxes starts no new work.
    if (n == double(bound))
        return;
    // Cut toward zero and kept within a byte: a negative From number must not wrap round.
    bound = static_cast<quint8>(std::clamp(std::trunc(n), 0.0, 255.0));
    // The write comes first and the report second, so whoever hears the report finds the new bound
    // in place.
    if (input)
        histo->NotifyInputValueChanged();
    else
        histo->NotifyOutputValueChanged();
}

// The four handlers differ only in the box left, its partner and two flags: input or output range,
// then Minimum (true) or Maximum (false).
void winHistogram::tbInputTo_FocusLost()
{
    levelBoxLeft(tbInputTo, tbInputFrom, true, false);
}

void winHistogram::tbInputFrom_FocusLost()
{
    levelBoxLeft(tbInputFrom, tbInputTo, true, true);
}

void winHistogram::tbOutputTo_FocusLost()
{
    levelBoxLeft(tbOutputTo, tbOutPutFrom, false, false);
}

void winHistogram::tbOutPutFrom_FocusLost()
{
    levelBoxLeft(tbOutPutFrom, tbOutputTo, false, true);
}

// The control is handed hg's own ranges, so a channel's settings survive a switch away and back
// unless the combined view overwrites them. Row -1, no selection, changes nothing.
void winHistogram::PopupMenu1_SelectionChanged()
{
    const int row = PopupMenu1->currentIndex();
    if (row >= 0 && row <= 3) {
        histo->Type = row;
        switch (row) {
        case 0: histo->SetHistogram(hg->RGBHistogram(), hg->InRangeRed(), hg->OutRangeRed()); break;
        case 1: histo->SetHistogram(hg->RedHistogram(), hg->InRangeRed(), hg->OutRangeRed()); break;
        case 2: histo->SetHistogram(hg->GreenHistogram(), hg->InRangeGreen(), hg->OutRangeGreen()); break;
        default: histo->SetHistogram(hg->BlueHistogram(), hg->InRangeBlue(), hg->OutRangeBlue()); break;
        }
    }
    histo->repaint();
}

void winHistogram::chkLiveUpdate_ValueChanged()
{
    // Only the flag changes; no preview is requested here.
    histo->LivePreview = chkLiveUpdate->isChecked();
}

void winHistogram::btnOK_Pressed()
{
    // The full-size result of exactly the ranges that the preview shows.
    if (bitmap) {
        // A separate effect object is used because hg's ranges may have moved on since the last
        // preview.
        LevelsEffectRaw levels;
        // The order must match the one in which histo_UpdatePreview fills m_previewRanges, as the
        // two arrays are paired by index.
        const std::array<std::shared_ptr<UInt8Range>, 6> ranges = {levels.InRangeRed(), levels.InRangeGreen(),
            levels.InRangeBlue(), levels.OutRangeRed(), levels.OutRangeGreen(), levels.OutRangeBlue()};
        for (std::size_t i = 0; i < ranges.size(); ++i)
            *ranges[i] = m_previewRanges[i];
        // Without a bitmap this is skipped, and HistoResult stays the null image set at opening.
        mainWindow().HistoResult = RawBitmapConverter::ToPicture(levels.Apply(*bitmap), false);
    }
    confirm();
}
