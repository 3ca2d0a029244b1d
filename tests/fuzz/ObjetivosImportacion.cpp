// The fuzz bodies of the two bank files the program imports line by line:
// the customer file and the users-and-companies file.
#include "ObjetivosFuzz.h"

#include "CodePage.h"
#include "Crc32.h"
#include "DigitosControl.h"
#include "Failure.h"
#include "FicheroClientes.h"
#include "FicheroEmpresa.h"
#include "LineasFichero.h"

#include <QBuffer>

namespace ObjetivosFuzz {
namespace {

// Compares with the ASCII range on purpose, since QChar::isDigit also accepts digits of other
// scripts. Empty text is not a number.
bool digitos(const QString& t)
{
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !t.isEmpty();
}

// The two check digits at positions 8 and 9 are computed from the eight digits before them and the
// ten after. The tests run left to right, so strDigitosControl gets only digits of the right
// length. Twenty zeros are refused whatever their check digits.
bool cuentaCorrecta(const QString& c)
{
    return c.size() == 20 && digitos(c) && c.mid(8, 2) == Globals::strDigitosControl(c.left(8), c.mid(10))
           && c != QString(20, QLatin1Char('0'));
}

// The lines of the file as the imports read them. A file is refused only
// for a line longer than the bound, and then it has one.
QString leerLineas(const QByteArray& entrada, QStringList& lineas, bool& rechazado)
{
    QBuffer origen;
    origen.setData(entrada);
    origen.open(QIODevice::ReadOnly);
    LineasFichero::Lector lector(origen, "fuzz");
    QByteArray bytes;
    rechazado = false;
    try {
        while (lector.siguiente(bytes))
            lineas << CodePage::deWindows1252(bytes);
    } catch (const Failure& f) {
        // Only the bad-format failure is an allowed refusal; another number is reported as a
        // finding.
        if (f.number() != LineasFichero::kFormatoNoValido)
            return QStringLiteral("Fallo inesperado: ") + f.description();
        // With rechazado set and an empty result, the caller stops without a finding, and lineas
        // may hold just the lines before the refusal.
        rechazado = true;
        qsizetype seguidos = 0;
        for (const char c : entrada) {
            // Counts bytes since the last line end, apart from the reader's own count: "ab", CR,
            // LF, "c" gives 1, 2, 0, 0, 1. The comparison is strict, so refusing a line of exactly
            // the maximum length is a finding.
            seguidos = c == '\r' || c == '\n' ? 0 : seguidos + 1;
            if (seguidos > LineasFichero::kLargoMaximo)
                return QString();
        }
        return QStringLiteral("Fichero rechazado sin una línea demasiado larga");
    }
    // Compared only after a full read, and over the whole input, so the reader must include the
    // line ends in its CRC too.
    if (lector.crc() != modCRC::curCRC32Bytes(entrada))
        return QStringLiteral("El CRC no es el de los bytes leídos");
    return QString();
}

// The lines of the file: none holds a line end, and together with one end
// each they never add up to more than the file.
QString comprobarLineas(const QByteArray& entrada, const QStringList& lineas)
{
    qsizetype total = 0;
    for (const QString& l : lineas) {
        if (l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')))
            return QStringLiteral("Una línea lleva un fin de línea dentro");
        total += l.size();
    }
    // The extra one allows for a last line without an end: "a", LF, "b" is 3 bytes and gives two
    // lines of one character, so 2 + 2 is compared with 3 + 1. Characters can be set against bytes
    // because Windows-1252 uses one byte for each.
    if (total + lineas.size() > entrada.size() + 1)
        return QStringLiteral("Las líneas suman más que el fichero");
    // Text without any line end is still a line, so losing it would mean that the reader drops an
    // unfinished last line.
    if (!entrada.isEmpty() && lineas.isEmpty() && entrada.count('\r') + entrada.count('\n') == 0)
        return QStringLiteral("Un fichero sin fin de línea no da su única línea");
    return QString();
}

} // namespace

QString clientes(const QByteArray& entrada)
{
    using namespace FicheroClientes;
    QStringList lineas;
    bool rechazado = false;
    // A refused file comes back with an empty fallo, so this return ends the body as passed.
    if (QString fallo = leerLineas(entrada, lineas, rechazado); !fallo.isEmpty() || rechazado)
        return fallo;
    if (QString fallo = comprobarLineas(entrada, lineas); !fallo.isEmpty())
        return fallo;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& texto = lineas.at(i);
        const Linea l = leer(texto, i + 1);
        if (l.largo != texto.size() || l.numero != i + 1)
            return QStringLiteral("Línea %1: largo o número cambiados").arg(i + 1);
        // Codes have up to 8 characters, names 40 and accounts 20, and each must come already
        // trimmed; a longer one would have taken in characters of its neighbour.
        if (l.codigo.size() > 8 || l.nombre.size() > 40 || l.cuenta.size() > 20 || l.codigo != l.codigo.trimmed()
            || l.nombre != l.nombre.trimmed() || l.cuenta != l.cuenta.trimmed())
            return QStringLiteral("Línea %1: un campo sale de sus posiciones").arg(i + 1);
        // A missing or incomplete account does not stop the customer from being kept, so those
        // classes need a code as well.
        const bool guarda = l.clase != Clase::CodigoIncorrecto && l.clase != Clase::NombreIncorrecto;
        if (guarda && l.codigo.isEmpty())
            return QStringLiteral("Línea %1: un cliente sin código se guardaría").arg(i + 1);
        // Works out the class from the length alone once the code is known to be there. The order
        // matters: 80 characters starting with eight blanks are still a wrong code. With a code, 8
        // to 10 characters lack the name, 11 to 50 have no account, 51 to 69 an incomplete one,
        // and from 70 on the line is complete.
        const Clase esperada = l.largo < 8 || texto.left(8).trimmed().isEmpty() ? Clase::CodigoIncorrecto
                               : l.largo <= 10                              ? Clase::NombreIncorrecto
                               : l.largo <= 50                              ? Clase::SinCuenta
                               : l.largo < 70                               ? Clase::CuentaIncompleta
                                                                            : Clase::Completa;
        if (l.clase != esperada)
            return QStringLiteral("Línea %1 de %2 caracteres mal clasificada").arg(i + 1).arg(l.largo);
        // Checks one direction only: an account taken as valid must be correct, but refusing a
        // correct one is not reported.
        if (l.clase == Clase::Completa && comprobarCuenta(l.cuenta) == Cuenta::Valida && !cuentaCorrecta(l.cuenta))
            return QStringLiteral("Línea %1: se admite la cuenta \"%2\"").arg(i + 1).arg(l.cuenta);
        // Built for good lines too, so that the texts of all outcomes met are checked to be one
        // line with a single CR LF, at its end.
        const QString inc = incidencia(l.numero, l.clase == Clase::Completa ? textoCuenta(comprobarCuenta(l.cuenta))
                                                                            : textoClase(l.clase),
                                       esAviso(l.clase));
        if (inc.count(QStringLiteral("\r\n")) != 1 || !inc.endsWith(QStringLiteral("\r\n")))
            return QStringLiteral("Línea %1: la incidencia no es una línea").arg(i + 1);
    }
    return QString();
}

QString empresas(const QByteArray& entrada)
{
    using namespace FicheroEmpresa;
    QStringList lineas;
    bool rechazado = false;
    if (QString fallo = leerLineas(entrada, lineas, rechazado); !fallo.isEmpty() || rechazado)
        return fallo;
    if (QString fallo = comprobarLineas(entrada, lineas); !fallo.isEmpty())
        return fallo;
    // Three-digit prefixes, each closed by "~", the form in which the check further down looks
    // them up.
    const QString prefijos = QStringLiteral("012~345~");
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& texto = lineas.at(i);
        const Registro r = leer(texto, i + 1, prefijos);
        // A record below the minimum length must be reported as lacking data; its fields are not
        // checked further.
        if (texto.size() < kLargoMinimo) {
            if (r.estado != Estado::FaltanDatos)
                return QStringLiteral("Registro %1 corto admitido").arg(i + 1);
            continue;
        }
        // A refused account must come back empty, so that a caller cannot store it by mistake.
        if (r.estado == Estado::CuentaNoAdmitida) {
            if (!r.cuenta.isEmpty())
                return QStringLiteral("Registro %1: una cuenta no admitida se conserva").arg(i + 1);
            continue;
        }
        // Past the account step the account is always a correct one.
        if (!cuentaCorrecta(r.cuenta))
            return QStringLiteral("Registro %1: se admite la cuenta \"%2\"").arg(i + 1).arg(r.cuenta);
        // The prefix is the three digits after the check digits, at positions 10 to 12: with 345
        // there the account passes, with 346 it does not. Accounts that do not begin with 9163 are
        // exempt.
        if (r.cuenta.startsWith(QStringLiteral("9163")) && !prefijos.contains(r.cuenta.mid(10, 3) + QLatin1Char('~')))
            return QStringLiteral("Registro %1: cuenta propia de prefijo no admitido").arg(i + 1);
        if (r.descripcion.size() > 30 || r.alias.size() > 30 || r.codUsuario.size() > 7 || r.nombreUsuario.size() > 30
            || r.nombreEmpresa.size() > 30)
            return QStringLiteral("Registro %1: un campo sale de sus posiciones").arg(i + 1);
        // Only an accepted record must have all of this; other states may lack a field. The CIF
        // has to be already in capitals and without hyphens.
        if (r.estado == Estado::Valido
            && (r.codUsuario.isEmpty() || r.nombreEmpresa.isEmpty() || !Globals::blnValidarCIF(r.cif)
                || r.cif != r.cif.toUpper() || r.cif.contains(QLatin1Char('-'))))
            return QStringLiteral("Registro %1 admitido sin sus datos necesarios").arg(i + 1);
        // The blanks on both sides keep record 1 from being satisfied by a text that says 12.
        if (!textoFaltanDatos(r.numero).contains(QStringLiteral(" ") + QString::number(r.numero) + QStringLiteral(" ")))
            return QStringLiteral("Registro %1: la caja no dice su número").arg(i + 1);
    }
    return QString();
}

} // namespace ObjetivosFuzz
