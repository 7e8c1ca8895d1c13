#pragma once
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "platform/inputblocker.h"
#include "platform/imagelibrary.h"
#include "platform/sharedinstance.h"
#include "stego/stegocodec.h"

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
    // Horizontal dots per inch of mypict: what its file declared, scaled
    // whenever the picture is scaled; 0 when unknown (OCR then assumes 300).
    double PictureResolution = 0;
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
    double UndoPictureResolution = 0; // PictureResolution of UndoMypict
    // What names the document: its title, file and whether the picture is
    // that file's content.
    struct DocumentName {
        QString title, originalFile, file;
        bool namedOnly = false;
        bool operator==(const DocumentName&) const = default;
    };
    // The name Undo gives back with UndoMypict: the document's name when the
    // copy was taken, and the name a command that brought a picture from no
    // file then gave it. Undo renames only a document that still bears the
    // latter, so a later Save As or Open keeps its name.
    struct UndoNaming {
        DocumentName taken;
        std::optional<DocumentName> givenBy;
    };
    UndoNaming UndoName;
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
    // ImageWidth, ImageHeight and the size label follow mypict's size.
    void recordPictureSize();
    // The prompt picture shown before any picture is loaded.
    static QImage promptPicture(int width, int height);

    static constexpr int kFormWidth = 870;
    static constexpr int kFormHeight = 660;

    // ---- Menu items, found by name on this window's bar (menus/) ----
    // Both throw NilObjectError when the bar has no such item.
    QAction* menuItem(const QString& name) const;
    QAction* menuItem(const QString& name, qint64 index) const;
#include "menus/mainmenu_items.inc"

    // ---- Menu handlers, bound by item name (menus/) ----
    void AddMenuHandlers();
