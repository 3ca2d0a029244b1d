#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Importe.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QDate>
#include <QString>
#include <QStringList>

class SentenciasImportacion;

/// Data class of the remittances (`Remesas`), the company's SR bag and the
/// send links of a remittance (`Remesas_Historico`, `Historicos`).
///
/// Record `colRemesa`: IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision,
/// IdTipo, Referencia12, Referencia16, Importe (text with the workstation's
/// decimal separator, "" or a number in euros). Dates are dates or date
/// texts in the workstation's order. In result sets amounts are in euros
/// (cents / 100.0) and dates ISO text.
///
/// Lists, changes and deletes are limited to the run's company
/// `gstrIdOrdenante`, look-ups by description included; reads by a
/// remittance or send key are not. Failures are raised with the source
/// "CRemesasDB.<member>", except UpdateImporteRemesaDB, which keeps the
/// source it received.
class CRemesasDB : public CDatosBase {
public:
    qint16 DeleteRemesa(double dblidremesa);
    /// Descripcion, FAlta, FEmision, IdTipo, Referencia12, Referencia16,
    /// Importe, Idordenante, FUltimoEnvio (Null when never sent).
    Recordset GetRemesa(double dblidremesa);
    /// The company's remittances of a tree label or type code ("" = all).
    Recordset GetRemesas(const QString& strTipo);
    Recordset GetRemesasPendienteEnvio(const QString& strTipo = QStringLiteral("-"));
    /// IdRemesa of the rows of GetRemesasPendienteEnvio, without their sums:
    /// the never-sent marks of a list read in one cheap query.
    Recordset GetIdsPendienteEnvio(const QString& strTipo = QStringLiteral("-"));
    Recordset GetRemesasPorFecha(const QString& strFecha, const QString& strTipo = QStringLiteral("-"));
    /// IdRemesa, Descripcion, Importe, NumTalones; "ALTA DOCUMENTOS" lists the bag.
    Recordset GetRemesasSpr(const QString& strTipo);
    /// The company's remittance with that description (stored blanks
    /// ignored); the newest with `blnUltima`; 0 when none.
    qint32 lngBuscarDescripcion(const QString& strDescripcion, const QString& strTipo = QString(),
                                bool blnUltima = false);
    /// The company's remittances' descriptions that begin with `strPrefijo`
    /// (letter case aside).
    QStringList DescripcionesQueEmpiezan(const QString& strPrefijo);
    qint32 lngCountActivos(double dblRemesa);
    qint32 lngCountActivosExport(double dblRemesa, const QString& fechacomprobacion = QString());
    /// True when the company's remittance took the description.
    bool SaveDescRemesa(const QString& strDesc, double dblRemesa);
    Recordset rsGetTotales(double dblRemesa);
    /// A remittance's documents counted and summed, all of them and the
    /// active ones (Estado 1), in one pass; no documents give zeros.
    struct Totales {
        qint64 NumTalones = 0;
        Importe ImporteTotal;
        qint64 NumActivos = 0;
        Importe ImporteActivos;
    };
    /// The four figures of rsGetTotales, GetImporteRemesa (all and Estado 1)
    /// and lngCountActivos read together; by key, as they are.
    Totales GetTotalesRemesa(double dblRemesa);
    /// Insert (IdRemesa 0) or update; the key, or 0 after six clashing
    /// attempts (message shown).
    double UpdateRemesa(const Coleccion& StrCRemesas);
    qint32 UpdateFechaRemesa(const QString& StrFemision, double dblidremesa);
    qint32 UpdateImporteRemesa(const QString& strImporte, double dblidremesa);
    qint32 UpdateImporteRemesaImport(const QString& strImporte, double dblidremesa, const QVariant& dblIdTalon = 0);
    /// UpdateImporteRemesaImport for an import run: the amount in cents.
    /// The run's amounts for one remittance are kept in `sentencias` and
    /// written by EscribirSumaImport (or by the amount of another one): the
    /// run calls it before anything else reads or writes that total.
    void SumarImporteImport(qint64 centimos, double dblidremesa, SentenciasImportacion& sentencias);
    /// Writes the total SumarImporteImport kept, if any.
    void EscribirSumaImport(SentenciasImportacion& sentencias);
    /// The record's IdRemesa when its row was updated; 0 when IdRemesa is 0
    /// or no row of the company has it.
    double UpdateRemesaImportacion(const Coleccion& StrCRemesas);
    double InsertRemesaImportacion(const Coleccion& StrCRemesas);
    double GetMaxIdRemesa();
    double GetRemesaHist(double dblidremesa);
    qint32 GetRemesasHist(double dblIdHistorico);
    bool DeleteRemesasHist(double dblidremesa);
    bool DeleteHist(double dblIdHistorico);
    bool ComprobarFecVto_Export(double dblidremesa, const QString& fechacomprobacion);
    Recordset GetRemesaOpcion(const QString& strTipoRemesa);
    /// The company's remittance's process date; an invalid QDate (the zero
    /// date) when there is none.
    QDate GetFProcesoRemesa(double dblidremesa);
    bool Comp_Fec_Proc_Emi_export(const QString& fechacomprobacion, double dblidremesa);
    Recordset rs_Comprobar_Importes_Doc_Remesa(double dblidremesa);
    /// Makes the company's SR bag unless it has one; true when the company
    /// has its bag afterwards.
    bool InsertaRemesaEmpresa(const QString& strordenante);
    double UpdateRemesaAUTO(const Coleccion& StrCRemesas);
    /// The run company's SR bag, made first when missing; 0 without a
    /// database or a company.
    double GetIdRemesaEmpresaSR();
    void UpdateImporteRemesaDB(const QString& strCodRemesa, const QString& strImporte);
    bool CountTalonesFechaMayor(double dblidremesa, const QString& strFecha);
    Recordset GetRemesasMenorFecha(const QString& strFecha);

private:
    void escribirSuma(SentenciasImportacion& sentencias);
    double guardar(ReintentoClave& reintento, const Coleccion& StrCRemesas, bool permitirUpdate, const char* fuente);

    ReintentoClave m_updateRemesa{AvisosChoque::UpdateRemesa};
    ReintentoClave m_insertRemesaImportacion{AvisosChoque::InsertRemesaImportacion};
    ReintentoClave m_updateRemesaAUTO{AvisosChoque::UpdateRemesaAUTO};
};
