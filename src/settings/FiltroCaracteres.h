#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

/// The character filter of the send file and of imported texts: characters
/// named by their code in the OEM code page (850) are converted to another
/// character or blanked. A window that filters texts holds one, loaded once.
class FiltroCaracteres {
public:
    struct Conversion {
        int codigo;     // OEM code of the character to convert
        uchar ansi;     // Windows-1252 code of its replacement
    };

    /// Entries in file order; loading twice keeps both copies.
    const QList<Conversion>& conversiones() const { return m_conversiones; }
    const QList<int>& invalidos() const { return m_invalidos; }
    bool vacio() const { return m_conversiones.isEmpty() && m_invalidos.isEmpty(); }

    void agregarConversion(int codigo, uchar ansi) { m_conversiones.append({codigo, ansi}); }
    void agregarInvalido(int codigo) { m_invalidos.append(codigo); }

    /// The text with every listed character converted, or blanked when it is
    /// invalid (a code in both lists is converted). Keeps the text's length.
    QString aplicar(const QString& texto) const;

private:
    QList<Conversion> m_conversiones;
    QList<int> m_invalidos;
};

namespace Tools {

/// Loads the filter file named by `gstrFicheroFiltro` into `filtro`. False,
/// after telling the user, when the file is not configured or missing; a
/// file whose first line lacks "FILTRO CARACTERES" loads as an empty filter.
/// A line whose code is not one of the 256 characters is left out, and the
/// file's error message is shown once after loading.
bool blnCargarFiltroCaracteres(FiltroCaracteres& filtro);

/// Filters `texto` in place with `filtro` and returns it; unchanged while the
/// filter file is not configured or missing.
QString strFiltrarCaracteres(QString& texto, const FiltroCaracteres& filtro);

/// The document families that validation accepts, from the first section of
/// the file named by `gstrFicheroTiposDoc`: each code of two characters
/// followed by "~" ("82~90~09~"). "" after telling the user when the file is
/// not configured or missing.
QString strTiposDocumentoValidos();

} // namespace Tools
