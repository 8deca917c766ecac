// Starts a program detached, in a session of its own, that outlives its
// starter, and hands it a secret on its standard input: a pipe whose
// other end only the child holds. Nothing travels in the arguments or the
// environment. The middle process of the double fork is reaped here; a
// child that dies or never reads raises no SIGPIPE in the starter.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DetachedStart {

// False when the program is no executable file or the start failed. The
// caller zeroes its copy of the secret afterwards.
bool startWithSecret(const QString& program, const QStringList& arguments, const QByteArray& secret,
                     qint64* pid = nullptr);

// The child's side: when standard input is a pipe, reads at most maxBytes
// within timeoutMs (stops at end of file). Empty when fd 0 is no pipe.
QByteArray readSecretFromStdin(int maxBytes = 128, int timeoutMs = 1000);

} // namespace DetachedStart
