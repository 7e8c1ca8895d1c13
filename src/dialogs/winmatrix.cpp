#include "dialogs/winmatrix.h"

#include "app/winimageviewer.h"
#include "dialogs/matrixtransfer.h"
#include "dialogs/previewfit.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

namespace {

// A canvas whose paint is the dialog's handler.
class PaintedCanvas : public QWidget {
public:
    PaintedCanvas(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        m_paint(g);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// A bold right-aligned label whose right edge stays where the form puts it.
// Where our font needs more room than the form gave, the label grows left up
// to the preview's frame, then right up to its field, then its font shrinks.
QLabel* rightAlignedLabel(QWidget* parent, const char* name, const QString& text, const QRect& windowRect)
{
    constexpr int kLeftmost = 207;  // one pixel right of the preview's frame
    constexpr int kRightmost = 298; // one pixel left of the fields
    QLabel* l = FormControls::label(parent, name, text, windowRect, 12, true);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QRect r = windowRect;
    while (l->sizeHint().width() > kRightmost - kLeftmost + 1 && l->font().pixelSize() > 8)
        l->setFont(FormControls::font(l->font().pixelSize() - 1, true));
    const int need = l->sizeHint().width();
    if (need > r.width()) {
        r.setLeft(std::max(kLeftmost, r.right() + 1 - need));
        r.setRight(std::max(r.right(), r.left() + need - 1));
        l->setGeometry(r);
    }
    return l;
}

} // namespace

winMatrix::param::param(qint64 index, QWidget* parent)
    : int_only(parent)
    , Index(index)
{
}

winMatrix::winMatrix()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Matrix Filter"), Location::OnScreen, false});
    CreateControls();
}

void winMatrix::CreateControls()
{
    using namespace FormControls;
    Rectangle1 = rectangle(this, "Rectangle1", {4, 4, 202, 202}, Qt::black, Qt::white);
    scr = new PaintedCanvas(Rectangle1, [this](QPainter& g) { scr_Paint(g); });
    scr->setObjectName(QStringLiteral("scr"));
    place(scr, {5, 5, kPreviewSide, kPreviewSide});
    const MatrixTransfer::Example start = MatrixTransfer::example(0);
    for (int k = 0; k < 25; ++k) {
        const int row = k / 5, column = k % 5;
        // Rows 0 and 1 start one pixel further left than rows 2 to 4.
        const int left = (row < 2 ? 210 : 211) + 44 * column;
        m_cells[k] = textField(new class param(k, this), "param", start.cells[k], {left, 4 + 26 * row, 40, 22}, 12,
                               true);
    }
    lblDisplacement = rightAlignedLabel(this, "lblDisplacement", QStringLiteral("Displacement:"), {210, 135, 82, 20});
    lblScale = rightAlignedLabel(this, "lblScale", QStringLiteral("Scale:"), {210, 161, 84, 20});
    ver = textField(new int_only(this), "ver", QStringLiteral("0"), {299, 134, 40, 22}, 12, true);
    ska = textField(new num_only(this), "ska", QStringLiteral("1.0"), {299, 160, 40, 22}, 12, true);
    lblExamples = rightAlignedLabel(this, "lblExamples", QStringLiteral("Examples:"), {210, 185, 84, 20});
    demo_pop = popupMenu(this, "demo_pop",
                         {QStringLiteral("Sharpen"), QStringLiteral("Contour"), QStringLiteral("Smooth"),
                          QStringLiteral("Relief")},
                         0, {299, 186, 126, 19}, 12, false);
    btnOK = okButton(this, {366, 214, 60, 29});
    btnCancel = cancelButton(this, {294, 215, 60, 29});
    btnRun = button(this, "btnRun", QStringLiteral("Run"), {146, 215, 60, 29}, QColor(0xFF, 0xFF, 0x80));

    // Tab runs row by row through the grid, then to the displacement, the scale and the popup.
    QWidget* previous = m_cells[0];
    for (int k = 1; k < 25; ++k) {
        setTabOrder(previous, m_cells[k]);
        previous = m_cells[k];
    }
    setTabOrder(previous, ver);
    setTabOrder(ver, ska);
    setTabOrder(ska, demo_pop);

    // Bound once every start value is in place: the preset example runs no handler.
    onSelectionChanged(demo_pop, [this] { demo_pop_SelectionChanged(); });
    connect(btnOK, &QPushButton::clicked, this, &winMatrix::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winMatrix::btnCancel_Pressed);
    connect(btnRun, &QPushButton::clicked, this, &winMatrix::btnRun_Pressed);
}

int_only* winMatrix::param(qint64 index) const
{
    if (index < 0 || index >= 25)
        throw std::out_of_range("winMatrix::param: no cell of that index");
    return m_cells[static_cast<size_t>(index)];
}

std::function<bool(PictureMatrixMBS&)>& winMatrix::filterPassForTesting()
{
    static std::function<bool(PictureMatrixMBS&)> pass;
    return pass;
}

void winMatrix::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Matrix Filter"));
    img_src = mainWindow().mypict;
    img_dst = mainWindow().mypict;
    img_reset();
    p = std::make_unique<PictureMatrixMBS>();
    p->SourcePicture = mainWindow().mypict;
}

void winMatrix::demo_pop_SelectionChanged()
{
    set_pmx(demo_pop->currentIndex());
    img_reset();
}

void winMatrix::btnOK_Pressed()
{
    // Without a result (a failed pass) the document stays as it was.
    if (!img_dst.isNull())
        mainWindow().mypict = img_dst;
    confirm();
}

void winMatrix::btnRun_Pressed()
{
    ErrorBoundary::run([this] {
        img_reset();
        init_pmx();
        img_proc();
        img_show();
    });
}

void winMatrix::init_pmx()
{
    using namespace MatrixTransfer;
    for (quint32 row = 0; row < 5; ++row)
        for (quint32 column = 0; column < 5; ++column)
            p->Matrix(column, row) = cellWeight(param(5 * row + column)->text());
    p->ScaleFactor = Val(ska->text());
    p->Displacement = truncated(Val(ver->text()));
}

void winMatrix::img_proc()
{
    const auto& standIn = filterPassForTesting();
    const bool passed = standIn ? standIn(*p) : p->Run();
    if (!passed)
        Ui::instance().beep();
    img_dst = p->DestinationPicture;
    img_show();
    // Told once here, never from the paint: a message box from a paint handler
    // repaints the canvas as it closes and comes back without end.
    if (!passed)
        Ui::instance().message(QStringLiteral("Could not load the requested file"), this);
}

void winMatrix::img_reset()
{
    // The pass never writes into its source: the source is the document as it
    // was at opening, with nothing to redraw.
    img_show();
}

void winMatrix::img_show()
{
    scr->update();
}

void winMatrix::set_pmx(qint64 index)
{
    const MatrixTransfer::Example e = MatrixTransfer::example(index);
    for (int k = 0; k < 25; ++k)
        m_cells[k]->setText(QString());
    ver->setText(QStringLiteral("0"));
    ska->setText(QStringLiteral("1"));
    for (int k = 0; k < 25; ++k)
        m_cells[k]->setText(e.cells[k]);
    ver->setText(e.displacement);
    ska->setText(e.scale);
}

void winMatrix::scr_Paint(QPainter& g)
{
    img_dsp = img_dst;
    if (img_dsp.isNull())
        return;
    const QSize fitted = PreviewFit::fitted(img_dsp.size(), scr->size());
    if (fitted != img_dsp.size())
        img_dsp = PreviewFit::sampled(img_dsp, fitted);
    g.drawImage(QPoint(0, 0), img_dsp);
}
