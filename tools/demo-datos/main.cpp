// Fills the database of a demo installation (normally its copy of the seed)
// with demo data. Run once per installation: a database that holds the demo
// company already is left as it is.

#include "CExportImport.h"
#include "Coleccion.h"
#include "Configuracion.h"
#include "DatosDemo.h"
#include "Failure.h"
#include "Reloj.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

const QString kSeccion = QStringLiteral("Datos ZVIngresos");
// Documented in the README: the demo clerk's password when the INI names none.
const QString kPasswordDemo = QStringLiteral("Cajero2026");

int fallo(const QString& texto)
{
    std::fprintf(stderr, "demo-datos: %s\n", texto.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Text is drawn into the document images; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo-datos"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Añade los datos de demostración a una base de datos."));
    parser.addHelpOption();
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("Fichero INI de la instalación (\"Clave BBDD\", \"Importe remesa "
                                                "truncable\", \"Fichero Exportacion\", \"Historico\", "
                                                "\"Fichero Filtro Caracteres\", \"Password Demo\")."),
                                 QStringLiteral("ZVIngresos.ini"));
    parser.addOption(ini);
    parser.addPositionalArgument(QStringLiteral("bd"), QStringLiteral("Base de datos que se completa."));
    parser.process(app);

    const QStringList posicionales = parser.positionalArguments();
    if (posicionales.size() != 1)
        return fallo(QStringLiteral("uso: demo-datos [--ini <fichero>] <bd>"));
    const QString rutaIni = parser.value(ini);
    if (parser.isSet(ini) && !QFileInfo(rutaIni).isFile())
        return fallo(QStringLiteral("no existe el fichero INI '%1'").arg(rutaIni));

    const auto leer = [&](const QString& clave) {
        return parser.isSet(ini) ? Tools::strLeerIni(rutaIni, kSeccion, clave) : QString();
    };
    bool numero = false;
    const double umbral = leer(QStringLiteral("Importe remesa truncable")).toDouble(&numero);
    const QString password = leer(QStringLiteral("Password Demo"));

    // The send goes into the installation's folders, as the program's export;
    // without them it is only recorded.
    gstrDirExportacion = leer(QStringLiteral("Fichero Exportacion"));
    gstrDirHistorico = leer(QStringLiteral("Historico"));
    gstrFicheroFiltro = leer(QStringLiteral("Fichero Filtro Caracteres"));
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    const DatosDemo::Enviar enviar = [](const DatosDemo::Envio& envio) {
        // Made on its own day: the files are named and the send dated by it.
        Reloj::fijar(QDateTime(envio.fecha, QTime(10, 0)));
        const Coleccion empresa{{QStringLiteral("idordenante"), gstrIdOrdenante},
                                {QStringLiteral("idCuenta"), envio.cuentaEmpresa}};
        bool rutaPropia = false;
        const auto totales = CExportImport().Exportacion_global(
            empresa, QString::number(qint64(envio.idRemesa)) + QLatin1Char('~'),
            envio.fecha.toString(QStringLiteral("dd/MM/yyyy")), QString(), rutaPropia, 0);
        Reloj::liberar();
        if (!totales || totales->cancelada)
            throw Failure(ErrNum::InvalidCall, QStringLiteral("demo-datos"),
                          QStringLiteral("No se pudo generar el envío de la remesa enviada: revise las carpetas "
                                         "\"Fichero Exportacion\" e \"Historico\" del INI."));
    };

    const bool carpetas = !gstrDirExportacion.trimmed().isEmpty() && !gstrDirHistorico.trimmed().isEmpty();

    try {
        gstrPasswordBD = Tools::strClaveBBDD(rutaIni);
        gobjConexion->openConnection(posicionales.first());
        const bool hecho = DatosDemo::crear(password.isEmpty() ? kPasswordDemo : password,
                                            numero && umbral > 0 ? umbral : 50000.0,
                                            leer(QStringLiteral("Historico")),
                                            carpetas ? enviar : DatosDemo::Enviar());
        gobjConexion->closeConnection();
        std::printf("demo-datos: %s\n", hecho ? "datos de demostración añadidos"
                                              : "la empresa de demostración ya existe; nada que hacer");
    } catch (const Failure& f) {
        gobjConexion->closeConnection();
        return fallo(QStringLiteral("%1 (%2)").arg(f.description(), f.source()));
    }
    return 0;
}
