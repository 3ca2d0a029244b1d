#include "ConsultasBolsa.h"

#include "CClientesDB.h"
#include "CTalonesDB.h"
#include "Recordset.h"
#include "Valor.h"

ConsultasBolsa::ConsultasBolsa(double dblIdRemesa)
{
    Recordset rs = CTalonesDB().GetDocumentosExistentesRemesa(dblIdRemesa);
    if (!rs.isNull()) {
        // Nearly every document of the bag has its account and number.
        m_duplicados.reserve(rs.RecordCount());
        m_estados.reserve(rs.RecordCount());
    }
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        Duplicado d;
        d.cuenta = Valor::Texto(rs.value(QStringLiteral("Cuenta")));
        d.numDoc = Valor::Texto(rs.value(QStringLiteral("NumDoc")));
        d.documento.existe = rs.value(QStringLiteral("Existe")).toInt() != 0;
        if (d.documento.existe) {
            d.documento.descripcion = Valor::Texto(rs.value(QStringLiteral("Descripcion")));
            d.documento.idOrdenante = Valor::Texto(rs.value(QStringLiteral("IdOrdenante")));
            d.documento.nombreEmpresa = Valor::Texto(rs.value(QStringLiteral("NombreEmpresa")));
        }
        m_duplicados.insert(rs.value(QStringLiteral("IdTalon")).toLongLong(), d);
    }
}

QString ConsultasBolsa::clave(const QString& cuenta, const QString& numDoc)
{
    // Folding more than the database's NOCASE only forgets more answers.
    return cuenta.toCaseFolded() + QLatin1Char('\n') + numDoc.toCaseFolded();
}

void ConsultasBolsa::cambiarEstado(qint64 id, qint16 estado)
{
    m_estados.insert(id, estado);
    // The documents by account and number are only needed here, seldom.
    if (!m_indexado) {
        for (auto d = m_duplicados.cbegin(); d != m_duplicados.cend(); ++d)
            m_porClave.insert(clave(d->cuenta, d->numDoc), d.key());
        m_indexado = true;
    }
    const auto i = m_duplicados.constFind(id);
    if (i == m_duplicados.constEnd()) {
        // A document not read may be anybody's duplicate: nothing read holds.
        m_duplicados.clear();
        m_porClave.clear();
        return;
    }
    const QString k = clave(i->cuenta, i->numDoc);
    for (const qint64 otro : m_porClave.values(k))
        m_duplicados.remove(otro);
    m_porClave.remove(k);
}

DocumentoExistente ConsultasBolsa::duplicado(const QString& cuenta, const QString& numDoc, const QString& idTalon) const
{
    // The answer read holds only for the document's own stored account and
    // number, exactly as the row gives them; the single look-up binds the
    // number with "|" turned into "/", so such a number is asked alone.
    bool ok = false;
    const qint64 id = idTalon.toLongLong(&ok);
    if (ok && QString::number(id) == idTalon && !numDoc.contains(QLatin1Char('|'))) {
        const auto i = m_duplicados.constFind(id);
        if (i != m_duplicados.constEnd() && i->cuenta == cuenta && i->numDoc == numDoc)
            return i->documento;
    }
    return CTalonesDB().GetDocumentoExistente(cuenta, numDoc, idTalon);
}

bool ConsultasBolsa::existeCliente(const QString& codigo)
{
    const auto i = m_clientes.constFind(codigo);
    if (i != m_clientes.constEnd())
        return *i;
    const bool existe = CClientesDB().blnExisteCliente(codigo);
    m_clientes.insert(codigo, existe);
    return existe;
}

qint16 ConsultasBolsa::estadoTalon(double id) const
{
    const qint64 clave = qint64(id);
    if (double(clave) == id) {
        const auto i = m_estados.constFind(clave);
        if (i != m_estados.constEnd())
            return *i;
    }
    return CTalonesDB().GetEstadoTalon(id);
}
