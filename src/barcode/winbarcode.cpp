/*
 * Builds the barcode window, has the picture decoded on a worker while the window is being
 * constructed, and keeps each decoded code in the data of its list row. Selecting a row drives the
 * rest: the handler fetches the code from the list, sets the text and the label, has the outlined
 * picture made on the worker and asks the canvas to repaint. The canvas holds no picture itself
 * and calls back into its window to be painted. m_Image stays as it was decoded, while imageToDraw
 * is replaced at each selection shown. The signals must be connected before the decoding starts,
 * because it ends by selecting the first row.
 */
#include "barcode/winbarcode.h"

#include "app/winimageviewer.h"
#include "barcode/barcodereader.h"
#include "barcode/barcodeselection.h"
#include "platform/anchors.h"
#include "platform/backgroundwork.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/ui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

BarcodeCanvas::BarcodeCanvas(QWidget* parent) : QWidget(parent)
{
    // Where the picture does not reach, the window shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

// The painter is opened on the canvas, so the window draws in the canvas's own coordinates, with
// 0,0 at its top left corner. Inside any other top-level window the cast gives null and nothing is
// drawn.
void BarcodeCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (auto* window = qobject_cast<winBarcode*>(this->window()))
        window->Canvas1_Paint(painter);
}

winBarcode::winBarcode()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("winBarcode"));
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - Read Barcodes"));
    resize(836, 688);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Canvas1 = new BarcodeCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(10, 111, 579, 568);

    lblData = FormControls::label(this, "lblData", QStringLiteral("Data read from the image:"),
                                  QRect(10, 10, 182, 20), 12, true);
    FormControls::widenToText(lblData);

    txtResult = new QPlainTextEdit(this);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    txtResult->setGeometry(10, 39, 579, 60);
    txtResult->setFont(FormControls::font(0, false));
    txtResult->setReadOnly(true);
    txtResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtResult->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtResult->setTabChangesFocus(true);
    txtResult->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = txtResult->palette();
    // Black on white whatever the desktop's colours are. The palette is a copy, so it takes effect
    // only through setPalette below.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    txtResult->setPalette(palette);

    lblCodeType = FormControls::label(this, "lblCodeType", QString(), QRect(331, 10, 258, 20), 12, true);
    lblCodeType->setFocusPolicy(Qt::TabFocus);

    lstResults = new QTreeWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setGeometry(601, 111, 225, 568);
    lstResults->setFont(FormControls::font(12, true));
    lstResults->setColumnCount(1);
    lstResults->setHeaderLabels({QStringLiteral("Results Detected")});
    lstResults->setRootIsDecorated(false);
    lstResults->setItemsExpandable(false);
    lstResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstResults->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstResults->setDragEnabled(false);
    lstResults->setFocusPolicy(Qt::ClickFocus);
    lstResults->header()->setSectionsMovable(false);
    lstResults->header()->setSectionsClickable(false);
    // The closing note is longer than the list is wide.
    lstResults->setWordWrap(true);

    btnCopyBarcodeData = FormControls::button(this, "btnCopyBarcodeData", QStringLiteral("Copy data read to the clipboard"),
                                              QRect(601, 52, 225, 30), QColor(0x80, 0xFF, 0x80));
    btnCopyBarcodeData1 = FormControls::button(this, "btnCopyBarcodeData1",
                                               QStringLiteral("Copy data + symbology to clipboard"),
                                               QRect(601, 10, 225, 30), QColor(0x80, 0xFF, 0xFF));
    // The form measured its captions with another font: a caption ours cuts
    // off grows its button to the left, keeping the right edge over the list.
    // At 12 pixels the longer one would reach over the text beside it.
    for (QPushButton* copy : {btnCopyBarcodeData, btnCopyBarcodeData1})
        copy->setFont(FormControls::font(11, true));
    // Must come after the fonts are set above, since the width is measured from the caption in the
    // button's font.
    FormControls::widenLeftToText(btnCopyBarcodeData);
    FormControls::widenLeftToText(btnCopyBarcodeData1);

    // The size all the fixed geometries here were laid out for: the canvas ends at 589, the list
    // runs from 601 to 826, and 10 pixels remain to the right edge. Change it together with
    // resize() and those rectangles.
    auto* anchors = new Anchors(this, QSize(836, 688));
    anchors->add(Canvas1, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    anchors->add(lstResults, Anchors::Top | Anchors::Right | Anchors::Bottom);

    // Bound after the form is built, so building it runs no handler.
    connect(lstResults, &QTreeWidget::itemSelectionChanged, this, &winBarcode::lstResults_SelectionChanged);
    connect(btnCopyBarcodeData, &QPushButton::clicked, this, &winBarcode::btnCopyBarcodeData_Pressed);
    connect(btnCopyBarcodeData1, &QPushButton::clicked, this, &winBarcode::btnCopyBarcodeData1_Pressed);

    // A constructor cannot report failure, so the result is kept for showShared() to read. Needs
    // the connections above: the row selected in there shows its code through them.
    m_opened = Event_Opening();
}

