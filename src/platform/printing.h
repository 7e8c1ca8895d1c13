#pragma once
#include <functional>

class QImage;
class QPrinter;
class QWidget;

// Printing, done with Qt PrintSupport in the module "zelvin-print"
// (document/printmodule.cpp), so that start-up never loads the library;
// only the first print does. The program names a QPrinter only by reference.
class Printing {
public:
    virtual ~Printing() = default;

    // Printing, its module loaded on the first call; from the main thread.
    // Throws UserError when the module cannot be loaded (and tries again at
    // the next call).
    static Printing& instance();

    // Prints the picture on one page of a fresh set-up, nothing remembered
    // from one print to the next: the page set-up and the printer are asked
    // through Ui. False when either is cancelled. starting is called once
    // both are answered, before the page is painted and sent on the worker.
    // Throws UserError when the printer cannot take the page.
    virtual bool printPicture(const QImage& picture, QWidget* parent, const std::function<void()>& starting) = 0;

    // The real dialogs behind QtUi; false when cancelled.
    virtual bool pageSetupDialog(QPrinter& printer, QWidget* parent) = 0;
    virtual bool printDialog(QPrinter& printer, QWidget* parent) = 0;
};

// The module's entry, a `Printing* ()`: the service, owned by the caller.
inline constexpr const char* kPrintModule = "zelvin-print";
inline constexpr const char* kMakePrinting = "zelvinMakePrinting";
