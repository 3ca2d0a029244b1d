// Two exports that chose the same free name race for it: the one that loses
// must take the next, never the winner's file for its own. On ext4 two files
// made within one tick of the clock are born at the very same time, so a
// birth alike is no proof that another node is this file, and a look at its
// own temporary name that fails proves nothing either.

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
        // Its look at its own temporary name fails once after the rename
        // answers: nothing is known of the name then.
        bool sinMirarSuyo;
    };
    const Caso casos[] = {{"births as the file system keeps them", false, false},
                          {"both born in the same tick of the clock", true, false},
                          {"born in the same tick, its own look failing once", true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        static quint64 nodoFallido;
        static int fallos;
        nodoFallido = 0;
        fallos = 0;
        const bool alaVez = c.nacidosALaVez;
        FicheroEnvioTemporal::fijarIdentidadLeida([alaVez](const Identidad& i) {
            if (i.valida() && i.nodo == nodoFallido && fallos-- > 0)
                return Identidad{};
            return i.valida() && alaVez ? Identidad{i.dispositivo, i.nodo, 1'700'000'000'000'000'000} : i;
        });
        const auto restaurar = qScopeGuard([] { FicheroEnvioTemporal::fijarIdentidadLeida({}); });
        const QString destino = dir.filePath(QStringLiteral("1603261.csb"));
        FicheroEnvioTemporal gana(destino, QStringLiteral("0123456789abcdef"));
        FicheroEnvioTemporal pierde(destino, QStringLiteral("0123456789abcdef"));
        const QString suyo = pierde.ruta();
        const QByteArray ganador = "the winner's send";
        ASSERT_EQ(gana.archivo().write(ganador), ganador.size());
        gana.asentar();
        ASSERT_TRUE(gana.nombrarSinSustituir(destino));
        if (c.sinMirarSuyo) {
            nodoFallido = pierde.identidad().nodo;
            fallos = 1;
        }
        // Not named: refused, or left to be looked at again.
        bool dado = false;
        try {
            dado = pierde.nombrarSinSustituir(destino);
        } catch (const FicheroEnvioTemporal::NombreIncierto&) {
            EXPECT_TRUE(c.sinMirarSuyo);
            pierde.conservar();
        }
        EXPECT_FALSE(dado);
        // Its file is still under its temporary name, for the next free one,
        // and the winner's keeps the name.
        EXPECT_EQ(pierde.ruta(), suyo);
        EXPECT_TRUE(QFile::exists(suyo));
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), ganador);
    }
}

} // namespace
