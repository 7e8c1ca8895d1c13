#pragma once
#include "app/numericfields.h"
#include "dialogs/dialogframe.h"
#include "kit/picturematrix.h"
#include "platform/sharedinstance.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The matrix filter dialog: a 5 x 5 integer kernel (an empty cell is left
// out), a displacement and a scale, or one of four example kernels. Run
// filters the full-size picture with one pass and shows the result fitted
// into a 200 x 200 preview; OK makes the latest result the main window's
// picture (no result: the picture stays as it was) and answers 1.
class winMatrix : public DialogFrame, public SharedInstance<winMatrix> {
    Q_OBJECT
    friend class SharedInstance<winMatrix>;

public:
    // A kernel cell: an integer field that knows its place in the grid.
    class param : public int_only {
    public:
        param(qint64 index, QWidget* parent);
        const qint64 Index;
    };

    QFrame* Rectangle1 = nullptr;
    QWidget* scr = nullptr;
    QLabel* lblDisplacement = nullptr;
    QLabel* lblScale = nullptr;
    int_only* ver = nullptr;
    num_only* ska = nullptr;
    QLabel* lblExamples = nullptr;
    QComboBox* demo_pop = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRun = nullptr;

    // The cell of index = 5 x row + column (0 to 24; throws std::out_of_range otherwise).
    int_only* param(qint64 index) const;

    void demo_pop_SelectionChanged();
    void btnOK_Pressed();
    void btnRun_Pressed();
    void Event_Opening() override;

    // What OK hands back: mypict itself until a Run, then that Run's result
    // (null after a failed pass).
    const QImage& result() const { return img_dst; }
    // What the latest paint of the preview drew.
    const QImage& shownPicture() const { return img_dsp; }

    // Tests stand in for the filter pass to make it fail; empty: the kit's Run.
    static std::function<bool(PictureMatrixMBS&)>& filterPassForTesting();

    static constexpr int kFormWidth = 430;
    static constexpr int kFormHeight = 249;
    static constexpr int kPreviewSide = 200;

protected:
    winMatrix();

private:
    void CreateControls();
    void scr_Paint(QPainter& g);
    void img_proc();
    void img_reset();
    void img_show();
    void init_pmx();
    void set_pmx(qint64 index);

    QImage img_dsp;
    QImage img_dst;
    QImage img_src;
    std::unique_ptr<PictureMatrixMBS> p;
    std::array<class param*, 25> m_cells{};
};
