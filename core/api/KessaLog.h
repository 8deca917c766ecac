// The core's one logging category. Every debug line of the library goes
// through it to Qt's message handler, never to the host's standard output;
// QT_LOGGING_RULES="kessa.core.debug=false" silences it.
#pragma once

#include <QLoggingCategory>

namespace kessa {
Q_DECLARE_LOGGING_CATEGORY(lcCore)
}

// Shorthands for the library's own lines.
#define KESSA_DEBUG() qCDebug(::kessa::lcCore).noquote()
#define KESSA_WARN() qCWarning(::kessa::lcCore).noquote()
