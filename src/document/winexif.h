#pragma once
#include <QStringList>
#include <QWidget>

#include "platform/sharedinstance.h"

namespace Magick {
class Image;
}
class QTreeWidget;

// Lists the EXIF, TIFF and GPS tags of the file the document came from. The
// file is read once, as the window opens; edits to the picture do not show.
class winEXIF : public QWidget, public SharedInstance<winEXIF> {
    Q_OBJECT
    friend class SharedInstance<winEXIF>;

public:
    QTreeWidget* List = nullptr;

    // The shared window, shown and brought forward; nothing when the document
    // has no file (the window then closes as it opens).
    static winEXIF* showShared(QWidget* over = nullptr);

    // False when there is no file to read: the window is not to be shown.
    bool Event_Opening();
    // One row for every name the image knows.
    void ShowTags(Magick::Image& image, const QString& type, const QString& prefix,
                  const QStringList& names);

protected:
    winEXIF();
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    bool m_opened = false;
};
