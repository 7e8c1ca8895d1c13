/*
 * Holds one static table of menu rows, which items() exposes and build() hands to the shared bar
 * builder.
 */
#include "translate/translatemenubar.h"

namespace {

using K = MenuItemSpec;

// A row's fifth field names its parent, nullptr for a menu on the bar; the text edit rows joined
// in between put Edit before Style.
const QList<MenuItemSpec> kItems = QList<MenuItemSpec>{
    {"FileMenu", "&File", "", true, nullptr, -1, K::Menu},
    {"FileSaveConversion", "&Save Translation", "", true, "FileMenu", -1, K::Command},
    {"FileSeparator", "-", nullptr, false, "FileMenu", -1, K::Separator},
    {"FileQuit", "E&xit", "", false, "FileMenu", -1, K::Command},
} + winImageViewerMenuBar::textEditMenu() + QList<MenuItemSpec>{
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
