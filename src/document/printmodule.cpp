// The module's entry: the program's Printing, done by Qt PrintSupport.
#include "document/documentinfo.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/printing.h"
#include "platform/ui.h"

#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtPrinting final : public Printing {
public:
    bool printPicture(const QImage& picture, QWidget* parent, const std::function<void()>& starting) override
    {
        QPrinter printer(QPrinter::HighResolution);
        if (!Ui::instance().pageSetup(printer, parent))
            return false;
        if (!Ui::instance().printDialog(printer, parent))
            return false;
        starting();
        const QRectF target =
            DocumentInfo::printPlacement(printer.pageRect(QPrinter::DevicePixel).size(), picture.size());
        // The page is painted and the job sent on the worker (a printer, unlike
        // a widget, may be painted there) while the window paints.
        BackgroundWork::run([&printer, &target, picture] {
            QPainter painter;
            if (!painter.begin(&printer))
                throw UserError(QStringLiteral("The printer could not be started."));
            painter.drawImage(target, picture, QRectF(picture.rect()));
            if (!painter.end())
                throw UserError(QStringLiteral("The page could not be printed."));
        });
        return true;
    }

    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    bool printDialog(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT Printing* zelvinMakePrinting()
{
    return new QtPrinting;
}
