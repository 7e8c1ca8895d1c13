#pragma once
#include <QWidget>
#include <functional>

class QPainter;

// A colour box of a form: a plain area that its window paints and that tells
// when a left click on it ends. Never takes the focus.
class ColorBox : public QWidget {
    Q_OBJECT
public:
    // paint: the window's paint handler, drawing the whole box.
    ColorBox(QWidget* parent, std::function<void(QPainter&)> paint);

signals:
    // A left press on the box has been let go, wherever the pointer is by then.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(QPainter&)> m_paint;
    bool m_pressed = false;
};
