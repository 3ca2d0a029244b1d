/*
 * Passes requests about single cheques and promissory notes to the database classes and turns what
 * comes back into plain values, texts and lists. Work that writes several rows opens a
 * TransaccionBD before its first write and commits as its last database step, so leaving early, by
 * return or by exception, stores nothing. Failures reach the caller in two ways: UpdateEstadoTalon
 * and UpdateReferenciasTalon catch a Failure and return its number, while the calls run under a
 * source name raise it. Reads of one document treat a null recordset and one already at its end
 * alike, as "not found".
 */
#include "CTalonesCtrl.h"

#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "Failure.h"
#include "Importe.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "ValoresDatos.h"

qint32 CTalonesCtrl::DeleteTalon(double dblTalon)
{
    return keepingSource("CTalonesCtrl.DeleteTalon", [&] {
        CTalonesDB talones;
        // Opened before the look-ups so that they and the deletes belong to one unit. When
        // DeleteTalones is the caller this transaction nests in its own, and the commit below
        // becomes final only with the outer one.
        TransaccionBD t;
        // Reference and log lines go first, while the document they belong to still exists.
        if (talones.TieneReferencias(dblTalon) > 0)
            talones.DeleteMultireferenciasTalon(dblTalon);
        if (talones.TieneLogImport(dblTalon))
            talones.DeleteLogImportTalon(dblTalon);
        talones.DeleteTalon(dblTalon);
        // The row delete already took the image row with it; this clears an
        // image row left without its document.
        talones.DeleteImagenesTalon(dblTalon);
        t.commit();
        return qint32(0);
    });
}

qint16 CTalonesCtrl::UpdateEstadoTalon(qint16 intEstado, double dblCodTalon)
{
    // Only a Failure becomes a return value; an exception of another type still leaves the method.
    try {
        return CTalonesDB().UpdateEstadoTalon(intEstado, dblCodTalon);
    } catch (const Failure& f) {
        return qint16(f.number());
    }
}

bool CTalonesCtrl::SaveImporteTalones(double dblImporte, double dblTalon)
{
    return withSource("SaveImporteTalones", [&] { return CTalonesDB().SaveImporteTalones(dblImporte, dblTalon); });
}

double CTalonesCtrl::GetImporteTalones(const QVariant& dblTalon)
{
    return withSource("GetImporteTalones", [&] { return Valor::Numero(CTalonesDB().GetImporteTalones(dblTalon)); });
}

bool CTalonesCtrl::UpdateFechaVtoTalon(const QString& strValor, double dblTalon)
{
    return keepingSource("CTalonesCtrl.UpdateFechaVtoTalon", [&] {
        CTalonesDB talones;
        talones.UpdateFechaTalon(strValor, dblTalon);
        // The statement says nothing of the rows it changed: the document
        // tells whether it now holds the date.
        Recordset rs = talones.GetTalon(dblTalon);
        // An id that matches no document ends here with false instead of raising.
        if (rs.isNull() || rs.Eof())
            return false;
        const QVariant guardada = rs.value(QStringLiteral("FechaVto"));
        // The requested text is read day first, whatever date format the run displays:
        // "05/03/2024" is 5 March. Both dates then pass through Valor::Texto, so the comparison is
        // between texts made the same way.
        const QVariant pedida = ValoresDatos::fecha(strValor.trimmed(), "CTalonesCtrl.UpdateFechaVtoTalon",
                                                    QStringLiteral("dd/mm/yyyy"));
        return Valor::Texto(guardada) == Valor::Texto(pedida);
    });
}

QString CTalonesCtrl::GetFechaVtoTalonesCtrl(const QVariant& lngTalon)
{
    Q_UNUSED(lngTalon)
    return QString();
}

QString CTalonesCtrl::GetNombreBanco(const QString& strEntidad)
{
    return withSource("CTalonesCtrl.GetNombreBanco", [&] { return CTalonesDB().GetNombreBanco(strEntidad); });
}

bool CTalonesCtrl::ExisteCuenta(const QString& strCuenta)
{
    return withSource("ExisteCuenta", [&] { return CTalonesDB().blnExisteCuenta(strCuenta); });
}

QList<LineaReferencia> CTalonesCtrl::GetMultiReferencias(double dblCodTalon)
{
    return keepingSource("CTalonesCtrl.GetMultiReferencias", [&] {
        QList<LineaReferencia> filas;
        // A null recordset and one without rows both skip the loop, giving an empty list.
        for (Recordset rs = CTalonesDB().GetMultireferenciasTalon(dblCodTalon, 0); !rs.isNull() && !rs.Eof();
             rs.MoveNext()) {
            // An amount that was never stored shows as an empty cell, which keeps it apart from a
            // stored zero.
            const QVariant importe = rs.value(QStringLiteral("Importe"));
            filas.append({Valor::Texto(rs.value(QStringLiteral("NumFact"))),
                          Valor::Texto(rs.value(QStringLiteral("Concepto"))),
                          Valor::EsNulo(importe) ? QString() : Importe::deEuros(importe.toDouble()).formato()});
        }
        return filas;
    });
}

