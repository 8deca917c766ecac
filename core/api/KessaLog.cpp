/*
 * Defines the category object behind the log macros; with no level given, debug lines start
 * enabled.
 */
#include "api/KessaLog.h"

namespace kessa {
Q_LOGGING_CATEGORY(lcCore, "kessa.core")
}
