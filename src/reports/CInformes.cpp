/*
 * Builds the printed reports and shows them in a preview window. The report methods follow one
 * path: assemble a parameterised query, pass it through cargar into a layout object, set the title
 * and captions by control name, call Run, and hand the finished report to mostrar. That order
 * matters, because captions set after Run would come too late for the pages. The remittance
 * queries are limited to the company in gstrIdOrdenante, a global read at call time, while the
 * client list has no such limit. Values are bound by position, so the value lists must follow the
 * order of the question marks in the SQL.
 */
#include "CInformes.h"

#include "ActRptCarta.h"
#include "ActiveReport1.h"
#include "ActRptClientes.h"
#include "ActRptInfTalonesCriterio.h"
#include "ActRptTalones.h"
#include "COrdenantesCtrl.h"
#include "TablaTextos.h"
#include "fpSpread.h"
#include "ActRptRemesasExport.h"
#include "Failure.h"
#include "FormatoInforme.h"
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
    // A recordset that is still null after opening stops the report here with an error, before the
    // layout receives it.
    if (rs.isNull())
        throw Failure(ErrNum::ObjectNotSet, QStringLiteral("CInformes"),
                      QStringLiteral("Variable de objeto o bloque With no establecido"));
    // The layout takes its data while the recordset is still open, so the close has to stay after
    // this call.
    informe.fijarDatos(rs);
    gobjConexion->closerecordset(rs);
}

/// "?, ?, ?" for `n` values; "NULL" for none, which matches nothing.
QString marcadores(qsizetype n)
{
    // Without this case an empty selection would produce "IN ()", which is not standard SQL. With
    // NULL the statement stays valid and the report comes out with no documents.
    if (n == 0)
        return QStringLiteral("NULL");
    QStringList m;
    // One mark per value: the caller must append exactly n values at the matching place in its
    // list, or the later bindings shift.
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

} // namespace

QString CInformes::fechaHoy()
{
    // Today's date goes through ISO text so that it is printed by the same formatter as the dates
    // read from the database.
    return FormatoInforme::fecha(Reloj::hoy().toString(Qt::ISODate));
}

// The report is taken as const, so data, captions and Run have to be finished by the caller. The
// caller also owns it: the layouts are local objects in the report methods and must outlive the
// preview that refers to them.
void CInformes::mostrar(const Informe& informe, QWidget* padre)
{
    VistaPreviaInforme vista(informe, padre);
    Ventanas::modal(vista);
}

// Lists remittances either by sending date or still to be sent. Just the exact text "Por fecha"
// selects the first mode; other values fall into the second, where strFecha is ignored. The sum
// and count shown come from subqueries over documents in state 1, not from the amount stored with
// the remittance, so a remittance without active documents still gets its line, with a null sum
// and a count of 0. A completed run returns false.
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
            // The history is tested with IN rather than joined, so a remittance with two history
            // entries on the same day is still listed once. The date is appended after the company
            // to match its question mark.
            sql += QStringLiteral(" AND REMESAS.IdRemesa IN (SELECT Remesas_Historico.IdRemesa "
                                  "FROM Historicos INNER JOIN Remesas_Historico "
                                  "ON Historicos.IdHistorico = Remesas_Historico.IdHistorico "
                                  "WHERE Historicos.FechaGeneracion = ?)");
            valores << ValoresDatos::fechaBD(strFecha);
        } else {
            // Pending means that the remittance has no entry in the history table. Type SR is left
            // out of this mode, but the mode by date does not exclude it.
            sql += QStringLiteral(" AND REMESAS.IdRemesa NOT IN (SELECT IdRemesa FROM Remesas_Historico)"
                                  " AND REMESAS.IdTipo <> 'SR'");
        }
        // Two remittances with one description stay apart and in a fixed order.
        sql += QStringLiteral(" ORDER BY REMESAS.Descripcion COLLATE ES_NUM, REMESAS.IdRemesa");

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

