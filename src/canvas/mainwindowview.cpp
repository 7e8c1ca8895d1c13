// The main window's view handlers: zoom, scrollbars, document-item enabling
// and the busy label.
#include "app/winimageviewer.h"

#include "canvas/customcanvas.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

void winImageViewer::UpdateScrollbars()
{
    if (mypict.isNull())
        return;
    const double zoom = Canvas1->ZoomFactor();
    const auto range = [](double value) {
        // Truncated toward zero; a picture smaller than the view scrolls nowhere.
        return std::max(0, static_cast<int>(std::clamp(value, -2.0e9, 2.0e9)));
    };
    hScrollbar->setMaximum(range(zoom * mypict.width() - Canvas1->width()));
    vScrollbar->setMaximum(range(zoom * mypict.height() - Canvas1->height()));
}

void winImageViewer::ImageIsLoaded()
{
    for (QAction* item : {FileSave(), FileSaveAs(), FileExporttoPDF(), FileReload(), FilePrint(),
                          EditPasteSelection(), EditCopyImage(), EditCopySelection(), EditUndo(),
                          EditCropToSelection()})
        item->setEnabled(true);
}

void winImageViewer::ImageIsNotLoaded()
{
    for (QAction* item : {FileSave(), FileSaveAs(), FileExporttoPDF(), FileReload(), FilePrint(),
                          EditPasteSelection(), EditCopyImage(), EditCopySelection(), EditUndo(),
                          EditCropToSelection()})
        item->setEnabled(false);
}

void winImageViewer::WorkingOn()
{
    lblWorking->setVisible(true);
    repaint();
}

void winImageViewer::WorkingOff()
{
    lblWorking->setVisible(false);
    repaint();
}

void winImageViewer::sldZoom_ValueChanged()
{
    Canvas1->setZoomFactor(sldZoom->value() / 100.0);
    UpdateScrollbars();
    Canvas1->update();
    lblZoom->setText(QString::number(Canvas1->ZoomFactor() * 100.0, 'g', 7) + QLatin1Char('%'));
}

void winImageViewer::btnSet1to1_Pressed()
{
    sldZoom->setValue(100);
}

void winImageViewer::hScrollbar_ValueChanged()
{
    scrollOffsetX = hScrollbar->value();
    Canvas1->update();
}

void winImageViewer::vScrollbar_ValueChanged()
{
    scrollOffsetY = vScrollbar->value();
    Canvas1->update();
}
