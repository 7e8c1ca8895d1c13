/*
 * Places the shared text-editing menu between a File and a Help menu in one constant table, and
 * passes that to the common builder for each new bar.
 */
#include "ocr/menubarocr.h"

#include <QMenuBar>

namespace {

using K = MenuItemSpec;

// List order is the order on the bar, and each menu row must precede its commands.
const QList<MenuItemSpec> kItems = QList<MenuItemSpec>{
    {"FileMenu", "&File", "", true, nullptr, -1, K::Menu},
    {"FileSaveAs", "Save Text As", "", true, "FileMenu", -1, K::Command},
} + winImageViewerMenuBar::textEditMenu() + QList<MenuItemSpec>{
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
