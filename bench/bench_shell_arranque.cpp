// Start-up of the program as a whole process, up to its logon window being
// shown, against an empty Qt Widgets window started and ended the same way.
// Both run headless on a temporary demo-like installation (registry file,
// INI, side files, the seed database filled with the demo data and the
// simulated reader model); ZVI_FIN_TRAS_LOGON ends the program once its
// logon window is shown. The ratio is reported as the counter "veces".

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* gInstalacion = nullptr;
double gSegundosVacia = 0;

[[noreturn]] void abortar(const char* motivo)
{
    std::fprintf(stderr, "bench_shell_arranque: %s\n", motivo);
    std::abort();
}

void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        abortar("no se pudo escribir un fichero de la instalación");
}

/// Text files of the installation: Windows-1252 (Latin-1 is enough for
/// these), CRLF line ends.
QByteArray textoWindows(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return texto.toLatin1();
}

QString leerFuente(const QString& relativo)
{
    QFile f(sourcePath(relativo));
    if (!f.open(QIODevice::ReadOnly))
        abortar("falta un fichero de la instalación de demostración");
    return QString::fromUtf8(f.readAll());
}

QProcessEnvironment entorno()
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("ZVI_REGISTRY"), gInstalacion->filePath(QStringLiteral("registro.ini")));
    e.insert(QStringLiteral("ZVI_LOCALE"), QStringLiteral("es_ES"));
    e.insert(QStringLiteral("ZVI_FIN_TRAS_LOGON"), QStringLiteral("1"));
    return e;
}

/// Runs one program to its end; false when it failed or did not end.
bool ejecutar(const QString& programa, const QStringList& argumentos = {})
{
    QProcess p;
    p.setProcessEnvironment(entorno());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void prepararInstalacion()
{
    gInstalacion = new QTemporaryDir;
    if (!gInstalacion->isValid())
        abortar("no hay carpeta temporal");
    const QString demo = gInstalacion->path();
    QDir d(demo);
    for (const char* c : {"datos", "Exportacion", "Historico", "Imagenes", "Copias"})
        d.mkpath(QString::fromLatin1(c));
    const QString ini = d.filePath(QStringLiteral("ZVIngresos.ini"));
    const QString plantilla =
        leerFuente(QStringLiteral("tools/demo/ZVIngresos.ini.in")).replace(QStringLiteral("@DEMO@"), demo);
    escribir(ini, textoWindows(plantilla));
    for (const char* f : {"FiltroCaracteres.txt", "TiposDocumento.txt"})
        escribir(d.filePath(QString::fromLatin1(f)),
                 textoWindows(leerFuente(QStringLiteral("tools/demo/") + QString::fromLatin1(f))));
    escribir(d.filePath(QStringLiteral("registro.ini")),
             textoWindows(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZVIngresosTesselanda]\nPathINI=%1\n"
                                         "Usuario=\nEmpresa=\nInactivityTimer=0\nLectora=Simulador\n"
                                         "ExportaImagenes=0\n")
                             .arg(ini)));
    const QString semilla = d.filePath(QStringLiteral("datos/inicio.mcr"));
    if (!QFile::copy(buildPath(QStringLiteral("tools/inicio.mcr")), semilla))
        abortar("falta la base de datos semilla (tools/inicio.mcr)");
    if (!ejecutar(QStringLiteral(ZVI_DATOS_DEMO), {QStringLiteral("--ini"), ini, semilla}))
        abortar("no se pudieron cargar los datos de demostración");
    // The first start puts the seed in place as the installation's database;
    // the timed starts find it there, as every later start does.
    if (!ejecutar(QStringLiteral(ZVI_PROGRAMA)))
        abortar("el programa no llegó a mostrar su ventana de acceso");
}

void medir(benchmark::State& state, const QString& programa, double* media)
{
    double total = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        if (!ejecutar(programa)) {
            state.SkipWithError("el proceso no terminó bien");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    if (media && state.iterations() > 0)
        *media = total / double(state.iterations());
}

void BM_ArranqueVentanaVacia(benchmark::State& state)
{
    medir(state, QStringLiteral(ZVI_VENTANA_VACIA), &gSegundosVacia);
}

void BM_ArranquePrograma(benchmark::State& state)
{
    double media = 0;
    medir(state, QStringLiteral(ZVI_PROGRAMA), &media);
    if (gSegundosVacia > 0)
        state.counters["veces"] = media / gSegundosVacia;
}

// The empty window runs first: the program's ratio is taken against it.
BENCHMARK(BM_ArranqueVentanaVacia)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ArranquePrograma)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    prepararInstalacion();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gInstalacion;
    return 0;
}
