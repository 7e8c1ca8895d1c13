#include "platform/printing.h"

#include "platform/ownmodule.h"

Printing& Printing::instance()
{
    // Never destroyed, as the module is never unloaded.
    static Printing* printing = nullptr;
    if (!printing)
        printing = OwnModule::make<Printing>(kPrintModule, kMakePrinting).release();
    return *printing;
}
