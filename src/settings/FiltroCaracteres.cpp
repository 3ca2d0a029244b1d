/*
 * Loads character rules from a Windows-1252 side file, applies them to texts, and builds a list of
 * document codes from a second side file. Loading turns a "code=replacement" line into a
 * conversion, or into a character to blank when nothing follows the "="; filtering then looks up
 * the code page 850 byte of a character in those two lists. Both paths come from global variables
 * and are tested again at every call, so a filter already loaded stops changing texts once its
 * file is gone.
 */
#include "FiltroCaracteres.h"

#include "CodePage.h"
#include "Failure.h"
#include "MsgBox.h"
#include "Rutas.h"
#include "TablaTextos.h"
#include "NumerosAjustes.h"
#include "VariablesGlobales.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

/// The lines of a side file in Windows-1252; a line ends at CR LF, CR or LF.
/// A file that exists but cannot be read fails.
QStringList leerLineas(const QString& path, const char* source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(ErrNum::PermissionDenied, QString::fromUtf8(source), QStringLiteral("Permiso denegado"));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is what tells a partial
    // read from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw Failure(ErrNum::FileIo, QString::fromUtf8(source), QStringLiteral("Error de E/S de archivo"));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(CodePage::deWindows1252(bytes.mid(start, i - start)));
        // CR LF is one line end; without this skip the LF would add an empty line after it.
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts, while a file that ends in a line break gives no
    // extra empty line.
    if (start < bytes.size())
        lines.append(CodePage::deWindows1252(bytes.mid(start)));
    return lines;
}

bool ficheroConfigurado(const QString& path)
{
    return !Rutas::recortar(path).isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QString FiltroCaracteres::aplicar(const QString& texto) const
{
    QString out = texto;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int code = static_cast<unsigned char>(CodePage::aCp850(QString(out.at(i))).at(0));
        bool converted = false;
        // The first entry for a code wins. A replacement is not looked up again: with 65=B and
        // 66=C, "A" becomes "B", not "C".
        for (const Conversion& c : m_conversiones) {
            if (c.codigo == code) {
                out[i] = CodePage::deWindows1252(QByteArray(1, char(c.ansi))).at(0);
                converted = true;
                break;
            }
        }
        if (!converted && m_invalidos.contains(code))
            out[i] = QLatin1Char(' ');
    }
    return out;
}

namespace Tools {

bool blnCargarFiltroCaracteres(FiltroCaracteres& filtro)
{
    if (!ficheroConfigurado(gstrFicheroFiltro)) {
        MsgBox::Show(LoadResString(11087), vb::vbInformation, LoadResString(11067));
        return false;
    }
    const QStringList lines = leerLineas(gstrFicheroFiltro, "Tools.blnCargarFiltroCaracteres");
    if (lines.isEmpty() || !lines.first().contains(QLatin1String("FILTRO CARACTERES"), Qt::CaseInsensitive))
        return true;
    // The end of the file reads as the closing line.
    bool rechazada = false;
    for (qsizetype n = 1; n < lines.size() && !lines.at(n).startsWith(QLatin1Char('[')); ++n) {
        const QString& line = lines.at(n);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Rounding comes before the range test: 255.4 becomes 255 and is accepted, 255.5 becomes
        // 256 and is refused.
        const double leido = eq < 0 ? 0.0 : std::nearbyint(NumerosAjustes::inicial(line.left(eq)));
        // A code names one character of the OEM code page; any other number
        // ("1e31=x", "-1=x") is a faulty line, left out.
        if (!(leido >= 0.0 && leido <= 255.0)) {
            rechazada = true;
            continue;
        }
        // The range test has to come first, as converting a double that int cannot hold is
        // undefined. Its negated form turns NaN away too.
        const int code = int(leido);
        const QString replacement = Rutas::recortar(line.mid(eq + 1));
        // Only the first character left after trimming is used, so "65= xyz" turns "A" into "x".
        // With nothing left, as in "65=", the character is blanked.
        if (!replacement.isEmpty())
            filtro.agregarConversion(code, uchar(CodePage::aWindows1252(replacement.left(1)).at(0)));
        else
            filtro.agregarInvalido(code);
    }
    if (rechazada)
        MsgBox::Show(LoadResString(11087), vb::vbInformation, LoadResString(11067));
    return true;
}

QString strFiltrarCaracteres(QString& texto, const FiltroCaracteres& filtro)
{
    if (!ficheroConfigurado(gstrFicheroFiltro))
        return texto;
    texto = filtro.aplicar(texto);
    return texto;
}

QString strTiposDocumentoValidos()
{
    constexpr const char* source = "Tools.strTiposDocumentoValidos";
    if (!ficheroConfigurado(gstrFicheroTiposDoc)) {
        MsgBox::Show(QStringLiteral("No se ha definido un ini para la comprobación de Tipos de Documento Validos"),
                     vb::vbInformation, QStringLiteral("Validación de Tipos de Documento"));
        return QString();
    }
    QString result;
    for (const QString& line : leerLineas(gstrFicheroTiposDoc, source)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            const QString code = Rutas::recortar(line.mid(eq + 1));
            if (code.size() > 2)
                throw Failure(ErrNum::InvalidCall, QString::fromUtf8(source),
                              QStringLiteral("Llamada a procedimiento o argumento no válidos"));
            // Padding keeps the codes at a fixed width: "9" adds "09~" and an empty value adds
            // "00~". A longer code would break that width, hence the failure above.
            result += code.rightJustified(2, QLatin1Char('0')) + QLatin1Char('~');
        }
        if (line.contains(QLatin1String("[TIPOS VISIBLES]"), Qt::CaseInsensitive))
            break;
    }
    return result;
}

} // namespace Tools
