/*
 * Builds a new encrypted database holding the schema, a bank directory and one administrator.
 * `crear` checks its input first, then fills a temporary file beside the target and moves it into
 * place as the last step, so an unfinished database never bears the final name. Whatever fails
 * after the temporary name is chosen removes that file and passes the error on. `leerBancos`
 * parses the bank text strictly and stops at the first bad line.
 */
#include "Semilla.h"

#include "BaseDatos.h"
#include "Failure.h"
#include "PasswordHash.h"
#include "TransaccionBD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace Semilla {

namespace {

const QString kFuente = QStringLiteral("Semilla.crear");
const QString kFuenteBancos = QStringLiteral("Semilla.leerBancos");
constexpr int kLargoCodUsuario = 20;

[[noreturn]] void lineaNoValida(int numero, const QString& linea, const QString& motivo)
{
    // `motivo` and `linea` go in through one two-argument call, so a "%1" or "%3" inside the
    // quoted line is printed as it stands and not taken for a placeholder.
    throw Failure(ErrNum::InvalidCall, kFuenteBancos,
                  QStringLiteral("Directorio de bancos, línea %1 no válida (%2): \"%3\"").arg(numero).arg(motivo, linea));
}

// A name in the same folder that does not exist yet: the seed is built there
// and renamed, so the rename cannot cross filesystems.
QString nombreTemporal(const QString& ruta)
{
    const QFileInfo destino(ruta);
    for (;;) {
        // The number is padded to 16 hexadecimal digits, so 255 for "inicio.mcr" gives
        // ".inicio.mcr.00000000000000ff.tmp".
        const QString nombre = QStringLiteral(".%1.%2.tmp")
                                   .arg(destino.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString candidato = destino.dir().filePath(nombre);
        if (!QFileInfo::exists(candidato))
            return candidato;
    }
}

void borrarTemporal(const QString& temporal)
{
    QFile::remove(temporal);
    // SQLite names its rollback journal after the database file, and an interrupted write can
    // leave one behind.
    QFile::remove(temporal + QStringLiteral("-journal"));
}

void ponerEnSuSitio(const QString& temporal, const QString& ruta, bool sobrescribir)
{
    if (!sobrescribir) {
        // QFile::rename never replaces an existing file.
        QFile archivo(temporal);
        if (archivo.rename(ruta))
            return;
        // Looked at after the failed rename to tell a target that already exists, perhaps created
        // since the check in `crearEn`, from other file errors.
        if (QFileInfo::exists(ruta))
            throw Failure(ErrBD::YaExiste, kFuente, QStringLiteral("La base de datos '%1' ya existe.").arg(ruta));
        throw Failure(ErrNum::FileIo, kFuente, QStringLiteral("No se pudo escribir '%1': %2").arg(ruta, archivo.errorString()));
    }
    // The standard rename replaces an existing target in one step, which `QFile::rename` refuses
    // to do.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporal).toStdString(), QFile::encodeName(ruta).toStdString(), error);
    if (error)
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("No se pudo escribir '%1': %2").arg(ruta, QString::fromLocal8Bit(error.message())));
}

void crearEn(const QString& ruta, const QString& clave, const QString& usuario, const QString& password,
             const QString& esquemaSql, const QString& bancosTexto, bool sobrescribir)
{
    // Everything that can be refused is checked before a file is made.
    const QList<Banco> bancos = leerBancos(bancosTexto);
    // The trimmed code is what gets measured and stored, so a code of blanks alone counts as
    // empty.
    const QString codigo = usuario.trimmed();
    if (codigo.isEmpty() || codigo.size() > kLargoCodUsuario)
        throw Failure(ErrNum::InvalidCall, kFuente,
                      QStringLiteral("El código del administrador debe tener entre 1 y %1 caracteres.").arg(kLargoCodUsuario));
    if (clave.isEmpty())
        throw Failure(ErrNum::InvalidCall, kFuente, QStringLiteral("Falta la clave de la base de datos."));
    if (!sobrescribir && QFileInfo::exists(ruta))
        throw Failure(ErrBD::YaExiste, kFuente, QStringLiteral("La base de datos '%1' ya existe.").arg(ruta));
    // Only this hash reaches the `Usuarios` row, not the password itself.
    const QString hash = PasswordHash::hash(password);

    // Chosen outside the `try`, since there is no file to remove yet.
    const QString temporal = nombreTemporal(ruta);
    try {
        BaseDatos::crearDesdeEsquema(temporal, clave, esquemaSql);
        {
            // The inner block ends the life of the transaction and then of the connection before
            // the file is renamed; the transaction is declared second because it uses the
            // connection and must go first.
            std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(temporal, clave);
            TransaccionBD t(bd.get());
            for (const Banco& banco : bancos)
                bd->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES (?, ?)"),
                             {banco.codigo, banco.nombre});
            bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Pasword, Nombre, Permisos, Activo) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {codigo, hash, QStringLiteral("Administrador"), QStringLiteral("1111"), true});
            t.commit();
        }
        // The mode is narrowed while the file still has its temporary name; done after the rename,
        // the final name would carry the wider mode for a moment.
        QFile::setPermissions(temporal, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ponerEnSuSitio(temporal, ruta, sobrescribir);
    } catch (...) {
        // A refused rename also lands here, so the temporary file goes and the existing target
        // stays as it was.
        borrarTemporal(temporal);
        throw;
    }
}

} // namespace

