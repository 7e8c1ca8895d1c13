#pragma once
#include <QFunctionPointer>

#include <memory>

// Code that needs a heavy library only for a menu command (the image
// library, the OCR engine, the scanner layer, the camera) is built into a
// module of our own beside the program ("zelvin-ocr" is lib zelvin-ocr.so in
// the program's folder) and loaded on first use, so that start-up never pays
// for loading the library.
// Only the program's own folder is looked in, by absolute path; an entry the
// process already has (a test linked the module's code) is taken from it. A module is
// never unloaded; it resolves what it uses of the program from the program.
namespace OwnModule {

// The entry point `symbol` of the module `name`, loading the module on the
// first call; thread-safe. Throws UserError naming the module and why when
// it cannot be loaded or has no such entry.
QFunctionPointer entry(const char* name, const char* symbol);

// A new object from the module's maker `symbol`, a function `T* ()` whose
// result the caller owns. Throws as entry does.
template <typename T>
std::unique_ptr<T> make(const char* name, const char* symbol)
{
    using Maker = T* (*)();
    return std::unique_ptr<T>(reinterpret_cast<Maker>(entry(name, symbol))());
}

} // namespace OwnModule
