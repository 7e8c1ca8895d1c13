#include "translate/translatemenubar.h"

namespace {

using K = MenuItemSpec;

const QList<MenuItemSpec> kItems = {
    {"FileMenu", "&File", "", true, nullptr, -1, K::Menu},
    {"FileSaveConversion", "&Save Translation", "", true, "FileMenu", -1, K::Command},
    {"FileSeparator", "-", nullptr, false, "FileMenu", -1, K::Separator},
    {"FileQuit", "E&xit", "", false, "FileMenu", -1, K::Command},
    {"EditMenu", "&Edit", "", true, nullptr, -1, K::Menu},
    {"EditUndo", "&Undo", "Ctrl+Z", true, "EditMenu", -1, K::Command},
    {"EditSeparator1", "-", nullptr, true, "EditMenu", -1, K::Separator},
    {"EditCut", "Cu&t", "Ctrl+X", true, "EditMenu", -1, K::Command},
    {"EditCopy", "&Copy", "Ctrl+C", true, "EditMenu", -1, K::Command},
    {"EditPaste", "&Paste", "Ctrl+V", true, "EditMenu", -1, K::Command},
    {"EditClear", "&Delete", "", true, "EditMenu", -1, K::Command},
    {"EditSeparator2", "-", nullptr, true, "EditMenu", -1, K::Separator},
    {"EditSelectAll", "Select &All", "Ctrl+A", true, "EditMenu", -1, K::Command},
    {"StyleMenu", "&Style", "", true, nullptr, -1, K::Menu},
    {"StyleFontSize", "Font Size", "", true, "StyleMenu", -1, K::Command},
    {"HelpMenu", "&Help", "", true, nullptr, -1, K::Menu},
    {"HelpAbout", "About", "", true, "HelpMenu", -1, K::Command},
};

} // namespace

const QList<MenuItemSpec>& TranslateMenuBar::items()
{
    return kItems;
}

QMenuBar* TranslateMenuBar::build(QWidget* parent)
{
    return winImageViewerMenuBar::build(parent, kItems);
}
