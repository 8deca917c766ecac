// Calendo from start to end: language, skin, the single-instance guard,
// the identity handed over on standard input or the remembered account,
// the facade in client kind 1, the login, the event loop, the orderly
// stop and the restart on exit code 799.
#pragma once

#include <QByteArray>
#include <QString>

namespace CalendoStartup {

// User name and password of a hand-over text "<name>\0<password>\0"; false
// (both empty) when the name is empty or the text has no such form.
bool parseIdentity(const QByteArray& text, QString* user, QString* password);

// Runs the program inside an existing application object; the exit code.
int run();

} // namespace CalendoStartup
