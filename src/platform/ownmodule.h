#pragma once
#include <QFunctionPointer>

// Code that needs a heavy library only for a menu command (the OCR engine,
// the scanner layer, the camera) is built into a module of our own beside the
// program ("zelvin-ocr" is lib zelvin-ocr.so in the program's folder) and
// loaded on first use, so that start-up never pays for loading the library.
// Only the program's own folder is looked in, by absolute path. A module is
// never unloaded; it resolves what it uses of the program from the program.
namespace OwnModule {

// The entry point `symbol` of the module `name`, loading the module on the
// first call; thread-safe. Throws UserError naming the module and why when
// it cannot be loaded or has no such entry.
QFunctionPointer entry(const char* name, const char* symbol);

} // namespace OwnModule
