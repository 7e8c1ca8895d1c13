/*
 * Builds a modal dialog with one list of page segmentation modes and hands the user's choice to
 * the main window. PageSegmentationModes supplies the rows and translates between row and mode in
 * both directions, so the dialog itself never deals in mode values. The constructor creates and
 * fills the controls before Event_Opening selects a row, because a row can only be selected once
 * it exists. The current mode is read from one field of the main window, PageSegmentation, and the
 * chosen one is written to another.
 */
#include "ocr/winpagesegentationmode.h"

#include "app/winimageviewer.h"
#include "ocr/pagesegmentation.h"
#include "platform/anchors.h"
#include "platform/formcontrols.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>


winPageSegentationMode::winPageSegentationMode(winImageViewer* main)
    : m_main(main)
{
    setWindowTitle(QStringLiteral("Zelvin OCR - Page Segentation Mode"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
    CreateControls();
    Event_Opening();
}

void winPageSegentationMode::CreateControls()
{
    Label1 = FormControls::label(this, "Label1", QStringLiteral("Choose a Page Segmentation Mode"), {20, 12, 234, 20},
                                 12, true);
    FormControls::widenToText(Label1);

    pumSegmentation = new QComboBox(this);
    pumSegmentation->setObjectName(QStringLiteral("pumSegmentation"));
    pumSegmentation->setGeometry(20, 35, 560, 22);
    pumSegmentation->setFont(FormControls::font(12, false));
    for (const PageSegmentationModes::Row& row : PageSegmentationModes::rows())
        pumSegmentation->addItem(QString::fromUtf8(row.text));

    Label2 = FormControls::label(this, "Label2",
                                 QStringLiteral("OSD stands for Orientation and Script Detection. In the context of "
                                                "this OCR, OSD is a feature that automatically detects the "
                                                "orientation of the text (e.g., rotated 90 degrees clockwise) and "
                                                "identifies the script or language in which the text is written."),
                                 {20, 69, 560, 62}, 12, true);
    // The sentence is far wider than the label's 560 pixels; unwrapped it would run on as one
    // clipped line.
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnOK = FormControls::okButton(this, {520, 136, 60, 29});
    btnCancel = FormControls::cancelButton(this, {448, 136, 60, 29});

    using A = Anchors;
    // Each add() records the control's geometry at that moment as its design position, so this
    // follows the widening of Label1. With the window at 700 x 285, both differences are 100 and
    // btnOK moves from (520, 136) to (620, 236).
    m_anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    m_anchors->add(Label1, A::Left | A::Top);
    m_anchors->add(pumSegmentation, A::Left | A::Top);
    m_anchors->add(Label2, A::Left | A::Top);
    m_anchors->add(btnOK, A::Right | A::Bottom);
    m_anchors->add(btnCancel, A::Right | A::Bottom);

    pumSegmentation->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &winPageSegentationMode::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winPageSegentationMode::btnCancel_Pressed);
}

void winPageSegentationMode::Event_Opening()
{
    pumSegmentation->setCurrentIndex(PageSegmentationModes::rowForMode(m_main->PageSegmentation));
}

void winPageSegentationMode::btnOK_Pressed()
{
    const int mode = PageSegmentationModes::modeForRow(pumSegmentation->currentIndex());
    // With no row selected there is no choice to take.
    if (mode < 0) {
        reject();
        return;
    }
    // Stored before confirm(), so code that runs on the closing already finds the mode.
    m_main->PageSegmentationSelected = mode;
    confirm();
}

void winPageSegentationMode::btnCancel_Pressed()
{
    reject();
}
