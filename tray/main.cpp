// Calendo, the record-plan tray program.
#include "CalendoStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return CalendoStartup::run();
}
