/*
 * Builds a fixed-width record by appending to one byte buffer, so the order of the calls is the
 * order of the fields. Text passes through codificar and then colocar, which measures and pads it;
 * amounts reach colocar as digits, while dates, blanks and raw bytes are appended without a width
 * check. A refusal throws before its field is added, and cerrar checks the total length last.
 */
#include "LineaEnvio.h"

#include "CodePage.h"
#include "Failure.h"
#include "TablaTextos.h"

namespace {

// Bytes of Windows-1252 that stand for control characters: the C0 set, DEL
// and the five bytes the page leaves undefined.
bool esControl(unsigned char b)
{
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

LineaEnvio::LineaEnvio(const char* tipo)
{
    // Two bytes beyond the record leave room for the CR LF that cerrar adds.
    m_bytes.reserve(kLongitud + 2);
    m_bytes.append(tipo);
    m_bytes.append("56");
}

QByteArray LineaEnvio::codificar(const QString& valor)
{
    // Most values are plain ASCII, which the page keeps as it is.
    QByteArray b(valor.size(), Qt::Uninitialized);
    // The first character from 0x80 up discards the bytes copied so far and converts the whole
    // value, so b takes the size the conversion gives.
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const char16_t u = valor.at(i).unicode();
        if (u >= 0x80) {
            b = CodePage::aWindows1252(valor);
            break;
        }
        b[i] = char(u);
    }
    // Runs after either path and replaces byte for byte, so the length that colocar measures is
    // final.
    for (char& c : b)
        if (esControl(static_cast<unsigned char>(c)))
            c = ' ';
    return b;
}

void LineaEnvio::rechazar(const char* campo, const QString& valor)
{
    throw Failure(ErrNum::InvalidCall, QStringLiteral("CExportImport"),
                  LoadResString(11450) + QString::fromUtf8(campo) + QStringLiteral(" '") + valor + QStringLiteral("'"));
}

void LineaEnvio::colocar(const QByteArray& valor, int ancho, char relleno, bool aLaDerecha, const char* campo,
                         const QString& original)
{
    // Compares encoded bytes, not characters; an exact fit leaves a gap of 0.
    if (valor.size() > ancho)
        rechazar(campo, original);
    const qsizetype hueco = ancho - valor.size();
    if (aLaDerecha)
        m_bytes.append(hueco, relleno).append(valor);
    else
        m_bytes.append(valor).append(hueco, relleno);
}

LineaEnvio& LineaEnvio::texto(const QString& valor, int ancho, const char* campo)
{
    colocar(codificar(valor), ancho, ' ', false, campo, valor);
    return *this;
}

LineaEnvio& LineaEnvio::derecha(const QString& valor, int ancho, const char* campo)
{
    colocar(codificar(valor), ancho, ' ', true, campo, valor);
    return *this;
}

LineaEnvio& LineaEnvio::ceros(const QString& valor, int ancho, const char* campo)
{
    colocar(codificar(valor), ancho, '0', true, campo, valor);
    return *this;
}

LineaEnvio& LineaEnvio::importe(Importe valor, int ancho, const char* campo)
{
    if (valor.centimos() < 0)
        rechazar(campo, valor.textoPunto());
    // Zero is all zeros: the empty digit string filled to the width.
    const QByteArray digitos = valor.centimos() == 0 ? QByteArray() : QByteArray::number(valor.centimos());
    // For 1234 cents in a width of 8 the field is "00001234".
    colocar(digitos, ancho, '0', true, campo, valor.textoPunto());
    return *this;
}

LineaEnvio& LineaEnvio::fecha(const QDate& valor, const char* campo, bool vaciaEnBlanco)
{
    if (!valor.isValid()) {
        if (!vaciaEnBlanco)
            rechazar(campo, QString());
        return blancos(6);
    }
    // ddMMyy, written digit by digit: the export writes one per document.
    const int anio = valor.year() % 100;
    // A negative year leaves a negative remainder: for -5, '0' - 5 is no digit, so Qt formats the
    // date.
    if (valor.year() < 0)
        m_bytes.append(valor.toString(QStringLiteral("ddMMyy")).toLatin1());
    else
        for (const int n : {valor.day(), valor.month(), anio})
            m_bytes.append(char('0' + n / 10)).append(char('0' + n % 10));
    return *this;
}

LineaEnvio& LineaEnvio::blancos(int ancho)
{
    m_bytes.append(ancho, ' ');
    return *this;
}

LineaEnvio& LineaEnvio::crudo(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

QByteArray LineaEnvio::cerrar()
{
    // Must precede the fill, whose count would otherwise be negative. The CR LF stays in the
    // buffer, so a second call finds 152 bytes and is refused.
    if (m_bytes.size() > kLongitud)
        rechazar("longitud del registro", QString::number(m_bytes.size()));
    m_bytes.append(kLongitud - m_bytes.size(), ' ');
    m_bytes.append("\r\n");
    return m_bytes;
}
