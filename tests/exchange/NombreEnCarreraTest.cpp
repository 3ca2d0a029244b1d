// Two exports that chose the same free name race for it: the one that loses
// must take the next, never the winner's file for its own. On ext4 two files
// made within one tick of the clock are born at the very same time, so a
// birth alike is no proof that another node is this file.

#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

TEST(NombreEnCarrera, TheExportThatLosesTheNameNeverTakesTheWinnersFileForItsOwn)
{
    struct Caso {
        const char* nombre;
        bool nacidosALaVez;
    };
    const Caso casos[] = {{"births as the file system keeps them", false},
                          {"both born in the same tick of the clock", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (c.nacidosALaVez)
            FicheroEnvioTemporal::fijarIdentidadLeida([](const Identidad& i) {
                return i.valida() ? Identidad{i.dispositivo, i.nodo, 1'700'000'000'000'000'000} : i;
            });
        const auto restaurar = qScopeGuard([] { FicheroEnvioTemporal::fijarIdentidadLeida({}); });
        const QString destino = dir.filePath(QStringLiteral("1603261.csb"));
        FicheroEnvioTemporal gana(destino, QStringLiteral("0123456789abcdef"));
        FicheroEnvioTemporal pierde(destino, QStringLiteral("0123456789abcdef"));
        const QString suyo = pierde.ruta();
        ASSERT_TRUE(gana.nombrarSinSustituir(destino));
        EXPECT_FALSE(pierde.nombrarSinSustituir(destino));
        // Its file is still under its temporary name, for the next free one.
        EXPECT_EQ(pierde.ruta(), suyo);
        EXPECT_TRUE(QFile::exists(suyo));
    }
}

} // namespace
