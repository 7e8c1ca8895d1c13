#pragma once
#include <QString>
#include <stdexcept>

// An error whose text is meant for the user exactly as it stands.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A reference that had to be there was not: a window, a menu item, an object.
class NilObjectError : public std::runtime_error {
public:
    explicit NilObjectError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};
