#pragma once
#include "menus/winimageviewermenubar.h"

#include <QList>

class QMenuBar;
class QWidget;

// The translation window's menu bar: File (Save Translation, with a hidden
// separator and Exit), Edit, Style (Font Size) and Help (About). Qt cannot
// share one bar between windows, so each window builds its own from this table.
class TranslateMenuBar {
public:
    static const QList<MenuItemSpec>& items();
    // A new bar owned by parent; each QAction's objectName is its item's name.
    static QMenuBar* build(QWidget* parent);
};
