#include "ocr/menubarocr.h"

#include <QMenuBar>

namespace {

using K = MenuItemSpec;

const QList<MenuItemSpec> kItems = {
    {"FileMenu", "&File", "", true, nullptr, -1, K::Menu},
    {"FileSaveAs", "Save Text As", "", true, "FileMenu", -1, K::Command},
    {"EditMenu", "&Edit", "", true, nullptr, -1, K::Menu},
    {"EditUndo", "&Undo", "Ctrl+Z", true, "EditMenu", -1, K::Command},
    {"EditSeparator1", "-", nullptr, true, "EditMenu", -1, K::Separator},
    {"EditCut", "Cu&t", "Ctrl+X", true, "EditMenu", -1, K::Command},
    {"EditCopy", "&Copy", "Ctrl+C", true, "EditMenu", -1, K::Command},
    {"EditPaste", "&Paste", "Ctrl+V", true, "EditMenu", -1, K::Command},
    {"EditClear", "&Delete", "", true, "EditMenu", -1, K::Command},
    {"EditSeparator2", "-", nullptr, true, "EditMenu", -1, K::Separator},
    {"EditSelectAll", "Select &All", "Ctrl+A", true, "EditMenu", -1, K::Command},
    {"HelpMenu", "&Help", "", true, nullptr, -1, K::Menu},
    {"HelpAbout", "About", "", true, "HelpMenu", -1, K::Command},
};

} // namespace

const QList<MenuItemSpec>& MenuBarOCR::items()
{
    return kItems;
}

QMenuBar* MenuBarOCR::build(QWidget* parent)
{
    return winImageViewerMenuBar::build(parent, kItems);
}
