#pragma once
#include <QImage>
#include <QWidget>

// A preview canvas of the parameter dialogs: draws the dialog's picture at
// (0, 0) at its own size, neither scaled nor centred; a picture larger than
// the canvas is cut off at its edges, and where the picture does not reach
// (or there is none) the window's background shows. Never takes the focus.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    // picture: the dialog's property this canvas draws; while it is null the
    // canvas draws fallback instead, when given (the 300-wide previews: the
    // processed preview, else the unprocessed copy). Both must outlive the canvas.
    PreviewCanvas(QWidget* parent, const QImage* picture, const QImage* fallback = nullptr);

    // What the canvas draws now (a null picture: nothing).
    const QImage& picture() const { return m_picture->isNull() && m_fallback ? *m_fallback : *m_picture; }
    // Where the picture's top-left corner goes; (0, 0) unless set.
    void setOrigin(QPoint origin) { m_origin = origin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* m_picture;
    const QImage* m_fallback;
    QPoint m_origin;
};
