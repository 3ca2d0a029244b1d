#include "TestSupport.h"

#include <QApplication>

// Every test executable of the low libraries runs with a headless
// application, strict scripted message boxes and Spanish regional settings.
int main(int argc, char** argv)
{
    antesDeLaAplicacion();
    QApplication app(argc, argv);
    prepararPruebas(argc, argv);
    return RUN_ALL_TESTS();
}