// Prints the documents found by the query window's criteria, with strDescFiltro as the description
// of that search in the page header. The search runs as a subquery that yields document ids, so
// its own joins cannot repeat a document in the report. Sorting starts with type, then description
// and remittance id, because the layout's groups need their rows side by side.
bool CInformes::InfTalonesCriterio(const QList<CriterioConsulta>& criterios, const QString& strDescFiltro)
{
    return withSource(" CInformes.InfTalonesCriterio ", [&] {
        // The documents are those of the query window's search, built from
        // the same criteria; the outer joins here only add their columns.
        const ConsultaDocumentos q = CriteriosConsulta::construir(criterios, gstrIdOrdenante, gstrIdRemesaSR);
        // The text of q.desde is attached directly to the inner SELECT and must bring its own
        // leading space and FROM; q.donde follows a fixed WHERE and so may not be empty. In the
        // outer query a document without a client gets a null name, while a client without a name
        // prints as GENERICO. The sending date is the latest one in the history, null if there is
        // none.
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
            + QStringLiteral(") ORDER BY Remesas.IdTipo, Remesas.Descripcion COLLATE ES_NUM, Remesas.IdRemesa, "
                             "Talones.IdCuentaCliente, Talones.NumDoc, Talones.FecVto, Talones.IdTalon");
        // The outer company mark stands before the subquery in the SQL, so its value goes first
        // and the criteria's values follow.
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

// Prints the documents of one remittance type, given by strOperacion, narrowed by state and by the
// rows selected in the grid. The state flags count as set when nonzero. With iTodas at 0 the
// selected rows decide, and a null grid or an empty selection then lists nothing; with another
// value the selection has no effect on the query. A completed run returns 0.
qint16 CInformes::intGetInfTalonesRemesasActRpt(int iTodas, int iActivos, int iDesactivados, int iErroneos,
                                                fpSpread* SprRemesas, const QString& strOperacion)
{
    return withSource(" CInformes.intGetInfTalonesRemesasActRpt ", [&]() -> qint16 {
        // The ids of the selected rows, read as numbers and bound.
        QVariantList ids;
        // Column 4 of the grid holds the remittance id. The rows are read even when iTodas makes
        // them unnecessary, so their text goes through the conversion in both modes.
        if (SprRemesas)
            for (int fila : SprRemesas->SelectedRows())
                ids << ValoresDatos::clave(SprRemesas->GetText(4, fila), "CInformes.intGetInfTalonesRemesasActRpt");

        // The three flags become the shortest condition on the state. Active and inactive without
        // erroneous, for example, gives "<> 3", and active alone gives "= 1". With all three set
        // there is no condition, so documents with a null state pass as well, which they do not
        // under the other combinations.
        const bool a = iActivos != 0, d = iDesactivados != 0, e = iErroneos != 0;
        QString estados;
        if (a && d && e)
            estados = QString();
        else if (a && d)
            estados = QStringLiteral(" AND T.Estado <> 3");
        else if (a && e)
            estados = QStringLiteral(" AND T.Estado <> 2");
        else if (a)
            estados = QStringLiteral(" AND T.Estado = 1");
        else if (d && e)
            estados = QStringLiteral(" AND T.Estado <> 1");
        else if (d)
            estados = QStringLiteral(" AND T.Estado = 2");
        else if (e)
            estados = QStringLiteral(" AND T.Estado = 3");
        else
            estados = QStringLiteral(" AND 0"); // no state wanted: nothing to list

        // The reference comes from a subquery that takes the first one by position. Joining that
        // table instead would repeat a document with three references on three lines and count its
        // amount three times in the group's sum. Here GENERICO stands in both for a client without
        // a name and for a document without a client.
        QString sql = QStringLiteral(
            "SELECT R.IdRemesa AS dblIdRemesa, R.Descripcion AS strDescRemesa, R.IdTipo AS strTipo, "
            "R.Referencia12 AS strRef12, R.Referencia16 AS strRef16, R.FEmision AS dFProceso, "
            "T.IdTalon AS dblIdTalon, ifnull(C.Nombre, 'GENERICO') AS strNombre, T.NumDoc AS strNumDoc, "
            "T.ChkDoc AS strCHKDoc, T.CodDoc AS strCodDoc, T.CCDoc AS strCCDoc, CC.Cuenta AS strCuenta, "
            "T.FecVto AS strFechaVto, T.Importe AS dblImporte, T.Estado AS strEstado, "
            "(SELECT M.NumFact FROM Multireferencia M WHERE M.IdTalon = T.IdTalon ORDER BY M.Posicion LIMIT 1) "
            "AS strMultireferencia "
            "FROM Remesas R INNER JOIN Talones T ON R.IdRemesa = T.IdRemesa "
            "LEFT JOIN Cuentas_Cliente CC ON T.IdCuentaCliente = CC.IdCuentaCliente "
            "LEFT JOIN Clientes C ON CC.IdCliente = C.IdCliente "
            "WHERE R.IdOrdenante = ? AND R.IdTipo = ?");
        QVariantList valores{gstrIdOrdenante, strOperacion};
        // The state condition has no question marks, so placing it between the fixed part and the
        // id list leaves the order of the bound values intact.
        sql += estados;
        if (iTodas == 0) {
            sql += QStringLiteral(" AND R.IdRemesa IN (") + marcadores(ids.size()) + QLatin1Char(')');
            valores += ids;
        }
        // Two remittances with one description stay two groups.
        sql += QStringLiteral(" ORDER BY R.Descripcion COLLATE ES_NUM, R.IdRemesa, C.Nombre COLLATE ES, T.IdTalon");

        ActRptTalones rpt;
        cargar(rpt, sql, valores);
        rpt.Tag = LoadResString(11202) + QStringLiteral(". ") + LoadResString(11308);
        Informe::Seccion& cab = rpt.cabeceraPagina;
        cab.control(QStringLiteral("lblTitulo")).texto = rpt.Tag;
        cab.control(QStringLiteral("lblFecha")).texto = LoadResString(10662);
        cab.control(QStringLiteral("lblPagina")).texto = LoadResString(10663);
        cab.control(QStringLiteral("Lblde")).texto = LoadResString(10819);
        Informe::Seccion& grupo = rpt.seccion(QStringLiteral("GroupHeader1"));
        const std::pair<const char*, int> captions[] = {
            {"lblCaptionTipo", 11008},         {"lblCaptionNombre", 10074},
            {"lblCaptionNumeroDocumento", 11292}, {"lblCaptionCodDocumento", 11291},
            {"lblCaptionCuenta", 10015},       {"lblCaptionFechaVto", 10609},
            {"lblCaptionReferencia", 10031},   {"lblCaptionImporteEuros", 11309},
            {"lblCaptionEstado", 11310}};
        for (const auto& [control, texto] : captions)
            grupo.control(QString::fromLatin1(control)).texto = LoadResString(texto);
        grupo.control(QStringLiteral("lblCaptionRemesas")).texto = LoadResString(10640) + QLatin1Char(':');
        grupo.control(QStringLiteral("lblCaptionReferencia12")).texto = LoadResString(11276) + QLatin1Char(':');
        grupo.control(QStringLiteral("lblCaptionReferencia16")).texto = LoadResString(11275) + QLatin1Char(':');
        grupo.control(QStringLiteral("lblFProceso")).texto = QStringLiteral("Fecha de Proceso:");
        rpt.seccion(QStringLiteral("GroupFooter1")).control(QStringLiteral("lblNDoc")).texto =
            LoadResString(11311) + QLatin1Char(':');
        rpt.Run();
        mostrar(rpt, m_padre);
        return 0;
    });
}

// Lists clients with their accounts, one line per account; a client without accounts keeps one
// line with a null account. The order is chosen by number: 0 by client id, 1 by name, 2 by
// account. The remaining columns serve as tie-breakers so that equal keys print in a stable order.
qint16 CInformes::InfClientesActRpt(int strOrden)
{
    return withSource(" CInformes.InfClientesActRpt ", [&]() -> qint16 {
        QString sql = QStringLiteral(
            "SELECT Clientes.IdCliente AS strClave, Clientes.Nombre AS strNombre, "
            "Clientes.Referencia AS strReferencia, Cuentas_Cliente.Cuenta AS strCuenta "
            "FROM Clientes LEFT JOIN Cuentas_Cliente ON Clientes.IdCliente = Cuentas_Cliente.IdCliente");
        switch (strOrden) {
        case 0:
            sql += QStringLiteral(" ORDER BY Clientes.IdCliente, Clientes.Nombre COLLATE ES, Cuentas_Cliente.Cuenta");
            break;
        case 1:
            sql += QStringLiteral(" ORDER BY Clientes.Nombre COLLATE ES, Clientes.IdCliente, Cuentas_Cliente.Cuenta");
            break;
        case 2:
            sql += QStringLiteral(" ORDER BY Cuentas_Cliente.Cuenta, Clientes.IdCliente, Clientes.Nombre COLLATE ES");
            break;
        // Other values add no ORDER BY, and the row order is then up to the database.
        default:
            break;
        }
        ActRptClientes rpt;
        cargar(rpt, sql, {});
        rpt.Tag = LoadResString(10675) + QStringLiteral(". ") + LoadResString(11313);
        Informe::Seccion& cab = rpt.cabeceraPagina;
        cab.control(QStringLiteral("lblTitulo")).texto = rpt.Tag;
        const std::pair<const char*, int> captions[] = {{"lblClave", 10073}, {"lblNombre", 10074},
                                                        {"lblCuenta", 10015}, {"lblFecha", 10662},
                                                        {"lblPagina", 10663}, {"lblde", 10819}};
        for (const auto& [control, texto] : captions)
            cab.control(QString::fromLatin1(control)).texto = LoadResString(texto);
        rpt.Run();
        mostrar(rpt, m_padre);
        return 0;
    });
}

// Prints the log of one import run, identified by its day and its number. The inner joins keep log
// lines whose remittance and document both exist, while a document without a client account still
// appears. Lines that tie on remittance, client and due date follow their position in the log.
bool CInformes::InfLogImportaciones(const QString& strFecha, qint16 intOrden)
{
    return withSource(" CInformes.InfLogImportaciones ", [&] {
        const QVariant dia = ValoresDatos::fecha(strFecha, "CInformes.InfLogImportaciones");
        // Two workstations may draw the same run number on one day: the
        // report keeps to the run company's lines, as the viewer shows them.
        const QString sql = QStringLiteral(
            "SELECT Remesas.Descripcion AS strDescRemesa, Cuentas_Cliente.IdCliente AS strIdcliente, "
            "Cuentas_Cliente.Cuenta AS strCuenta, Talones.FecVto AS strFechaVto, "
            "Talones.Importe AS dblImporte, LogImportaciones.Descripcion AS strDescLog "
            "FROM LogImportaciones INNER JOIN Remesas ON LogImportaciones.IdRemesa = Remesas.IdRemesa "
            "INNER JOIN Talones ON LogImportaciones.IdTalon = Talones.IdTalon "
            "LEFT JOIN Cuentas_Cliente ON Talones.IdCuentaCliente = Cuentas_Cliente.IdCuentaCliente "
            "WHERE LogImportaciones.FechaImportacion = ? AND LogImportaciones.Orden = ? "
            "AND Remesas.IdOrdenante = ? "
            "ORDER BY Remesas.Descripcion COLLATE ES_NUM, Cuentas_Cliente.IdCliente, Talones.FecVto, "
            "LogImportaciones.Posicion");

        ActiveReport1 rpt;
        cargar(rpt, sql, {dia, qint32(intOrden), gstrIdOrdenante});
        rpt.Tag = LoadResString(11240);
        Informe::Seccion& cab = rpt.cabeceraPagina;
        cab.control(QStringLiteral("lblCaptionInforme")).texto = rpt.Tag;
        cab.control(QStringLiteral("lblCaptionFecha")).texto = LoadResString(10757) + QLatin1Char(':');
        cab.control(QStringLiteral("lblCaptionOrdenImp")).texto = LoadResString(11316) + QLatin1Char(':');
        // The page header shows the same parsed day that was bound to the query, so the date
        // printed and the date searched cannot differ.
        cab.control(QStringLiteral("lblFecha")).texto = FormatoInforme::fecha(dia);
        cab.control(QStringLiteral("lblOrden")).texto = QString::number(intOrden);
        cab.control(QStringLiteral("lblFechaImpresion")).texto = LoadResString(10662) + QLatin1Char(' ') + fechaHoy();
        cab.control(QStringLiteral("lblDe")).texto = LoadResString(10819);
        cab.control(QStringLiteral("lblPagina")).texto = LoadResString(10663);
        const std::pair<const char*, int> columnas[] = {
            {"lblCaptionRemesa", 10640},        {"lblCaptionClavecliente", 10010}, {"lblCaptionCuentaCliente", 11315},
            {"lblCaptionFechaVto", 10609},      {"lblCaptionImporte", 10590},      {"lblCaptionDescripcion", 10806}};
        for (const auto& [control, texto] : columnas)
            cab.control(QString::fromLatin1(control)).texto = LoadResString(texto);
        rpt.Run();
        mostrar(rpt, m_padre);
        return false;
    });
}

// Splits the remittance list on "~" and skips blank pieces: "12~ 15~~" gives 12 and 15, and an
// empty text gives an empty list. Duplicates are kept, which does no harm in an IN condition.
QList<qint64> CInformes::idsCarta(const QString& strRemesas)
{
    QList<qint64> ids;
    for (const QString& trozo : strRemesas.trimmed().split(QLatin1Char('~'))) {
        const QString t = trozo.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const qint64 id = t.toLongLong(&ok);
        // A piece that is not a whole number aborts the letter instead of being dropped, so a
        // letter with remittances left out is not printed unnoticed.
        if (!ok)
            throw Failure(ErrNum::TypeMismatch, QStringLiteral("CInformes"), QStringLiteral("No coinciden los tipos"));
        ids << id;
    }
    return ids;
}

// Prints the letter that goes with the chosen remittances, covering documents in state 1. Bank,
// office, check digits and account arrive as separate texts and are used for captions, not for the
// query. The product type selects the heading lines.
bool CInformes::InformeCartaRpt(const QString& strRemesas, const QString& strIdOrdenante,
                                const QString& strEnOrdenante, const QString& strOfOrdenante,
                                const QString& strDCOrdenante, const QString& strCuentaOrdenante,
                                const QString& strFechaEmision, const QString& strTipoProd)
{
    return withSource(" CInformes.InformeCartaRpt ", [&] {
        const QList<qint64> ids = idsCarta(strRemesas);
        // The query tests the company twice, once against the parameter and once against the
        // global. If the two differ no row satisfies both, so remittances of another company
        // cannot get into the letter. The ids follow in third place, matching the marks inside IN.
        QVariantList valores{strIdOrdenante, gstrIdOrdenante};
        for (qint64 id : ids)
            valores << id;
        // Dates are turned into day/month/year text by the SQL itself. Mind the alias strCodDoc,
        // which carries the document number here and not the document code.
        const QString sql =
            QStringLiteral("SELECT Remesas.IdRemesa AS dblIdRemesa, strftime('%d/%m/%Y', Remesas.FAlta) AS dFAlta, "
                           "Talones.IdTalon AS dblIdTalon, Talones.Estado AS strEstado, Talones.NumDoc AS strCodDoc, "
                           "strftime('%d/%m/%Y', Talones.FecVto) AS dFVto, "
                           "Cuentas_Cliente.Cuenta AS strCuentaBeneficiario, Talones.IndCobroTimbre AS strAlaOrden, "
                           "Talones.Importe AS dblImporte "
                           "FROM Remesas INNER JOIN Talones ON Remesas.IdRemesa = Talones.IdRemesa "
                           "LEFT JOIN Cuentas_Cliente ON Talones.IdCuentaCliente = Cuentas_Cliente.IdCuentaCliente "
                           "WHERE Remesas.IdOrdenante = ? AND Remesas.IdOrdenante = ? AND Talones.Estado = 1 "
                           "AND Remesas.IdRemesa IN (")
            + marcadores(ids.size())
            + QStringLiteral(") ORDER BY Remesas.Descripcion COLLATE ES_NUM, Remesas.IdRemesa, Talones.IdTalon");

        ActRptCarta rpt;
        cargar(rpt, sql, valores);
        rpt.Tag = QStringLiteral("Listado de envío para Ingreso de Cheques y Pagarés");
        Informe::Seccion& c = rpt.seccion(QStringLiteral("GroupHeader1"));
        Informe::Seccion& p = rpt.seccion(QStringLiteral("GroupFooter1"));
        c.control(QStringLiteral("lblOficinaOrdenante")).texto = strOfOrdenante;
        // The four parts are joined in the same order twice: A, B, C and D give "A-B-C-D" in the
        // header and "<A/B/C/D>" in the footer.
        c.control(QStringLiteral("lblCuentaOrdenante")).texto = strEnOrdenante + QLatin1Char('-') + strOfOrdenante
                                                               + QLatin1Char('-') + strDCOrdenante + QLatin1Char('-')
                                                               + strCuentaOrdenante;
        p.control(QStringLiteral("lblDatosPie")).texto = QLatin1Char('<') + strEnOrdenante + QLatin1Char('/')
                                                        + strOfOrdenante + QLatin1Char('/') + strDCOrdenante
                                                        + QLatin1Char('/') + strCuentaOrdenante + QLatin1Char('>');
        // The text is converted to the database form and back to a date, then printed with a fixed
        // pattern. An invalid date would give an empty caption, as QDate returns an empty string
        // for it.
        const QDate emision = ValoresDatos::fechaDeBD(ValoresDatos::fechaBD(strFechaEmision));
        c.control(QStringLiteral("lblFechaEmision")).texto = emision.toString(QStringLiteral("dd/MM/yyyy"));
        c.control(QStringLiteral("lblCaptionFechaInforme")).texto = LoadResString(10662) + QLatin1Char(' ') + fechaHoy();
        c.control(QStringLiteral("lblCaptionOficina")).texto = LoadResString(10013) + QLatin1Char(':');
        c.control(QStringLiteral("lblCaptionCuentaOrdenante")).texto = LoadResString(10015) + QLatin1Char(':');
        const std::pair<const char*, int> columnas[] = {{"lblDocum", 11319}, {"lblBanco", 11320},
                                                        {"lblOficina", 10013}, {"lblcuenta", 10015},
                                                        {"lblImporte", 11309}};
        for (const auto& [control, texto] : columnas)
            c.control(QString::fromLatin1(control)).texto = LoadResString(texto);

        // ZVT and OET select the wording for amounts below the limit, ZVN and OEN the one for
        // amounts above it. With another type the block is skipped and the title and heading lines
        // keep what the layout gave them.
        const bool menor = strTipoProd == QLatin1String("ZVT") || strTipoProd == QLatin1String("OET");
        const bool mayor = strTipoProd == QLatin1String("ZVN") || strTipoProd == QLatin1String("OEN");
        if (menor || mayor) {
            const QString lineas[5] = {
                (menor ? QStringLiteral("REMESAS DE CHEQUES INFERIORES A ")
                       : QStringLiteral("REMESAS DE CHEQUES SUPERIORES A "))
                    + gstrImporteTruncable + QStringLiteral(" EUROS"),
                menor ? QStringLiteral("Para entregar en cualquier oficina Zelvarone")
                      : QStringLiteral("Le recordamos que los documentos de esta remesa deben ser entregados el "
                                       "mismo día del alta y"),
                menor ? QStringLiteral("con destino a la Oficina Central de Zelvarone (oficina 0001),")
                      : QStringLiteral("antes de las 17:00 en su oficina Zelvarone."),
                menor ? QStringLiteral("Servicio Central de Remesas, Oficina Central Zelvarone.")
                      : QStringLiteral("Para entregar en oficina <") + strOfOrdenante + QStringLiteral("> "),
                menor ? QStringLiteral("Solo la Oficina Central puede autorizar esta remesa.")
                      : QStringLiteral("La autorización de esta remesa puede ser realizada por cualquier oficina "
                                       "Zelvarone")};
            c.control(QStringLiteral("lblTitulo")).texto = lineas[0];
            // Entry 0 has gone to the title, so the index matches the number in the control name,
            // from lblCabLinea1 to lblCabLinea4.
            for (int i = 1; i <= 4; ++i)
                c.control(QStringLiteral("lblCabLinea%1").arg(i)).texto = lineas[i];
        }
        p.control(QStringLiteral("lblCaptionLinea1")).texto = LoadResString(11322);
        p.control(QStringLiteral("lblCaptionLinea2")).texto = LoadResString(11323);
        p.control(QStringLiteral("lblCaptionLinea3")).texto = LoadResString(11324);
        p.control(QStringLiteral("lblDescEmpresa")).texto = COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante);
        p.control(QStringLiteral("lblPP")).texto = QStringLiteral("p.p.");
        rpt.Run();
        mostrar(rpt, m_padre);
        return false;
    });
}
