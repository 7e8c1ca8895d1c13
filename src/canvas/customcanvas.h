#pragma once
#include <QImage>
#include <QWidget>

// The image view: paints the main window's picture scaled by its zoom and
// shifted by the main window's scroll offsets.
class CustomCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CustomCanvas(QWidget* parent = nullptr);

    double MaxZoom = 20.0;
    double MinZoom = 0.2;

    // The zoom in force; a value outside MinZoom..MaxZoom (or NaN) is ignored.
    double ZoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom);

    // Takes the picture as the view's own, fits the zoom to the width and
    // centres the picture.
    void setPic(const QImage& picture);
    const QImage& Pic() const { return m_picture; }

    int mXScroll = 0;
    int mYScroll = 0;

    int ScaledHeight();
    int ScaledWidth();
    void setScaledHeight(int value) { m_scaledHeight = value; }
    void setScaledWidth(int value) { m_scaledWidth = value; }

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_zoom = 1.0;
    QImage m_picture;
    int m_scaledHeight = 0;
    int m_scaledWidth = 0;
};
