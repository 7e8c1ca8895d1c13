#pragma once
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps controls at fixed distances from the edges they are locked to while
// their container resizes: locked left and right stretches, right only moves.
class Anchors : public QObject {
    Q_OBJECT
public:
    enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Locks, Lock)

    // designSize: the container's size for which the controls' current geometry holds.
    Anchors(QWidget* container, QSize designSize);

    void add(QWidget* control, Locks locks);
    void apply();

signals:
    // After the controls have followed a change of the container's size.
    void applied();

public:

    // The geometry of a control placed at design for a container of designSize,
    // once the container is size.
    static QRect place(const QRect& design, Locks locks, QSize designSize, QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        QRect design;
        Locks locks;
    };
    QWidget* m_container;
    QSize m_designSize;
    QSize m_placedFor; // the container size the controls were last placed for
    QList<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors::Locks)
