#include "CInformes.h"

#include "ActRptInfTalonesCriterio.h"
#include "ActRptRemesasExport.h"
#include "Failure.h"
#include "Reloj.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "VistaPreviaInforme.h"
#include "cConexion.h"

namespace {

/// Runs the query and hands its rows to the layout.
void cargar(Informe& informe, const QString& sql, const QVariantList& valores)
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    if (rs.isNull())
        throw Failure(ErrNum::ObjectNotSet, QStringLiteral("CInformes"),
                      QStringLiteral("Variable de objeto o bloque With no establecido"));
    informe.fijarDatos(rs);
    gobjConexion->closerecordset(rs);
}

} // namespace

QString CInformes::fechaHoy()
{
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    formato.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return Reloj::hoy().toString(formato);
}

void CInformes::mostrar(const Informe& informe, QWidget* padre)
{
    VistaPreviaInforme vista(informe, padre);
    Ventanas::modal(vista);
}

bool CInformes::InfRemesasEnvio(const QString& strTipoRemesa, const QString& strFecha)
{
    return withSource(" CInformes.InfRemesasEnvio ", [&] {
        const bool porFecha = strTipoRemesa == QLatin1String("Por fecha");
        QString sql = QStringLiteral(
            "SELECT REMESAS.IdRemesa AS intIdRemesa, REMESAS.Descripcion AS strDescripcion, "
            "REMESAS.Importe AS dblImporte, "
            "(SELECT sum(TALONES.Importe) FROM TALONES WHERE TALONES.IdRemesa = REMESAS.IdRemesa "
            "AND TALONES.Estado = 1) AS dblSumaDeImporte, "
            "REMESAS.IdTipo AS strIdTipo, "
            "(SELECT count(TALONES.IdTalon) FROM TALONES WHERE TALONES.IdRemesa = REMESAS.IdRemesa "
            "AND TALONES.Estado = 1) AS intNumDocs "
            "FROM REMESAS WHERE REMESAS.IdOrdenante = ?");
        QVariantList valores{gstrIdOrdenante};
        if (porFecha) {
            sql += QStringLiteral(" AND REMESAS.IdRemesa IN (SELECT Remesas_Historico.IdRemesa "
                                  "FROM Historicos INNER JOIN Remesas_Historico "
                                  "ON Historicos.IdHistorico = Remesas_Historico.IdHistorico "
                                  "WHERE Historicos.FechaGeneracion = ?)");
            valores << ValoresDatos::fechaBD(strFecha);
        } else {
            sql += QStringLiteral(" AND REMESAS.IdRemesa NOT IN (SELECT IdRemesa FROM Remesas_Historico)"
                                  " AND REMESAS.IdTipo <> 'SR'");
        }
        // Two remittances with one description stay apart and in a fixed order.
        sql += QStringLiteral(" ORDER BY REMESAS.Descripcion COLLATE ES, REMESAS.IdRemesa");

        ActRptRemesasExport rpt;
        cargar(rpt, sql, valores);
        rpt.Tag = QStringLiteral("Talvenor. Informe de Envío.");
        Informe::Seccion& cab = rpt.cabeceraPagina;
        cab.control(QStringLiteral("lbltituloInforme")).texto = rpt.Tag;
        cab.control(QStringLiteral("lblCaptionFechaInforme")).texto = QStringLiteral("Fecha: ") + fechaHoy();
        cab.control(QStringLiteral("lblTextoOpcion")).texto =
            porFecha ? QStringLiteral("Por fecha de Envío") : QStringLiteral("Pendiente de envío");
        rpt.Run();
        mostrar(rpt, m_padre);
        return false;
    });
}

bool CInformes::InfTalonesCriterio(const QList<CriterioConsulta>& criterios, const QString& strDescFiltro)
{
    return withSource(" CInformes.InfTalonesCriterio ", [&] {
        // The documents are those of the query window's search, built from
        // the same criteria; the outer joins here only add their columns.
        const ConsultaDocumentos q = CriteriosConsulta::construir(criterios, gstrIdOrdenante, gstrIdRemesaSR);
        const QString sql =
            QStringLiteral("SELECT Remesas.IdRemesa AS dblIdRemesa, Remesas.IdTipo AS strTipoRemesa, "
                           "Remesas.Descripcion AS strDescRemesa, Talones.Estado AS intEstado, "
                           "Talones.IdTalon AS dblIdTalon, "
                           "CASE WHEN Clientes.IdCliente IS NULL THEN NULL "
                           "ELSE ifnull(Clientes.Nombre, 'GENERICO') END AS strNombreCliente, "
                           "Cuentas_Cliente.Cuenta AS strCuenta, Talones.NumDoc AS strNumDoc, "
                           "Talones.CodDoc AS strCodDoc, Talones.FecVto AS dtmFechaVto, "
                           "(SELECT max(H.FechaGeneracion) FROM Historicos AS H, Remesas_Historico AS RH "
                           "WHERE RH.IdRemesa = Remesas.IdRemesa AND H.IdHistorico = RH.IdHistorico) AS dtmEnviado, "
                           "Talones.Importe AS dblImporte "
                           "FROM Talones INNER JOIN Remesas ON Remesas.IdRemesa = Talones.IdRemesa "
                           "LEFT JOIN Cuentas_Cliente ON Cuentas_Cliente.IdCuentaCliente = Talones.IdCuentaCliente "
                           "LEFT JOIN Clientes ON Clientes.IdCliente = Cuentas_Cliente.IdCliente "
                           "WHERE Remesas.IdOrdenante = ? AND Talones.IdTalon IN (SELECT Talones.IdTalon")
            + q.desde + QStringLiteral(" WHERE ") + q.donde
            + QStringLiteral(") ORDER BY Remesas.IdTipo, Remesas.Descripcion COLLATE ES, Remesas.IdRemesa, "
                             "Talones.IdCuentaCliente, Talones.NumDoc, Talones.FecVto, Talones.IdTalon");
        QVariantList valores{gstrIdOrdenante};
        valores += q.valores;

        ActRptInfTalonesCriterio rpt;
        cargar(rpt, sql, valores);
        rpt.Tag = QStringLiteral("Talvenor. Informe de talones.");
        Informe::Seccion& cab = rpt.cabeceraPagina;
        cab.control(QStringLiteral("lbltituloInforme")).texto = rpt.Tag;
        cab.control(QStringLiteral("lblCaptionFechaInforme")).texto = QStringLiteral("Fecha: ") + fechaHoy();
        cab.control(QStringLiteral("lblTextoOpcion")).texto = strDescFiltro;
        rpt.Run();
        mostrar(rpt, m_padre);
        return false;
    });
}
