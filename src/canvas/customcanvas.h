#pragma once
#include <QCursor>
#include <QImage>
#include <QMimeData> // complete: a signal carries it
#include <QWidget>
#include <QtGlobal>

class QPainter;
class winImageViewer;

// The image view: paints the main window's picture scaled by its zoom and
// shifted by the main window's scroll offsets, draws the measuring tools'
// overlays and turns presses, drags and releases into the tool chosen in the
// main window's mouse-action popup. It keeps no copy of the document: every
// paint and mouse event reads the main window's state afresh.
class CustomCanvas : public QWidget {
    Q_OBJECT
public:
    // The rows of the main window's mouse-action popup.
    enum Tool { Drag = 0, Select, CrosshairsOnly, DrawRuler, DrawProtractor, GetPixelRow, GetPixelColumn };

    explicit CustomCanvas(QWidget* parent = nullptr);

    double MaxZoom = 20.0;
    double MinZoom = 0.2;

    // The zoom in force; a value outside MinZoom..MaxZoom (or NaN) is ignored.
    double ZoomFactor() const { return mZoomFactor; }
    void setZoomFactor(double zoom);

    // Takes the picture as the view's own, fits the zoom to the width and sets
    // the Drag tool's scroll position to centre it. A null picture throws
    // NilObjectError after the stored one was released.
    void setPic(const QImage& picture);
    const QImage& Pic() const { return mPic; }

    int mXScroll = 0;
    int mYScroll = 0;

    // The stored picture's size times the zoom, truncated; NilObjectError
    // without a stored picture.
    int ScaledHeight();
    int ScaledWidth();
    void setScaledHeight(int value) { mScaledHeight = value; }
    void setScaledWidth(int value) { mScaledWidth = value; }

    int PrevMouseX = 0;
    int PrevMouseY = 0;
    int xOffset = 0;
    int yOffset = 0;
    int clickCount = 0;
    double vertexX = -1.0;
    double vertexY = -1.0;
    double arm1X = -1.0;
    double arm1Y = -1.0;
    double arm2X = -1.0;
    double arm2Y = -1.0;

    // The size of the main window's current picture; 0 without one.
    int GetImageWidth() const;
    int GetImageHeight() const;
    bool IsPointInsideImage(double x, double y) const;
    static double Clamp(double value, double lo, double hi);
    static double CalculateAngle(double ax, double ay, double bx, double by);

    // The cursor of every tool but Drag: the cross-hair picture with its hot
    // spot in the middle, or the system cross while that picture is missing.
    QCursor crosshairCursor();

    // The mouse tools, by event (view pixels).
    void Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);

signals:
    // Raised by the Drag tool when it scrolls, only while something listens.
    void ScrollChange(int horizontal, int vertical);
    // Passed on to the window that holds the view.
    void DropObject(const QMimeData* data);
    void MouseMove(qint64 x, qint64 y);
    // Deltas as counted by the view: negative when the wheel turns away from the user.
    void MouseWheel(qint64 x, qint64 y, int deltaX, int deltaY);
    void MouseEnter();
    void MouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    winImageViewer* viewer() const;
    int tool() const;

    void DrawArrow(QPainter& g, double x, double y, double angle);
    void DrawClickMarker(QPainter& g, double x, double y);
    void paintProtractor(QPainter& g, const winImageViewer& window, double zoom);
    void paintRuler(QPainter& g, const winImageViewer& window, double zoom);
    void paintSelection(QPainter& g, const winImageViewer& window);

    double mZoomFactor = 1.0;
    QImage mPic;
    int mScaledHeight = 0;
    int mScaledWidth = 0;
    bool mButtonDown = false;
    QImage mPaintBuffer; // scratch of the visible area, reused between paints
    QCursor mCrosshair;  // made once from the cross-hair picture: set on every pointer move
    qint64 mCrosshairKey = 0;
};
