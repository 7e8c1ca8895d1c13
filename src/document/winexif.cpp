/*
 * Builds a three-column tag table and fills it once during construction from the main window's
 * original file. The constructor lays out the list first, then runs the opening step and keeps its
 * result in m_opened, which the shared-window entry point passes on to decide about showing. After
 * that only the column widths change, refitted whenever the window or its anchored list is
 * resized.
 */
#include "document/winexif.h"

#include "app/winimageviewer.h"
#include "document/exiftags.h"
#include "platform/anchors.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>

winEXIF::winEXIF()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("winEXIF"));
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - EXIF Information"));
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(10, 10, 580, 380);
    List->setColumnCount(3);
    List->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Tag"), QStringLiteral("Value")});
    List->setRootIsDecorated(false);
    List->setItemsExpandable(false);
    List->setUniformRowHeights(false);
    List->setSortingEnabled(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setDragEnabled(false);
    // No sideways scrolling is needed: fitColumns makes the three widths add up to the viewport
    // exactly.
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List->setTextElideMode(Qt::ElideRight);
    List->header()->setSectionResizeMode(QHeaderView::Fixed);
    List->header()->setSectionsMovable(false);
    List->header()->setStretchLastSection(false);
    QFont font = List->font();
    font.setPointSize(12);
    List->setFont(font);
    auto* anchors = new Anchors(this, QSize(600, 400));
    anchors->add(List, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    // The list's new geometry comes from the anchors, so the columns are fitted again once that is
    // applied.
    connect(anchors, &Anchors::applied, this, &winEXIF::fitColumns);
    fitColumns();

    // Runs last because it adds rows to List, which must exist by then.
    m_opened = Event_Opening();
}

winEXIF* winEXIF::showShared(QWidget* over)
{
    bool created = false;
    // A window that already exists keeps the m_opened from its construction; this call does not
    // read the file again.
    winEXIF* window = instance(&created);
    // No file: the window closes as it opens.
    return showSharedIfOpened(window, over, created, window->m_opened);
}

bool winEXIF::Event_Opening()
{
    const winImageViewer* main = winImageViewer::existing();
    // Without a main window or a file name the title and the list stay as the constructor left
    // them.
    if (!main || main->OriginalFile.isEmpty())
        return false;
    const QString file = main->OriginalFile;
    setWindowTitle(main->WindowTitles + QStringLiteral(" - EXIF Information - Image = ")
                   + QFileInfo(file).fileName());
    // A file gone since it was loaded (or never written) leaves the list empty.
    if (const auto rows = ExifTags::read(file, QStringLiteral("Exif"), QStringLiteral("EXIF:"), ExifTags::names()))
        ShowTags(*rows);
    return true;
}

void winEXIF::ShowTags(const QList<ExifTags::Row>& rows)
{
    for (const ExifTags::Row& row : rows) {
        // Item texts are plain text: a value from the file is never read as markup.
        new QTreeWidgetItem(List, {row.type, row.key, row.value});
    }
}

void winEXIF::resizeEvent(QResizeEvent* event)
{
    // Qt holds back resize events while a widget is hidden, so the constructor's resize does not
    // get here before List is set.
    QWidget::resizeEvent(event);
    fitColumns();
}

void winEXIF::fitColumns()
{
    // The first column takes a fifth; the other two share the rest.
    const int width = List->viewport()->width();
    const int first = width / 5;
    const int rest = width - first;
    List->setColumnWidth(0, first);
    List->setColumnWidth(1, rest / 2);
    // Takes the odd pixel that the halving drops: a width of 578 gives 115, 231 and 232.
    List->setColumnWidth(2, rest - rest / 2);
}