#include "menus/mainmenu_handlers.inc"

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
    // A picture or a file dropped on the view.
    void Canvas1_DropObject(const class QMimeData* data);
    // The pointer read-out: a move over the view with no button held.
    void Canvas1_MouseMove(qint64 x, qint64 y);
    // Deltas negative when the wheel turns away from the user; never handles the event.
    bool Canvas1_MouseWheel(qint64 x, qint64 y, int deltaX, int deltaY);
    void Canvas1_MouseEnter();
    void Canvas1_MouseExit();
    // The picture pixel under a view position (scroll offsets and zoom applied, at least 0).
    QPoint GetMouseImagePosition(qint64 x, qint64 y) const;
    // ScanLine becomes the brightness profile of one row (column) of mypict;
    // empty when there is no such row (column).
    void GetScanLine(qint64 row);
    void GetScanColumn(qint64 column);
    // Loads the file in f after a drop (document/documentload.cpp).
    void DropLoadingImage();

    // ---- Document commands (document/) ----
    void CommandLineLoad();
    void LoadingImage();
    void ReloadImage();
    void SavingImageToOriginal();
    void SavingImage();
    // The document's picture was not read from a file: dropped picture data,
    // a paste, a scan, a camera frame, an accepted barcode. namedPath, when
    // given, becomes the document's name (f and OriginalFile); either way Save
    // then asks for a name before it writes, Reload has nothing to read, and
    // the resolution is unknown.
    void pictureFromNoFile(const QString& namedPath = QString());
    // After such a command has titled its picture: Undo then gives the
    // document back the name it had with the undo copy.
    void nameGivenSinceUndoCopy();
    DocumentName documentName() const;
    // The Edit and Annotation menus.
    void takeUndoCopy();
    void ZoomNudge(int firstValue);
    void ClearSelection();
    void CopyImageToClipboard();
    void CopySelectionToClipboard();
    void PasteImage();
    void PasteSelectionFromClipboard();
    void CropToSelection();
    void UndoLastChange();
    void CopyWholePictureKeepingUndo();
    void SetAnnotationColor(const QColor& color, const QString& name);
    void RemoveProtractor();
    void RemoveRuler();
    // The selection in picture pixels; empty without a selection.
    QRect selectionInPicture() const;

    // ---- Document: print, PDF, info, EXIF, charts (document/) ----
    // Greatest common divisor of two non-negative numbers (Euclid); a and 0 give a.
    static qint64 GCD(qint64 a, qint64 b);
    // Distinct RGB colours (alpha ignored) among every step-th column and row of pic.
    static qint64 CountUniqueColors(const QImage& pic, qint64 step);
    // After the barcode generator's OK: mypict goes on view at the zoom from before.
    void ShowGeneratedBarcode(double zoom);

    // ---- OCR (ocr/) ----
    // Recognises mypict with an engine language code ("eng", or several joined
    // by "+") in a new result window.
    void DoOCR(const QString& code);
    // Writes mypict as the OCR input "tempimage.png" in the private temporary
    // folder and points f at it.
    void CreateTempFile();

    // ---- Image operations (imageops/) ----
    // Grey-world white balance of mypict with a gamma curve and a brightness
    // offset; mypict becomes the corrected picture only when it is complete.
    void AWB(double gamma, qint64 brightnessOffset);
    // The coloured-pencil blend of a sketch with a colour picture of its size;
    // a null picture, after a message, when the sizes differ.
    QImage BlendWithColor(const QImage& sketch, const QImage& colour, double weight);
    // The variance of the projection profile of the dark pixels of every
    // step-th column and row at an angle in degrees.
    double CalculateVarianceAtAngle(const QImage& picture, double angle, qint64 step);
    // The skew angle of a picture in degrees, -35..35 in steps of 0.5.
    double DetectSkewAngle(const QImage& picture);
    // GraphicsMagick's edge operator over mypict at a radius, shown at the zoom from before.
    void EdgeEnhancement(double radius);
    // The prism waves from source into target over `levels` passes.
    void FractalTransform(const QImage& source, QImage& target, qint64 levels);
    // The grey pencil drawing of mypict; a null picture after a message when it fails.
    QImage PencilSketchEffect();
    // mypict with every channel reduced to `levels` levels, as a new picture.
    QImage Posterize(qint64 levels);

    // ---- Steganography (stego/) ----
    // None of them touches the window: the codec of stego/stegocodec.h.
    // A copy of picture with the message hidden in its colour bits, or why not.
    static StegoCodec::Hidden HideTextInImage(const QImage& picture, const QString& message,
                                              const QString& password);
    // The message hidden in picture, or a StegoError saying why there is none.
    static StegoResult ExtractTextFromImage(const QImage& picture, const QString& password);
    // Revealed message bytes as text, unmixed in place when the flag is 1.
    static QString DecryptMessage(std::vector<std::uint8_t>& bytes, const QString& password, qint64 flag);

protected:
    winImageViewer();
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void setDocumentTitle(const QString& fileName); // document/
    void saveAs(const QString& suggestedPath);       // document/
    // What Save As suggests: the name the title shows (document/).
    QString saveAsSuggestion() const;
    void applyDocumentName(const DocumentName& name);
    // Makes a decoded file the document; firstZoom 0: the slider goes to 100 only.
    void adoptPicture(const LoadedPicture& loaded, const QString& path, int firstZoom,
                      bool takeFile);                  // document/

    bool m_painted = false; // the first paint has been logged
    QWidget* m_form = nullptr;
    Anchors* m_anchors = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QString f; // the file last chosen, dropped or written; empty: none
    // What a failed command puts back.
    struct DocumentState {
        QImage pict, undo, histo;
        QString originalFile, file;
        bool namedOnly;
        qint64 width, height;
        quint32 depth;
        double resolution, undoResolution;
        QString title, sizeText;
        UndoNaming undoName;
    };
    DocumentState saveDocumentState() const;
    // Puts the document back, then redraws and hides the busy label.
    void restoreDocumentState(const DocumentState& state);

    // The picture is not the content of OriginalFile (see pictureFromNoFile):
    // Save asks before writing there.
    bool OriginalFileNamedOnly = false;
    qint64 SelectedRow = 0;
    // Drops the user's input from WorkingOn to WorkingOff. Last, so it ends
    // first should the window go away while busy.
    std::optional<InputBlocker> m_busyInput;
};
