/*
 * Encodes text by sending its Windows-1252 bytes through a 256-entry table, built on first use and
 * made of swaps alone, so a second pass decodes. The legacy variant shares the table but drops
 * bytes first, so its result can be shorter and cannot be turned back.
 */
#include "CodificarPassword.h"

#include "CodePage.h"

#include <array>

namespace {

using Tabla = std::array<unsigned char, 256>;

/// The substitution; it must never change while a database holds values
/// encoded with it.
Tabla construirTabla()
{
    Tabla t{};
    // Every byte starts as itself, so those that no swap below touches pass through unchanged.
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = static_cast<unsigned char>(b);
    // Writes both directions at once. The table stays its own inverse only while no byte takes
    // part in two swaps.
    const auto intercambiar = [&t](int a, int b) {
        t[size_t(a)] = static_cast<unsigned char>(b);
        t[size_t(b)] = static_cast<unsigned char>(a);
    };
    // Ranges of equal size exchanged with a constant.
    const auto rangos = [&intercambiar](int desde, int hasta, int constante) {
        for (int c = desde; c <= hasta; ++c)
            intercambiar(c, c + constante);
    };
    rangos('a', 'm', 13);   // a-m <-> n-z
    rangos('A', 'M', 13);   // A-M <-> N-Z
    rangos('0', '4', 5);    // 0-4 <-> 5-9
    rangos(0xE0, 0xE7, 8);  // à-ç <-> è-ï
    // Single characters exchanged in pairs.
    intercambiar('!', '?');
    intercambiar('@', '#');
    intercambiar('-', '.');
    intercambiar(0xD1, 0xF1); // Ñ <-> ñ
    return t;
}

const Tabla& tabla()
{
    static const Tabla t = construirTabla();
    return t;
}

bool esLegado(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '8');
}

} // namespace

namespace Tools {

QString strCodificarPassword(const QString& strPassword)
{
    QByteArray bytes = CodePage::aWindows1252(strPassword);
    for (char& b : bytes)
        b = static_cast<char>(tabla()[static_cast<unsigned char>(b)]);
    return CodePage::deWindows1252(bytes);
}

QString strCodificarPasswordSinError(const QString& strPassword)
{
    try {
        return strCodificarPassword(strPassword);
    } catch (...) {
        return QString();
    }
}

QString strCodificarPasswordAnt(const QString& strPassword, const QString& strPasswordAdministrador)
{
    // Compared as given, before any byte is dropped or exchanged.
    if (strPassword == strPasswordAdministrador)
        return strPassword;
    QByteArray salida;
    for (const char c : CodePage::aWindows1252(strPassword)) {
        const auto b = static_cast<unsigned char>(c);
        // The filter looks at the byte before encoding: "a9B4" loses "9" and "B", then "a" becomes
        // "n" and "4" becomes "9", giving "n9".
        if (esLegado(b))
            salida.append(static_cast<char>(tabla()[b]));
    }
    return CodePage::deWindows1252(salida);
}

} // namespace Tools
