#pragma once
#include <QList>
#include <QString>

// The page segmentation modes the user can choose, as the dialog lists them.
// Modes 3 and 9 of the engine are not offered.
namespace PageSegmentationModes {

struct Row {
    const char* text;
    int mode;
};

const QList<Row>& rows();

// The mode of a row; -1 for a row that does not exist.
int modeForRow(int row);
// The row that offers a mode; -1 when no row does.
int rowForMode(qint64 mode);

} // namespace PageSegmentationModes
