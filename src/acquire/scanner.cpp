#include "acquire/scanner.h"

namespace {

Scanner::Factory& factory()
{
    static Scanner::Factory f;
    return f;
}

} // namespace

std::unique_ptr<Scanner> Scanner::create()
{
    return factory() ? factory()() : makeSaneScanner();
}

Scanner::Factory Scanner::setFactory(Factory f)
{
    Factory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}
