#pragma once
#include "menus/winimageviewermenubar.h"

#include <QList>

class QMenuBar;
class QWidget;

// The OCR result window's menu bar: File (Save Text As), Edit (the text
// editing commands) and Help (About). Qt cannot share one bar between
// windows, so every result window builds its own from this one table.
class MenuBarOCR {
public:
    static const QList<MenuItemSpec>& items();
    // A new bar owned by parent; each QAction's objectName is its item's name.
    static QMenuBar* build(QWidget* parent);
};
