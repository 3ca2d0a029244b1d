#include "AplicacionZvi.h"
#include "TestSupport.h"

// The window tests run under the program's own application object, so that
// its backstop for failures escaping an event is the one under test.
int main(int argc, char** argv)
{
    antesDeLaAplicacion();
    AplicacionZvi app(argc, argv);
    prepararPruebas(argc, argv);
    return RUN_ALL_TESTS();
}
