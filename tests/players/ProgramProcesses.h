// The processes running a program file, looked up in /proc (ended ones not
// yet reaped left out): for tests of programs that start one another.
#pragma once

#include <QList>
#include <QString>

namespace kessa_test {

QList<qint64> processesOf(const QString& program);

} // namespace kessa_test