winBarcode* winBarcode::showShared(QWidget* over)
{
    bool created = false;
    // If this call constructs the window, the decoding is over when it returns, because the
    // constructor runs Event_Opening(); m_opened is then settled.
    winBarcode* window = instance(&created);
    // No picture: the window closes as it opens.
    return showSharedIfOpened(window, over, created, window->m_opened);
}

bool winBarcode::Event_Opening()
{
    winImageViewer* main = winImageViewer::existing();
    if (!main)
        return false;
    setWindowTitle(main->WindowTitles + QStringLiteral(" - Read Barcodes"));
    if (main->mypict.isNull())
        return false;
    // QImage shares its pixels until one side is changed, so this costs no copy, and a later edit
    // in the main window leaves this picture as it was decoded.
    m_Image = main->mypict;
    lstResults->clear();
    // Read on the worker: the window paints meanwhile, its busy label up.
    main->WorkingOn();
    // The lambda holds its own handle on the picture and touches no member or widget from the
    // worker.
    const BarcodeReader::Reading reading =
        BackgroundWork::run([picture = m_Image] { return BarcodeReader::read(picture); });
    // The busy label goes down before the message comes up. The result is still true: the window
    // opens with an empty list and, as imageToDraw is null, a blank canvas.
    if (!reading.read) {
        main->WorkingOff();
        Ui::instance().message(kUnreadable, main);
        return true;
    }
    for (qsizetype k = 0; k < reading.codes.size(); ++k) {
        auto* row = new QTreeWidgetItem(lstResults, {QStringLiteral("Result ") + QString::number(k + 1)});
        // The row itself carries the code, so there is no second list to keep in step; codes()
        // reads it back from here.
        row->setData(0, Qt::UserRole, QVariant::fromValue(reading.codes.at(k)));
    }
    if (reading.mayHoldMore) {
        // A note, not a result: a click on it leaves the selection alone,
        // and it reads in the list's own colour.
        auto* note = new QTreeWidgetItem(lstResults, {kMayHoldMore});
        note->setFlags(Qt::NoItemFlags);
        note->setForeground(0, lstResults->palette().brush(QPalette::Active, QPalette::Text));
        QFont font = lstResults->font();
        font.setItalic(true);
        note->setFont(0, font);
        // The list sizes rows for one line: the note asks for its wrapped
        // lines, measured as if the scroll bar were there.
        QStyle* style = lstResults->style();
        // The list's 225 pixels less both frame edges, the scroll bar and the text margin on both
        // sides. With a frame of 1, a scroll bar of 16 and a focus margin of 2, that is 225 - 2 -
        // 16 - 2 * 3 = 201.
        const int width = lstResults->width() - 2 * lstResults->frameWidth()
            - style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstResults)
            - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstResults) + 1);
        // The rectangle's height of 0 does not limit the result: the text wraps at the width and
        // the returned rectangle is as tall as its lines.
        const QRect lines = QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, kMayHoldMore);
        note->setSizeHint(0, QSize(width, lines.height() + 2));
    }
    // Without this test a list holding only the note would have the note as its row 0. Selecting
    // the row runs lstResults_SelectionChanged() at once, so its own WorkingOn() and WorkingOff()
    // fall inside the pair here.
    if (!reading.codes.isEmpty())
        lstResults->setCurrentItem(lstResults->topLevelItem(0));
    main->WorkingOff();
    return true;
}

