/*
 * Records that a send file went out and which remittances it carried, and reads that history back.
 * The write checks the ids, keeps those of the run's company, takes a new key and links each
 * remittance to it, all inside one transaction. Its result speaks for the whole send: either the
 * history row and its links are committed together or nothing is.
 */
#include "CHistoricosDB.h"

#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

#include <QSet>

qint16 CHistoricosDB::UpdateHistorico(const Coleccion& colHistorico, const QStringList& strArrayRemesas,
                                      QStringList* omitidas)
{
    return fuentePropia("CHistoricosDB.UpdateHistorico", [&] {
        constexpr const char* f = "CHistoricosDB.UpdateHistorico";
        if (omitidas)
            omitidas->clear();
        const QVariant fecha = ValoresDatos::fecha(colHistorico.Item(QStringLiteral("FechaGeneracion")), f);
        const QString descripcion = ValoresDatos::texto(colHistorico.Item(QStringLiteral("Descripcion")));
        QList<qint64> remesas;
        QSet<qint64> vistas;
        for (const QString& elemento : strArrayRemesas) {
            const QVariant id = ValoresDatos::clave(QVariant(elemento), f);
            if (!id.isValid())
                ValoresDatos::entero(id, f); // a blank element is no remittance
            // Repeated ids are dropped and the first order is kept: 7, 3, 7 becomes 7, 3, so a
            // remittance gets one link row per send.
            if (!vistas.contains(id.toLongLong())) {
                vistas.insert(id.toLongLong());
                remesas << id.toLongLong();
            }
        }

        TransaccionBD t;
        // A stale id must not cost the other remittances their history: they
        // were sent, and without it they would be offered again.
        QList<qint64> propias;
        for (qint64 remesa : remesas) {
            if (hayFilas(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE IdRemesa = ? AND IdOrdenante = ?"),
                         {remesa, gstrIdOrdenante}))
                propias << remesa;
            else if (omitidas)
                *omitidas << QString::number(remesa);
        }
        // Without a remittance of the company there is nothing to link, so no history row is
        // written; `omitidas` then names the ids given.
        if (propias.isEmpty())
            return qint16(0);
        double nuevo = 0;
        const bool escrito = m_updateHistorico.ejecutar([&] {
            // The maximum is read again in each attempt: with 41 stored the first try is 42, and
            // if that key is taken the insert changes no row and gives false, which asks for
            // another try.
            nuevo = GetMaxIdHistorico() + 1;
            return ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                           "VALUES (?, ?, ?)"),
                            {ValoresDatos::clave(nuevo), fecha, descripcion}, true);
        });
        if (!escrito) {
            // The list would suggest that the other ids were recorded, so it is emptied when no
            // send was written at all.
            if (omitidas)
                omitidas->clear();
            return qint16(0);
        }
        for (qint64 remesa : propias)
            ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"),
                     {remesa, ValoresDatos::clave(nuevo)});
        t.commit();
        return qint16(-1);
    });
}

Recordset CHistoricosDB::GetHistoricosRemesa(double dblidremesa)
{
    return fuentePropia("CHistoricosDB.GetHistoricosRemesa", [&] {
        return consulta(QStringLiteral("SELECT H.IdHistorico AS lngIdHistorico, H.FechaGeneracion AS strFechaGeneracion, "
                                       "H.Descripcion AS strDescripcion FROM Historicos H INNER JOIN Remesas_Historico RH "
                                       "ON H.IdHistorico = RH.IdHistorico WHERE RH.IdRemesa = ? ORDER BY H.IdHistorico"),
                        {ValoresDatos::clave(dblidremesa)});
    });
}

double CHistoricosDB::GetMaxIdHistorico()
{
    return fuentePropia("CHistoricosDB.GetMaxIdHistorico",
                        [&] { return leerMaximo(QStringLiteral("SELECT max(IdHistorico) AS maximo FROM Historicos")); });
}
