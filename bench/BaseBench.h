#pragma once

// What the benchmarks over an encrypted database share: an empty database
// of the program's schema opened as the run's connection, and the main that
// runs the registered benchmarks in the program's settings.

#include "BaseDatos.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <type_traits>

namespace BaseBench {

/// Creates "bench.mcr" of the program's schema in `carpeta` and opens it as
/// the run's connection; returns its path.
inline QString abrirBaseVacia(const QTemporaryDir& carpeta)
{
    const QString ruta = carpeta.filePath(QStringLiteral("bench.mcr"));
    gstrPasswordBD = QStringLiteral("clave de prueba");
    QFile f(sourcePath(QStringLiteral("src/resources/schema.sql")));
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    BaseDatos::crearDesdeEsquema(ruta, gstrPasswordBD, QString::fromUtf8(f.readAll()));
    gobjConexion->openConnection(ruta);
    return ruta;
}

/// Names the main window's branches of remittances as the program's settings
/// do for a 3 000 euro threshold.
inline void fijarRamas()
{
    gstrZelvMenor = QString::fromUtf8("ZELVARONE <= 3.000 €");
    gstrZelvMayor = QString::fromUtf8("ZELVARONE > 3.000 €");
    gstrOtrasEntMenor = QString::fromUtf8("OTRAS ENTIDADES <= 3.000 €");
    gstrOtrasEntMayor = QString::fromUtf8("OTRAS ENTIDADES > 3.000 €");
    gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
}

/// Runs the registered benchmarks inside an application of type `App`
/// (offscreen for widgets), with Spanish settings and scripted message
/// boxes, after `preparar`; `terminar` runs before the connection closes.
template <class App>
int ejecutar(int argc, char** argv, void (*preparar)(), void (*terminar)() = nullptr)
{
    if constexpr (std::is_same_v<App, QApplication>)
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    preparar();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (terminar)
        terminar();
    gobjConexion->closeConnection();
    return 0;
}

} // namespace BaseBench
