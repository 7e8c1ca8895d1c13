#include "menus/winimageviewermenubar.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

const QList<MenuItemSpec> kItems = {
    // File
    {"FileMenu", "&File", "", true, nullptr, -1},
    {"FileLoad", "Open", "", true, "FileMenu", -1},
    {"FileReload", "Reload", "", true, "FileMenu", -1},
    {"UntitledSeparator5", "-", nullptr, true, "FileMenu", -1},
    {"FileCameraCapture", "Camera Capture", "", false, "FileMenu", -1},
    {"FileScanImageWindows", "Scan Image (WIA)", "", false, "FileMenu", -1},
    {"UntitledSeparator9", "-", nullptr, false, "FileMenu", -1},
    {"FilePrint", "Print", "", true, "FileMenu", -1},
    {"FileExporttoPDF", "Export to PDF", "", true, "FileMenu", -1},
    {"UntitledSeparator0", "-", nullptr, true, "FileMenu", -1},
    {"FileSave", "Save", "", true, "FileMenu", -1},
    {"FileSaveAs", "Save As", "", true, "FileMenu", -1},
    {"UntitledSeparator2", "-", nullptr, true, "FileMenu", -1},
    {"FileQuit", "E&xit", "", true, "FileMenu", -1},
    // Edit
    {"EditMenu", "&Edit", "", true, nullptr, -1},
    {"EditUndo", "&Undo", "Ctrl+Z", true, "EditMenu", -1},
    {"EditSeparator1", "-", nullptr, true, "EditMenu", -1},
    {"EditCopyImage", "Copy &Image", "Ctrl+I", true, "EditMenu", -1},
    {"EditCopySelection", "&Copy Selection", "Ctrl+C", true, "EditMenu", -1},
    {"EditPaste", "&Paste Image", "Ctrl+V", true, "EditMenu", -1},
    {"EditPasteSelection", "Paste Into Selection", "", true, "EditMenu", -1},
    {"EditSeparator2", "-", nullptr, true, "EditMenu", -1},
    {"EditCropToSelection", "Crop To Selection", "", true, "EditMenu", -1},
};

} // namespace

const QList<MenuItemSpec>& winImageViewerMenuBar::items()
{
    return kItems;
}

QMenuBar* winImageViewerMenuBar::build(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    QSet<QString> holders;
    for (const MenuItemSpec& item : kItems) {
        if (item.parent)
            holders.insert(QString::fromLatin1(item.parent));
    }

    QHash<QString, QMenu*> menus;
    for (const MenuItemSpec& item : kItems) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromUtf8(item.caption);
        QAction* action = nullptr;
        if (!item.parent || holders.contains(name)) {
            QMenu* menu = item.parent ? menus.value(QString::fromLatin1(item.parent))->addMenu(caption)
                                      : bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            QMenu* parentMenu = menus.value(QString::fromLatin1(item.parent));
            Q_ASSERT(parentMenu);
            action = caption == QLatin1String("-") ? parentMenu->addSeparator()
                                                   : parentMenu->addAction(caption);
            if (item.shortcut && *item.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        }
        action->setObjectName(name);
        if (item.index >= 0)
            action->setProperty("index", item.index);
        action->setVisible(item.visible);
    }
    return bar;
}

QAction* winImageViewerMenuBar::find(const QMenuBar* bar, const QString& name, int index)
{
    if (!bar)
        return nullptr;
    const auto candidates = bar->findChildren<QAction*>(name);
    for (QAction* action : candidates) {
        if (index < 0 || action->property("index").toInt() == index)
            return action;
    }
    return nullptr;
}
