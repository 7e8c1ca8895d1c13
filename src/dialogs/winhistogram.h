#pragma once
#include "dialogs/dialogframe.h"
#include "kit/rawbitmap.h"
#include "platform/sharedinstance.h"

#include <QImage>
#include <array>
#include <memory>

class HistogramControl;
class LevelsEffectRaw;
class PreviewCanvas;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The levels dialog: the picture's histogram (combined or one channel) with
// its input and output level ranges, dragged on the histogram control or
// typed into the level boxes, and a preview. The histograms are counted once
// at opening. Each preview maps a copy of the picture fitted into the canvas
// by nearest pixels, which equals the fitted full-size result bit for bit,
// and records its six ranges; OK maps the full-size picture once with those
// ranges into the main window's HistoResult, so OK hands back exactly what
// the preview shows.
class winHistogram : public DialogFrame, public SharedInstance<winHistogram> {
    Q_OBJECT
    friend class SharedInstance<winHistogram>;

public:
    ~winHistogram() override;

    HistogramControl* histo = nullptr;
    QLineEdit* tbInputTo = nullptr;
    QLineEdit* tbInputFrom = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* tbOutputTo = nullptr;
    QLineEdit* tbOutPutFrom = nullptr;
    QLabel* StaticText2 = nullptr;
    PreviewCanvas* previewCanvas = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QCheckBox* chkLiveUpdate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void histo_OutputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum);
    void histo_InputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum);
    void histo_UpdatePreview();
    void tbInputTo_FocusLost();
    void tbInputFrom_FocusLost();
    void tbOutputTo_FocusLost();
    void tbOutPutFrom_FocusLost();
    void PopupMenu1_SelectionChanged();
    void chkLiveUpdate_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    // What the preview canvas draws: the last preview, fitted.
    const QImage& displayed() const { return img; }

    static constexpr int kFormWidth = 698;
    static constexpr int kFormHeight = 451;
    static constexpr int kCanvasSide = 366;

protected:
    winHistogram();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // A level box left: order it against its partner, cap it at 255 and,
    // when its level changed, write it into the range and report it.
    void levelBoxLeft(QLineEdit* box, QLineEdit* partner, bool input, bool from);

    RawBitmapPtr bitmap;
    RawBitmapPtr m_display; // bitmap fitted into the canvas by nearest pixels
    std::shared_ptr<LevelsEffectRaw> hg;
    QImage img;
    // The six ranges of the last preview: input red, green, blue, output red, green, blue.
    std::array<UInt8Range, 6> m_previewRanges;
};
