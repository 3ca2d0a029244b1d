#include "CHistoricosDB.h"

#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

#include <QSet>

qint16 CHistoricosDB::UpdateHistorico(const Coleccion& colHistorico, const QStringList& strArrayRemesas)
{
    return fuentePropia("CHistoricosDB.UpdateHistorico", [&] {
        constexpr const char* f = "CHistoricosDB.UpdateHistorico";
        const QVariant fecha = ValoresDatos::fecha(colHistorico.Item(QStringLiteral("FechaGeneracion")), f);
        const QString descripcion = ValoresDatos::texto(colHistorico.Item(QStringLiteral("Descripcion")));
        QList<qint64> remesas;
        QSet<qint64> vistas;
        for (const QString& elemento : strArrayRemesas) {
            const QVariant id = ValoresDatos::clave(QVariant(elemento), f);
            if (!id.isValid())
                ValoresDatos::entero(id, f); // a blank element is no remittance
            if (!vistas.contains(id.toLongLong())) {
                vistas.insert(id.toLongLong());
                remesas << id.toLongLong();
            }
        }
        if (remesas.isEmpty())
            return qint16(0);

        TransaccionBD t;
        double nuevo = 0;
        const bool escrito = m_updateHistorico.ejecutar([&] {
            nuevo = GetMaxIdHistorico() + 1;
            return ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                           "VALUES (?, ?, ?)"),
                            {ValoresDatos::clave(nuevo), fecha, descripcion}, true);
        });
        if (!escrito)
            return qint16(0);
        for (qint64 remesa : remesas) {
            const bool enlazado = ejecutar(
                QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) SELECT ?, ? WHERE EXISTS "
                               "(SELECT 1 FROM Remesas WHERE IdRemesa = ? AND IdOrdenante = ?)"),
                {remesa, ValoresDatos::clave(nuevo), remesa, gstrIdOrdenante}, true);
            if (!enlazado)
                return qint16(0); // the guard rolls the send back
        }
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
