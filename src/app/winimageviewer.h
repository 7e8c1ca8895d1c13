#pragma once
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "platform/sharedinstance.h"

class Anchors;
class CustomCanvas;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QSlider;

// The main window: the hub whose properties hold the document, the view state
// and every parameter a dialog hands back to the command that opened it.
class winImageViewer : public QMainWindow, public SharedInstance<winImageViewer> {
    Q_OBJECT
    friend class SharedInstance<winImageViewer>;

public:
    // The one main window; the first call builds and opens it.
    static winImageViewer* instance();

    // ---- Properties (defaults as the window starts) ----
    qint64 AdaptiveThreshold = 0;
    qint64 AdaptiveThresholdHeight = 0;
    qint64 AdaptiveThresholdWidth = 0;
    QColor AnnotationColor = QColor(255, 0, 0);
    bool AspectRatio = false;
    qint64 AWBbrightnessOffset = 0;
    double AWBgamma = 1.0;
    qint64 BiasValue = 50;
    bool BitoneBasic = false;
    qint64 BorderBlue = 0;
    qint64 BorderGreen = 0;
    qint64 BorderInnerBevel = 0;
    qint64 BorderOuterBevel = 0;
    qint64 BorderRed = 0;
    qint64 BorderWidth = 0;
    qint64 BrightnessValue = 0;
    qint64 ContrastValue = 50;
    qint64 ConvolutionSmoothWeight = 0;
    qint64 ConvolutionType = 0;
    qint64 endX = -1;
    qint64 endY = -1;
    QString fTemp; // empty: none
    qint64 GainValue = 50;
    QImage HistoResult;
    quint32 ImageBitDepth = 0;
    qint64 ImageHeight = 0;
    qint64 ImageResizeFilter = 0;
    qint64 ImageWidth = 0;
    bool isDrawing = false;
    qint64 mCurrentX = 0;
    qint64 mCurrentY = 0;
    bool mDragging = false;
    qint64 ModalResult = 0;
    std::optional<QRectF> mSelectedRect;
    qint64 mStartX = 0;
    qint64 mStartY = 0;
    QImage mypict;
    qint64 OilBrushSize = 0;
    qint64 OilSmoothness = 0;
    QString OriginalFile; // absolute path; empty: none
    qint64 PageSegmentation = 2;
    qint64 PageSegmentationSelected = 0;
    double PencilColorWeight = 6.0;
    qint64 PointerImgX = 0;
    qint64 PointerImgY = 0;
    qint64 PosterizeLevel = 128;
    QImage processedPreview;
    double radius = 0;
    qint64 Rotation = 0;
    qint64 ScanColumnSelected = 0;
    qint64 ScanLineSelected = 0;
    qint64 scrollOffsetX = 0;
    qint64 scrollOffsetY = 0;
    qint64 SepiaLevel = 0;
    double sigma = 0;
    qint64 startX = -1;
    qint64 startY = -1;
    qint64 Threshhold = 0;
    QImage UndoMypict;
    QString WindowTitles;
    QVector<double> ScanLine;

    // ---- Controls ----
    QSlider* sldZoom = nullptr;
    QLabel* lblZoom = nullptr;
    QPushButton* btnSet1to1 = nullptr;
    QLabel* lblWorking = nullptr;
    CustomCanvas* Canvas1 = nullptr;
    QLabel* lblStatusLine = nullptr;
    QScrollBar* hScrollbar = nullptr;
    QScrollBar* vScrollbar = nullptr;
    QLabel* lblZoomTitle = nullptr;
    QComboBox* popMouseAction = nullptr;
    QLabel* lblAnnotationColor = nullptr;
    QLabel* lblHeightWidth = nullptr;

    // ---- Window events (app/winimageviewer.cpp) ----
    void Event_Opening();
    void Event_Closing();
    void Event_Resizing();

    // Runs a command so that no failure escapes: a failure is reported, the
    // busy label hidden, and the document left exactly as it was before.
    bool runCommand(const std::function<void()>& body,
                    const QString& errorPrefix = QStringLiteral("Error processing image: "));

    // "Width: 850, Height: 587"
    static QString sizeText(int width, int height);
    // The prompt picture shown before any picture is loaded.
    static QImage promptPicture(int width, int height);

    static constexpr int kFormWidth = 870;
    static constexpr int kFormHeight = 660;

    // ---- Menu items, found by name on this window's bar (menus/) ----
    QAction* menuItem(const QString& name, int index = -1) const;
    QAction* FileScanImageWindows() const;
    QAction* FileCameraCapture() const;
    QAction* UntitledSeparator9() const;
    QAction* FilePrint() const;
    QAction* FileSave() const;
    QAction* FileSaveAs() const;
    QAction* FileExporttoPDF() const;
    QAction* FileReload() const;
    QAction* EditPasteSelection() const;
    QAction* EditCopyImage() const;
    QAction* EditCopySelection() const;
    QAction* EditUndo() const;
    QAction* EditCropToSelection() const;

    // ---- Image view and canvas tools (canvas/mainwindowview.cpp) ----
    void UpdateScrollbars();
    void ImageIsLoaded();
    void ImageIsNotLoaded();
    void WorkingOn();
    void WorkingOff();
    void sldZoom_ValueChanged();
    void btnSet1to1_Pressed();
    void hScrollbar_ValueChanged();
    void vScrollbar_ValueChanged();

    // ---- Document commands (document/) ----
    void CommandLineLoad();

protected:
    winImageViewer();
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void setDocumentTitle(const QString& fileName); // document/

    QWidget* m_form = nullptr;
    Anchors* m_anchors = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QString f; // the file last chosen, dropped or written; empty: none
    qint64 SelectedRow = 0;
};