QList<DecodedCode> winBarcode::codes() const
{
    QList<DecodedCode> out;
    for (int i = 0; i < lstResults->topLevelItemCount(); ++i) {
        const QVariant code = lstResults->topLevelItem(i)->data(0, Qt::UserRole);
        // The closing note has no data and is skipped. As it is the last row, a position in the
        // returned list is also the row number in the tree.
        if (code.isValid())
            out.append(code.value<DecodedCode>());
    }
    return out;
}

// Gives -1 when nothing is selected. The note has no item flags and cannot be selected, so any
// other result is the row of a code.
int winBarcode::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = lstResults->selectedItems();
    return selected.isEmpty() ? -1 : lstResults->indexOfTopLevelItem(selected.first());
}

void winBarcode::lstResults_SelectionChanged()
{
    const int row = selectedRow();
    const QList<DecodedCode> all = codes();
    // The label's present text goes in as well, so this has to run before the label is set below.
    // When nothing comes back, text, label and picture all stay as they were. The use of
    // all.at(row) further down relies on an outline being asked for only with a row inside the
    // list, never with -1.
    const std::optional<BarcodeSelection::Selection> shown = BarcodeSelection::select(all, row, lblCodeType->text());
    if (!shown)
        return;
    // Decoded text is outside content: plain text only, logged only as content.
    qCDebug(lcContent) << "barcode" << row + 1 << shown->label << shown->text;
    m_shownText = shown->text;
    txtResult->setPlainText(shown->text);
    lblCodeType->setText(shown->label);
    if (shown->outline) {
        // The outlined copy costs with the picture's size: made on the worker
        // under the main window's busy label.
        winImageViewer* main = winImageViewer::existing();
        // The main window may not exist; the outline is then made without a busy label.
        if (main)
            main->WorkingOn();
        // Picture and code are captured by value, and imageToDraw is assigned here from the
        // returned image, so the worker never writes to a member that painting reads.
        imageToDraw = BackgroundWork::run(
            [picture = m_Image, code = all.at(row)] { return BarcodeSelection::outlined(picture, code); });
        if (main)
            main->WorkingOff();
    } else {
        // Also replaces the outlined copy of the row selected before, which would otherwise stay
        // on show.
        imageToDraw = m_Image;
    }
    // Only schedules the painting: Canvas1_Paint() runs later from the event loop and reads
    // imageToDraw as it is then.
    Canvas1->update();
}

// Draws from the canvas's top left corner, not centred. The fitted size is worked out afresh at
// each painting, so a resized window needs no stored scale.
void winBarcode::Canvas1_Paint(QPainter& g)
{
    if (imageToDraw.isNull())
        return;
    const QSize fitted = BarcodeSelection::fittedSize(imageToDraw.size(), Canvas1->size());
    // A canvas or picture with no area leaves nothing to draw.
    if (fitted.isEmpty())
        return;
    // At equal size the pixels are copied one to one; only otherwise is the image scaled into the
    // fitted rectangle.
    if (fitted == imageToDraw.size())
        g.drawImage(QPoint(0, 0), imageToDraw);
    else
        g.drawImage(QRect(QPoint(0, 0), fitted), imageToDraw);
}

void winBarcode::btnCopyBarcodeData_Pressed()
{
    QGuiApplication::clipboard()->setText(m_shownText);
}

// Joins both parts on one line: the text ABC under a label reading X gives "Data: ABC   Symbology:
// X". The symbology is the label's text as shown, so a change to what the label says also changes
// what is copied.
void winBarcode::btnCopyBarcodeData1_Pressed()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("Data: ") + m_shownText + QStringLiteral("   Symbology: ")
                                          + lblCodeType->text());
}
