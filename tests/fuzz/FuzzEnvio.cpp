// The libFuzzer program of the send-file reader: one encrypted database of
// the program's schema, made once, with the run's company.

#include "ObjetivoEnvio.h"

#include "BaseDatos.h"
#include "MsgBox.h"
#include "Regional.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs once per process and leaves the database open, with the globals set, for the inputs that
// follow.
void preparar()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static like app itself.
    static int argc = 1;
    static char nombre[] = "fuzz_envio";
    static char* argv[] = {nombre, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir carpeta;
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    MsgBox::setStrict(false);
    QFile esquema(QStringLiteral(ZVI_ESQUEMA));
    if (!esquema.open(QIODevice::ReadOnly))
        std::abort();
    gstrPasswordBD = QStringLiteral("clave de prueba");
    const QString ruta = carpeta.filePath(QStringLiteral("fuzz.mcr"));
    BaseDatos::crearDesdeEsquema(ruta, gstrPasswordBD, QString::fromUtf8(esquema.readAll()));
    gobjConexion->openConnection(ruta);
    // libFuzzer ends with exit(): the database goes before the statics that
    // its presence lock uses.
    std::atexit([] {
        // Registered after app and carpeta are built, so it runs before their destructors: the
        // connection closes while the temporary folder still exists.
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
    });
    // B01 is the company that ObjetivoEnvio::leer writes into the header of its block, so this
    // row, gstrIdOrdenante and that header must agree.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B01', 'EMPRESA')"));
    gstrIdOrdenante = QStringLiteral("B01");
    glngIdUsuario = 1;
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    glngImporteTruncable = 30000;
    gstrImporteTruncable = QStringLiteral("30.000");
    gstrImporteValidacion = QStringLiteral("3000");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma operator drops the void result, and the static makes the setup run only with the
    // first input.
    static const bool listo = (preparar(), true);
    (void)listo;
    // fromRawData does not copy: the array borrows the fuzzer's buffer and must not outlive this
    // call.
    const QString fallo =
        ObjetivoEnvio::leer(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", fallo.toUtf8().constData());
        std::abort();
    }
    return 0;
}
