// Makes the seed database "inicio.mcr" of an installation from the schema,
// the bank directory and the settings of an optional INI file.

#include "BaseDatos.h"
#include "Configuracion.h"
#include "Failure.h"
#include "Semilla.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Returns the exit code 1, so that main can report and leave in a single `return fallo(...)`.
int fallo(const QString& texto)
{
    std::fprintf(stderr, "semilla: %s\n", texto.toLocal8Bit().constData());
    return 1;
}

// On failure `error` holds the message and `texto` is left as it was. An empty file counts as read
// and gives an empty text.
bool leerTexto(const QString& ruta, QString& texto, QString& error)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no se puede leer '%1': %2").arg(ruta, f.errorString());
        return false;
    }
    texto = QString::fromUtf8(f.readAll());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("semilla"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea la base de datos inicial cifrada con las tablas, el directorio de bancos y el "
                       "administrador del sistema."));
    parser.addHelpOption();
    const QCommandLineOption esquema(QStringLiteral("esquema"), QStringLiteral("Fichero SQL de las tablas."),
                                     QStringLiteral("schema.sql"));
    const QCommandLineOption bancos(QStringLiteral("bancos"), QStringLiteral("Directorio de bancos (Codigo;Nombre)."),
                                    QStringLiteral("bancos.csv"));
    // The default name applies when the option is not given, and main then does not check that the
    // file exists.
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("Fichero INI con \"Clave BBDD\", \"Usuario Administrador\" y "
                                                "\"Password Administrador\" (si falta, sus valores por defecto)."),
                                 QStringLiteral("ZVIngresos.ini"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Sustituye el fichero de salida si existe."));
    parser.addOptions({esquema, bancos, ini, force});
    parser.addPositionalArgument(QStringLiteral("salida"), QStringLiteral("Fichero que se crea, p. ej. inicio.mcr."));
    // Ends the program by itself on --help or an unknown option, so the checks below see only
    // well-formed arguments.
    parser.process(app);

    const QStringList posicionales = parser.positionalArguments();
    // The parser does not enforce required options. Both have default names, so isSet is what
    // tells whether they were really given.
    if (posicionales.size() != 1 || !parser.isSet(esquema) || !parser.isSet(bancos))
        return fallo(QStringLiteral("uso: semilla --esquema <schema.sql> --bancos <bancos.csv> [--ini <fichero>] "
                                    "[--force] <salida>"));

    const QString rutaIni = parser.value(ini);
    // Only a file named by the user must exist: a mistyped path stops here instead of leading to a
    // seed with default settings.
    if (parser.isSet(ini) && !QFileInfo(rutaIni).isFile())
        return fallo(QStringLiteral("no existe el fichero INI '%1'").arg(rutaIni));

    QString textoEsquema;
    QString textoBancos;
    QString error;
    // The second file is not read if the first fails, so `error` describes the first problem. Both
    // are read before Semilla::crear is called, so an unreadable input never reaches the output
    // file.
    if (!leerTexto(parser.value(esquema), textoEsquema, error) || !leerTexto(parser.value(bancos), textoBancos, error))
        return fallo(error);

    try {
        // The settings are read inside the try as well, so a Failure raised while reading them is
        // reported like one from the creation.
        Semilla::crear(posicionales.first(), Tools::strClaveBBDD(rutaIni), Tools::strUsuarioAdministrador(rutaIni),
                       Tools::strPasswordAdministrador(rutaIni), textoEsquema, textoBancos, parser.isSet(force));
    } catch (const Failure& f) {
        // The hint is added only when the output already exists, the one case that --force
        // resolves.
        QString texto = f.description();
        if (f.number() == ErrBD::YaExiste)
            texto += QStringLiteral(" Use --force para sustituirla.");
        return fallo(texto);
    }
    return 0;
}
