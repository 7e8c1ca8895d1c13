#include "app/numericfields.h"

#include <algorithm>

namespace {

const QString kDecimalChars = QStringLiteral("0123456789.");
const QString kIntegerChars = QStringLiteral("0123456789-");

QString keepOnly(const QString& text, const QString& kept)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (kept.contains(c))
            out.append(c);
    }
    return out;
}

// Characters (code points) in text: a surrogate pair counts once, so a pasted
// emoji moves the caret by one place, as any other character does.
qint64 characterCount(QStringView text)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// The caret of a line edit, which counts UTF-16 units, in characters.
qint64 caretInCharacters(const QLineEdit& field)
{
    return characterCount(QStringView(field.text()).left(field.cursorPosition()));
}

// The point rule: keep the integer part and one fraction; a doubled point
// collapses into one. May move the caret right.
QString pointRule(const QString& text, qint64& caret)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    const QStringList fields = text.split(QLatin1Char('.'));
    QString integerPart = fields.value(0);
    if (integerPart.isEmpty()) {
        integerPart = QStringLiteral("0");
        caret += 1;
    }
    const QString second = fields.value(1);
    if (!second.isEmpty())
        return integerPart + QLatin1Char('.') + second;
    const QString third = fields.value(2);
    caret += characterCount(third);
    return integerPart + QLatin1Char('.') + third;
}

QString minusRule(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString rest = text.mid(1);
    rest.remove(QLatin1Char('-'));
    return text.left(1) + rest;
}

// The kept text is ASCII only, so its characters and UTF-16 units agree.
int clampCaret(qint64 caret, const QString& text)
{
    return static_cast<int>(std::clamp<qint64>(caret, 0, text.size()));
}

} // namespace

namespace NumericFilter {

Result cleanDecimal(const QString& text, int caret)
{
    qint64 selPos = caret;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = keepOnly(pointRule(t, selPos), kDecimalChars);
    return {t, clampCaret(selPos, t)};
}

Result cleanInteger(const QString& text, int caret)
{
    const QString t = keepOnly(minusRule(text), kIntegerChars);
    return {t, clampCaret(caret, t)};
}

} // namespace NumericFilter

num_only::num_only(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &num_only::Event_TextChanged);
}

bool num_only::is_number(const QString& text)
{
    return !text.isEmpty() && kDecimalChars.contains(text.at(0));
}

QString num_only::only_komma(const QString& text)
{
    return pointRule(text, sel_pos);
}

void num_only::Event_TextChanged()
{
    // Our own assignment below reports a change too; the text is clean by then.
    if (m_cleaning)
        return;
    m_cleaning = true;
    sel_pos = caretInCharacters(*this);
    QString t = text();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString cleaned = keepOnly(only_komma(t), kDecimalChars);
    setText(cleaned);
    setCursorPosition(clampCaret(sel_pos, cleaned));
    m_cleaning = false;
}

int_only::int_only(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &int_only::Event_TextChanged);
}

bool int_only::is_number(const QString& text)
{
    return !text.isEmpty() && kIntegerChars.contains(text.at(0));
}

QString int_only::one_minus(const QString& text)
{
    return minusRule(text);
}

void int_only::Event_TextChanged()
{
    if (m_cleaning)
        return;
    m_cleaning = true;
    sel_pos = caretInCharacters(*this);
    const QString cleaned = keepOnly(one_minus(text()), kIntegerChars);
    setText(cleaned);
    setCursorPosition(clampCaret(sel_pos, cleaned));
    m_cleaning = false;
}
