#pragma once
#include <QLineEdit>
#include <QString>

// The cleaning rules of the numeric fields, free of any widget. Carets count
// characters (code points), not UTF-16 units: a pasted emoji is one.
namespace NumericFilter {

struct Result {
    QString text;
    int caret = 0;
};

// An unsigned decimal number with "." (a "," counts as "."): point rule, then
// every character but digits and "." dropped.
Result cleanDecimal(const QString& text, int caret);
// An integer with an optional leading minus: minus rule, then every character
// but digits and "-" dropped.
Result cleanInteger(const QString& text, int caret);

} // namespace NumericFilter

// A one-line field that keeps only an unsigned decimal number as the user types.
class num_only : public QLineEdit {
    Q_OBJECT
public:
    explicit num_only(QWidget* parent = nullptr);

    static bool is_number(const QString& text);
    QString only_komma(const QString& text);

protected:
    void Event_TextChanged();

    qint64 sel_pos = 0;

private:
    bool m_cleaning = false;
};

// A one-line field that keeps only an integer as the user types.
class int_only : public QLineEdit {
    Q_OBJECT
public:
    explicit int_only(QWidget* parent = nullptr);

    static bool is_number(const QString& text);
    static QString one_minus(const QString& text);

protected:
    void Event_TextChanged();

    qint64 sel_pos = 0;

private:
    bool m_cleaning = false;
};
