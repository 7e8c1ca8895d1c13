#pragma once
#include "platform/errors.h"

#include <QString>

// The message of the UserError that fn throws; empty when it throws none.
template <typename Fn>
QString errorOf(Fn fn)
{
    try {
        fn();
    } catch (const UserError& e) {
        return e.message();
    }
    return QString();
}
