// The crash handler of the programs: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT it writes "CrashDumpFile.dmp" beside the program (signal, faulting
// instruction, touched address, backtrace), starts the crash reporter
// "<application folder>/Cindral" when it exists, and ends the process with
// 255. The handler runs on an alternate stack and uses async-signal-safe
// calls only: everything it needs (dump path, reporter arguments) is made
// before any crash.
#pragma once

#include <QString>
#include <QStringList>

namespace CrashHandler {

// Called from the handler with the exception text; it may not allocate.
typedef void (*Callback)(const char* text);

// Installs the handlers and sets the callback; the dump goes into folder.
void install(Callback callback, const QString& folder);
// Installs the handlers again where a library replaced them since; answers
// how many signals had to be taken back.
int reinstall();

// The reporter's program and its first six arguments (the seventh is the
// exception text, added at crash time).
void prepareReport(const QString& program, const QStringList& arguments);
// The arguments of the reporter for this program: program file, name, "20",
// version text, build number and release date of the folder's version.txt.
QStringList reportArguments(const QString& programFile, const QString& applicationName, const QString& folder);

// The default callback: writes "App <name> Crashed, Report Error <text>" to
// standard error and starts the prepared reporter (fork and execve) when it
// exists.
void onCrash(const char* text);

// The dump file's path ("<folder>/CrashDumpFile.dmp").
QString dumpPath(const QString& folder);

} // namespace CrashHandler
