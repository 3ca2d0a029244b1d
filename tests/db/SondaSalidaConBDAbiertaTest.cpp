// A process that ends with its database still open (a close refused because a
// transaction was open, a tool, a child export) gives up its presence lock at
// exit and ends cleanly.

#include "BDTemporal.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <cstdlib>

namespace {

const QString kClave = QStringLiteral("clave de la salida");

TEST(SondaSalidaConBDAbierta, AProcessEndingWithItsDatabaseOpenEndsCleanly)
{
    TempFolder carpeta;
    const QString ruta = crearBDPrueba(carpeta, QStringLiteral("zvi.mcr"), kClave);
    // A fresh process, whose statics are made in the order a program makes them.
    const std::string estilo = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gstrPasswordBD = kClave;
            if (!gobjConexion->openConnection(ruta))
                std::exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, estilo);
}

} // namespace
