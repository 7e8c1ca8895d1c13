#pragma once
#include <QString>

// Fixed texts of this build, shown by the About and licence windows. Nothing
// changes them at run time.
namespace BuildSettings {

// The maker's web page: scheme and host only, so the link label can show the host.
inline const QString MakerWebPageURL = QStringLiteral("https://zelvin.example.com");
inline const QString DonationPageURL = QStringLiteral("https://zelvin.example.com/donate");

// The author as the licence agreement names it.
inline const QString AuthorName = QStringLiteral("Zelvin Software");

// The three authorship lines of the About window, in the order shown.
inline const QString AuthorCreditText = QStringLiteral("Created by Zelvin Software");
inline const QString CopyrightDateText = QStringLiteral("December 2026");
inline const QString CopyrightNoticeText = QStringLiteral("Copyright \u00A9 Zelvin Software");

inline const QString SupportEmailAddress = QStringLiteral("support@zelvin.example.com");

} // namespace BuildSettings
