#include "app/startup.h"
#include "app/zelvinocr.h"

int main(int argc, char** argv)
{
    ZelvinOCR app(argc, argv);
    // Linux hands the arguments over already split: the first is the file to open.
    app.documentArguments = app.arguments().mid(1);
    return Startup::_Main(app, argv[0]);
}
