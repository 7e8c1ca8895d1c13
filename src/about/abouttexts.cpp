/*
 * Composes the texts that the About and licence windows show, from the fixed build settings, the
 * executable's path and a template held in the program's resources. licenseAgreement() joins the
 * parts: it reads the template and has fillPlaceholders() put the title and the maker's details
 * into it. Nothing is cached, so each call reads or builds its text again.
 */
#include "about/abouttexts.h"

#include "about/buildsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace AboutTexts {

QString programName(const QString& executableFile)
{
    if (executableFile.isEmpty())
        return {};
    return QFileInfo(executableFile).completeBaseName();
}

QString versionText(qint64 major, qint64 minor, qint64 bug)
{
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(bug);
}

QString authorshipText()
{
    return BuildSettings::AuthorCreditText + u'\n' + BuildSettings::CopyrightDateText + u'\n'
        + BuildSettings::CopyrightNoticeText;
}

QString linkText(const QString& address)
{
    // An address without a scheme parses as a path and gives an empty host.
    return QUrl(address).host();
}

QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values)
{
    QString out;
    out.reserve(text.size());
    // Everything before this position has been dealt with and is already in out.
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), from);
        if (open < 0)
            break;
        // An opening pair that is never closed ends the loop, and the rest is copied as it stands.
        const qsizetype close = text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0)
            break;
        // For "{{{A}}}" with A = "x", the first name read is "{A", which is unknown; one brace is
        // copied and the search resumes at index 1, where the name is "A". The result is "{x}".
        const QString name = text.mid(open + 2, close - open - 2);
        const auto value = values.constFind(name);
        if (value == values.constEnd()) {
            // Not ours: keep the first brace; the next may open a name ("{{{A}}}").
            out += QStringView(text).mid(from, open + 1 - from);
            from = open + 1;
            continue;
        }
        out += QStringView(text).mid(from, open - from);
        out += *value;
        from = close + 2;
    }
    // Also brings over a text without placeholders, or what follows the last one.
    out += QStringView(text).mid(from);
    return out;
}

QString licenseTemplate()
{
    QFile file(QStringLiteral(":/about/LicenseAgreement.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the licence agreement is missing from the program");
    return QString::fromUtf8(file.readAll());
}

QString licenseAgreement(const QString& softwareTitle)
{
    // The keys are the bare names, without braces, as fillPlaceholders() looks them up.
    return fillPlaceholders(licenseTemplate(), {
                                                   {QStringLiteral("TITLE"), softwareTitle},
                                                   {QStringLiteral("AUTHOR"), BuildSettings::AuthorName},
                                                   {QStringLiteral("WEB"), BuildSettings::MakerWebPageURL},
                                                   {QStringLiteral("EMAIL"), BuildSettings::SupportEmailAddress},
                                               });
}

} // namespace AboutTexts
