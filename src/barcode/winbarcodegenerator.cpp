/*
 * Lets the user turn typed text into a barcode picture and hand it to the main window. Generate
 * gathers the text, the symbology row and the options, and passes them to BarcodeGeneration; the
 * full-size result goes to mypictBuffer, while the label shows a fitted copy. That buffer is the
 * state the handlers share: null means there is nothing to accept, a refused generation and two of
 * the clear buttons make it null, and OK copies it to the main window before confirming.
 */
#include "barcode/winbarcodegenerator.h"

#include "app/winimageviewer.h"
#include "barcode/barcodegeneration.h"
#include "barcode/symbologies.h"
#include "platform/anchors.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

// The limits of 64 and 32000 are set before resize, because Qt clamps a resize to the limits in
// force. The window has its design size before CreateControls runs, since the coordinates used
// there are written for 600 x 418.
winBarcodeGenerator::winBarcodeGenerator()
{
    setObjectName(QStringLiteral("winBarcodeGenerator"));
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Barcode Generator"),
            Location::OverMainWindow, true});
    // Unlike the parameter dialogs this one can be resized and maximised.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
    CreateControls();
}

void winBarcodeGenerator::CreateControls()
{
    lblData = FormControls::label(this, "lblData", QStringLiteral("Data to Encode"), {0, 189, 274, 20}, 12, true);
    lblData->setAlignment(Qt::AlignCenter);

    txtData = new QPlainTextEdit(this);
    txtData->setObjectName(QStringLiteral("txtData"));
    txtData->setGeometry(0, 211, 290, 206);
    txtData->setFont(FormControls::font(12, false));
    // Tab leaves the field instead of typing a tab character; the tab order set up further down
    // depends on this.
    txtData->setTabChangesFocus(true);
    txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtData->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = txtData->palette();
    // The colours are fixed for the focused and unfocused window, so a dark theme cannot make the
    // text unreadable. The disabled group keeps the colours of the theme.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    txtData->setPalette(palette);

    imgBarcode = new QLabel(this);
    imgBarcode->setObjectName(QStringLiteral("imgBarcode"));
    imgBarcode->setGeometry(0, 0, 600, 187);
    imgBarcode->setAlignment(Qt::AlignCenter);
    imgBarcode->setFocusPolicy(Qt::NoFocus);
    // The preview never asks for room of its own: the window decides its size.
    imgBarcode->setMinimumSize(0, 0);
    imgBarcode->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    btnClearAll =
        FormControls::pushButton(this, "btnClearAll", QStringLiteral("Clear All"), {302, 368, 92, 22}, 12, true);
    btnClearBarcode = FormControls::pushButton(this, "btnClearBarcode", QStringLiteral("Clear Barcode"),
                                               {302, 334, 92, 22}, 12, true);
    btnClearData =
        FormControls::pushButton(this, "btnClearData", QStringLiteral("Clear Data"), {302, 300, 92, 22}, 12, true);
    // No default among them: Return presses no button. A click reaches them, Tab does not.
    for (QPushButton* clear : {btnClearAll, btnClearBarcode, btnClearData}) {
        clear->setFocusPolicy(Qt::ClickFocus);
        FormControls::widenToText(clear);
    }

    lblSymbology =
        FormControls::label(this, "lblSymbology", QStringLiteral("Symbology "), {302, 208, 290, 20}, 12, true);
    lblSymbology->setAlignment(Qt::AlignCenter);

    btnGenerate = FormControls::button(this, "btnGenerate", QStringLiteral("Generate"), {414, 300, 170, 56},
                                       QColor(0x00, 0xFF, 0x00));
    btnGenerate->setFocusPolicy(Qt::StrongFocus);

    ckbShowLabel = FormControls::checkBox(this, "ckbShowLabel", QStringLiteral("Show Text"), {302, 268, 100, 20}, 12,
                                          true, false);
    ckbShowLabel->setChecked(true);
    ckbRotate90 = FormControls::checkBox(this, "ckbRotate90", QStringLiteral("Rotate 90°"), {400, 268, 86, 20}, 12,
                                         true, false);
    ckbWhiteSpace = FormControls::checkBox(this, "ckbWhiteSpace", QStringLiteral("White Space"), {498, 268, 97, 20},
                                           12, true, false);
    ckbWhiteSpace->setChecked(true);
    // Our font needs more room than the form gave the three: each gets its
    // caption's width, and they share the row with equal gaps.
    FormControls::spreadToText({ckbShowLabel, ckbRotate90, ckbWhiteSpace});

    btnOK = FormControls::okButton(this, {524, 379, 60, 29});
    btnCancel = FormControls::cancelButton(this, {448, 379, 60, 29});

    cmbSymbology = new QComboBox(this);
    cmbSymbology->setObjectName(QStringLiteral("cmbSymbology"));
    cmbSymbology->setGeometry(302, 232, 290, 22);
    cmbSymbology->setFont(FormControls::font(12, false));
    // The combo must be editable before setCompleter, because the completer belongs to the line
    // edit that setEditable creates. NoInsert keeps typed text from becoming a row, which would
    // put the list out of step with Symbologies::rows().
    cmbSymbology->setEditable(true);
    cmbSymbology->setCompleter(nullptr);
    cmbSymbology->setInsertPolicy(QComboBox::NoInsert);
    cmbSymbology->setMaxVisibleItems(20);
    // Rows are added in table order, since the generator is later told the symbology by its
    // position in this list. The default row can be selected once the rows exist.
    for (const Symbologies::Row& row : Symbologies::rows())
        cmbSymbology->addItem(QString::fromLatin1(row.text));
    cmbSymbology->setCurrentIndex(Symbologies::kDefaultRow);
    cmbSymbology->setFocusPolicy(Qt::StrongFocus);

    // Only the data, Generate and the symbology are reached by Tab, in that order.
    setTabOrder(txtData, btnGenerate);
    setTabOrder(btnGenerate, cmbSymbology);
    setTabOrder(cmbSymbology, txtData);
    txtData->setFocus();

    using A = Anchors;
    // The size given here is the one the geometries above were written for, so it has to change
    // together with them.
    m_anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    m_anchors->add(imgBarcode, A::Left | A::Top | A::Right | A::Bottom);
    // The data keeps its height under the growing preview, with its caption
    // just above it, so neither ever lies over the other.
    m_anchors->add(lblData, A::Left | A::Right | A::Bottom);
    m_anchors->add(txtData, A::Left | A::Right | A::Bottom);
    // The casts give the list one common pointer type, which an initializer list of different
    // widget classes needs. These controls hold their distance to the lower right corner.
    for (QWidget* control : {static_cast<QWidget*>(btnClearAll), static_cast<QWidget*>(btnClearBarcode),
                             static_cast<QWidget*>(btnClearData), static_cast<QWidget*>(lblSymbology),
                             static_cast<QWidget*>(btnGenerate), static_cast<QWidget*>(ckbShowLabel),
                             static_cast<QWidget*>(ckbRotate90), static_cast<QWidget*>(ckbWhiteSpace),
                             static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel),
                             static_cast<QWidget*>(cmbSymbology)})
        m_anchors->add(control, A::Right | A::Bottom);
    // The refit waits for Anchors rather than for the window's own resize, because showFitted
    // reads the size of imgBarcode and that has to be the new one.
    connect(m_anchors, &Anchors::applied, this, &winBarcodeGenerator::Event_Resized);

    connect(btnClearAll, &QPushButton::clicked, this, &winBarcodeGenerator::btnClearAll_Pressed);
    connect(btnClearBarcode, &QPushButton::clicked, this, &winBarcodeGenerator::btnClearBarcode_Pressed);
    connect(btnClearData, &QPushButton::clicked, this, &winBarcodeGenerator::btnClearData_Pressed);
    connect(btnGenerate, &QPushButton::clicked, this, &winBarcodeGenerator::btnGenerate_Pressed);
    connect(btnOK, &QPushButton::clicked, this, &winBarcodeGenerator::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winBarcodeGenerator::btnCancel_Pressed);
}