QList<Banco> leerBancos(const QString& texto)
{
    static const QRegularExpression cuatroDigitos(QStringLiteral("^[0-9]{4}$"));
    QList<Banco> bancos;
    QSet<QString> codigos;
    bool cabecera = false;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (int i = 0; i < lineas.size(); ++i) {
        // Blank and comment lines are counted too, so the number in an error matches the line in a
        // text editor.
        const int numero = i + 1;
        // Trimming also drops the "\r" of Windows line ends, which the split at "\n" leaves
        // behind.
        const QString linea = lineas.at(i).trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
            continue;
        const QStringList campos = linea.split(QLatin1Char(';'));
        // There is no quoting: a name containing ";" makes three fields and is refused.
        if (campos.size() != 2)
            lineaNoValida(numero, linea, QStringLiteral("se esperaban dos campos separados por \";\""));
        const QString codigo = campos.at(0).trimmed();
        const QString nombre = campos.at(1).trimmed();
        // The first line that is neither blank nor a comment must be the header, in any letter
        // case.
        if (!cabecera) {
            if (codigo.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) != 0
                || nombre.compare(QLatin1String("Nombre"), Qt::CaseInsensitive) != 0)
                lineaNoValida(numero, linea, QStringLiteral("se esperaba la cabecera \"Codigo;Nombre\""));
            cabecera = true;
            continue;
        }
        // Codes stay text, so "0012" keeps its zeros and "12" is refused.
        if (!cuatroDigitos.match(codigo).hasMatch())
            lineaNoValida(numero, linea, QStringLiteral("el código debe tener cuatro dígitos"));
        if (nombre.isEmpty())
            lineaNoValida(numero, linea, QStringLiteral("falta el nombre"));
        if (codigos.contains(codigo))
            lineaNoValida(numero, linea, QStringLiteral("código repetido"));
        codigos.insert(codigo);
        bancos.append({codigo, nombre});
    }
    // Reached without a header only when every line was blank or a comment; a header with no rows
    // below it passes and gives an empty list.
    if (!cabecera)
        throw Failure(ErrNum::InvalidCall, kFuenteBancos,
                      QStringLiteral("El directorio de bancos está vacío."));
    return bancos;
}

void crear(const QString& ruta, const QString& clave, const QString& usuario, const QString& password,
           const QString& esquemaSql, const QString& bancosTexto, bool sobrescribir)
{
    withSource("Semilla.crear", [&] { crearEn(ruta, clave, usuario, password, esquemaSql, bancosTexto, sobrescribir); });
}

} // namespace Semilla
