#pragma once
#include <QLabel>

// A label that reports a press of any mouse button, as it goes down, with the
// press position. It stays a plain label: it takes no focus and shows no link.
class PressableLabel : public QLabel {
    Q_OBJECT
public:
    explicit PressableLabel(QWidget* parent = nullptr);

signals:
    void MouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