// Replaces the title set in the constructor with one built from the main window's current title,
// and puts the symbology back to the default row. The text, the options and the buffer are left
// alone.
void winBarcodeGenerator::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Barcode Generator"));
    cmbSymbology->setCurrentIndex(Symbologies::kDefaultRow);
}

// Works from the full-size buffer and not from the pixmap on show, so shrinking the window and
// enlarging it again loses no detail.
void winBarcodeGenerator::Event_Resized()
{
    if (!mypictBuffer.isNull())
        showFitted(mypictBuffer);
}

void winBarcodeGenerator::btnGenerate_Pressed()
{
    ErrorBoundary::run([this] {
        const bool showText = ckbShowLabel->isChecked();
        // The combo counts from 0 and the generator from 1: row 0 is passed as 1, and a combo
        // without a current row (-1) is passed as 0.
        const qint64 index = qint64(cmbSymbology->currentIndex()) + 1;
        const QString data = txtData->toPlainText();
        Generate(showText, index, data, ckbRotate90->isChecked(), ckbWhiteSpace->isChecked());
    });
}

// An empty message in the outcome means success; any other text means the picture is not used.
void winBarcodeGenerator::Generate(bool showText, qint64 index, const QString& data, bool rotate90, bool whiteSpace)
{
    const BarcodeGeneration::Outcome outcome = BarcodeGeneration::generate(showText, index, data, rotate90, whiteSpace);
    if (!outcome.message.isEmpty()) {
        // The barcode of earlier data would pass for one of this data: the
        // preview goes, and OK has nothing to hand over until a Generate works.
        imgBarcode->clear();
        mypictBuffer = QImage();
        // The message comes after the clearing, so a resize or repaint while it is open finds no
        // old barcode.
        Ui::instance().message(outcome.message, this);
        return;
    }
    showFitted(outcome.picture);
    mypictBuffer = outcome.picture;
}

void winBarcodeGenerator::showFitted(const QImage& picture)
{
    const QImage shown = BarcodeGeneration::fitted(picture, imgBarcode->size());
    // A null image clears the label, otherwise the preview of an earlier size would stay visible.
    if (shown.isNull())
        imgBarcode->clear();
    else
        imgBarcode->setPixmap(QPixmap::fromImage(shown));
}

// Empties the preview, the buffer and the text. The symbology and the three options keep their
// settings.
void winBarcodeGenerator::btnClearAll_Pressed()
{
    imgBarcode->clear();
    mypictBuffer = QImage();
    txtData->clear();
}

// The text stays, so the same data can be generated again with another symbology. OK refuses until
// that has worked.
void winBarcodeGenerator::btnClearBarcode_Pressed()
{
    imgBarcode->clear();
    mypictBuffer = QImage();
}

// The barcode stays in the preview and in the buffer, so OK still hands over the one made from the
// text just removed.
void winBarcodeGenerator::btnClearData_Pressed()
{
    txtData->clear();
}

void winBarcodeGenerator::btnOK_Pressed()
{
    if (mypictBuffer.isNull()) {
        Ui::instance().message(QStringLiteral("You need to generate a barcode first."), this);
        // Returning without confirm keeps the dialog open and the main window's picture unchanged.
        return;
    }
    // The picture is stored before confirm, so it is in place when the dialog ends. QImage shares
    // its pixels until one side changes them, so this is cheap even for a large barcode.
    mainWindow().mypict = mypictBuffer;
    confirm();
}
