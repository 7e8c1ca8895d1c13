#pragma once
#include <QString>
#include <functional>

// Command handlers run their body through this boundary so that no exception
// ever crosses a Qt event boundary. A failure is logged and shown to the user:
// a UserError with its own text, anything else as prefix + the error's text.
namespace ErrorBoundary {

inline const QString kProcessingPrefix = QStringLiteral("Error processing image: ");

// The text the user sees for the exception being handled (call inside a catch).
QString describeCurrentException(const QString& prefix);

// Runs body; returns true when it finished. On failure shows the message through
// Ui, then runs cleanup (which must not throw).
bool run(const std::function<void()>& body,
         const QString& prefix = kProcessingPrefix,
         const std::function<void()>& cleanup = {});

} // namespace ErrorBoundary