void CTalonesCtrl::guardarReferencias(double dblCodTalon, const QList<LineaReferencia>& filas)
{
    CTalonesDB talones;
    TransaccionBD t;
    // The old lines are removed even when `filas` is empty, so an empty list clears the document's
    // references. If a later row raises, the commit is not reached and this delete is undone too.
    talones.DeleteMultireferenciasTalon(dblCodTalon);
    qint16 posicion = 0;
    for (const LineaReferencia& fila : filas) {
        // Each row needs its own record, because the same four keys are added every time.
        Coleccion colRef;
        // Incremented before use, so numbering starts at 1: three rows are stored as positions 1,
        // 2 and 3, whatever positions the old lines had.
        colRef.Add(++posicion, QStringLiteral("Posicion"));
        colRef.Add(fila.numFact, QStringLiteral("NumFact"));
        colRef.Add(fila.concepto, QStringLiteral("Concepto"));
        colRef.Add(fila.importe, QStringLiteral("Importe"));
        talones.UpdateReferenciasTalon(dblCodTalon, colRef);
    }
    t.commit();
}

qint16 CTalonesCtrl::UpdateReferenciasTalon(double dblCodTalon, const QList<LineaReferencia>& filas)
{
    try {
        // The transaction is local to guardarReferencias, so it has already ended, with the old
        // lines back in place, when the handler below runs.
        guardarReferencias(dblCodTalon, filas);
        return 0;
    } catch (const Failure& f) {
        return qint16(f.number());
    }
}

Recordset CTalonesCtrl::GetTalonesRemesaSR(double IdRemesa)
{
    return withSource("CTalonesCtrl.GetTalonesRemesaSR", [&] { return CTalonesDB().GetTalonesRemesa(IdRemesa, false); });
}

Recordset CTalonesCtrl::GetTalonRemesaSR(double IdTalon)
{
    // The recordset is handed over as read; testing it for null and for its end before taking a
    // value is left to the caller.
    return withSource("CTalonesCtrl.GetTalonRemesaSR", [&] { return CTalonesDB().GetTalon(IdTalon); });
}

Recordset CTalonesCtrl::GetTalonesSR()
{
    return withSource("CTalonesCtrl.GetTalonesSR", [&] { return CTalonesDB().GetTalonesSR(); });
}

bool CTalonesCtrl::blnTalonEnRemesa(double dblIdTalon, double dblIdRemesa)
{
    return withSource("CTalonesCtrl.blnTalonEnRemesa", [&] {
        Recordset rs = CTalonesDB().GetTalon(dblIdTalon);
        // The row is read afresh on each call, and a deleted document gives false. Ids arrive as
        // doubles and are compared as 64-bit integers.
        return !rs.isNull() && !rs.Eof() && rs.value(QStringLiteral("CodRemesa")).toLongLong() == qint64(dblIdRemesa);
    });
}

bool CTalonesCtrl::blnTieneImagenesTalon(double dblIdTalon)
{
    return withSource("blnTieneImagenesTalon", [&] { return CTalonesDB().blnTieneImagenesTalon(dblIdTalon); });
}

bool CTalonesCtrl::UpdateRemesaTalon(const QString& strCodTalon, const QString& strCodRemesa, const QString& strImporte)
{
    return withSource("CTalonesCtrl.UpdateRemesaTalon", [&] {
        TransaccionBD t;
        // A move that changed nothing returns before the commit and before the total is touched,
        // so no amount is added for a document that stayed where it was.
        if (!CTalonesDB().UpdateRemesaTalonDB(strCodTalon, strCodRemesa))
            return false;
        // The amount goes to the destination remittance; an empty text moves the document and
        // leaves the declared total alone.
        if (!strImporte.isEmpty())
            CRemesasDB().UpdateImporteRemesaDB(strCodRemesa, strImporte);
        t.commit();
        return true;
    });
}

qint16 CTalonesCtrl::GetEstadoTalon(double dblIdTalon)
{
    return withSource("CTalonesCtrl.GetEstadoTalon", [&] { return CTalonesDB().GetEstadoTalon(dblIdTalon); });
}

qint16 CTalonesCtrl::UpdateNameImgTalon(double dblCodTalon, const QString& strEntidad, const QString& strNumDoc)
{
    return withSource("CTalonesCtrl.UpdateNameTalon",
                      [&] { return CTalonesDB().UpdateNameImgTalon(dblCodTalon, strEntidad, strNumDoc); });
}

DocumentoExistente CTalonesCtrl::ExisteDocumento(const QString& strEntidad, const QString& strNumDoc,
                                                 const QString& strNumTalon)
{
    return withSource("CTalonesCtrl.ExisteDocumento",
                      [&] { return CTalonesDB().GetDocumentoExistente(strEntidad, strNumDoc, strNumTalon); });
}

QString CTalonesCtrl::GetIBANCuenta(double dblIdCuenta)
{
    return withSource("GetIBANCuenta_TalonesCtrl", [&] { return CTalonesDB().GetIBANCuenta(dblIdCuenta); });
}

bool CTalonesCtrl::GetDatosUnicosTalon(double dblIdTalon, QString& strEntidad, QString& strNumDoc)
{
    return withSource("CTalonesCtrl.GetDatosUnicosTalon", [&] {
        Recordset rs = CTalonesDB().GetDatosUnicosTalon(dblIdTalon);
        // On false the two output strings keep whatever the caller had in them, so they are
        // meaningful only after true.
        if (rs.isNull() || rs.Eof())
            return false;
        strEntidad = Valor::Texto(rs.value(QStringLiteral("Entidad")));
        strNumDoc = Valor::Texto(rs.value(QStringLiteral("NumDoc")));
        return true;
    });
}
