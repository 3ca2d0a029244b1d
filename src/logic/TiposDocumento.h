#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

/// The document families (first two digits of a document code) that the
/// validation accepts. Built once from whatever form a window holds, so the
/// entry window's "82~90~" text and the bulk window's list give one set.
class TiposDocumento {
public:
    TiposDocumento() = default;
    /// Codes separated by "~" ("82~90~09~"); blanks around a code are
    /// ignored and a one-digit code is read with its leading zero.
    static TiposDocumento desdeTexto(const QString& strTiposDoc);
    static TiposDocumento desdeLista(const QStringList& codigos);

    /// True when `prefijo` is one of the families, compared whole: "2~" is
    /// never found inside "82~90~".
    bool contiene(const QString& prefijo) const { return m_codigos.contains(prefijo); }
    bool vacio() const { return m_codigos.isEmpty(); }
    int cantidad() const { return int(m_codigos.size()); }

private:
    void agregar(const QString& codigo);

    QSet<QString> m_codigos;
};
