#pragma once
#include <QStringList>
#include <QWidget>

#include "document/exiftags.h"
#include "platform/sharedinstance.h"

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
    // One row for every tag the file's header knows.
    void ShowTags(const QList<ExifTags::Row>& rows);

protected:
    winEXIF();
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    bool m_opened = false;
};
