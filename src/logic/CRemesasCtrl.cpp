/*
 * Feeds the remittance windows: it reads remittances and their documents through the data classes,
 * turns them into plain nodes and rows, and puts those into trees, grids, labels and form fields;
 * it also saves, deletes and purges remittances. The tree and list loaders come as overload pairs,
 * one building values and one near the end writing them into a control. Company checks go through
 * remesaDeEmpresa, directly or by way of EsDeLaEmpresa, so a foreign row looks like no row. The
 * members share no object state, but they lean on globals: the open database, the company id and
 * the branch labels that form the tree keys. Failures are commonly raised under a name given to
 * withSource.
 */
#include "CRemesasCtrl.h"

#include "CHistoricosDB.h"
#include "CLogDb.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "MsgBox.h"
#include "OrdenNatural.h"
#include "Regional.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "TreeView.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Builds the tree keys and splits them again. TipoDeNodo cuts at the last one, so a label could
// contain it but the id after it could not.
const QString kSeparadorClave = QStringLiteral("\\");

// A label X gives the branch key \X\, and appending id 15 to that gives the remittance key \X\15.
// TipoDeNodo and IdRemesaDeNodo rely on this exact shape.
QString claveRama(const QString& etiqueta)
{
    return kSeparadorClave + etiqueta + kSeparadorClave;
}

/// The window's control; a missing one is the caller's error.
template <typename T>
T* control(QWidget* frm, const QString& nombre)
{
    // Checked before findChild, which would otherwise be called through a null pointer; the caller
    // gets an ordinary Failure instead.
    if (!frm)
        throw Failure(ErrNum::ObjectNotSet, QString(), QStringLiteral("Variable de objeto no establecida"));
    if (T* c = frm->findChild<T*>(nombre))
        return c;
    throw Failure(ErrNum::ObjectNotSet, QString(),
                  QStringLiteral("Variable de objeto no establecida: %1").arg(nombre));
}

/// An element of a control array: "Nombre_0" or "Nombre(0)".
template <typename T>
T* elemento(QWidget* frm, const QString& nombre, int indice)
{
    // Both spellings are tried for the index, underscore first. If neither is found, or the window
    // is null, the final call to control raises the failure, so this never returns null.
    if (frm)
        for (const QString& n : {QStringLiteral("%1_%2").arg(nombre).arg(indice),
                                 QStringLiteral("%1(%2)").arg(nombre).arg(indice)})
            if (T* c = frm->findChild<T*>(n))
                return c;
    return control<T>(frm, QStringLiteral("%1(%2)").arg(nombre).arg(indice));
}

// The order is a contract: the position is the index of the OptTipoRemesa button and also the
// position of the label in EtiquetaTipo. Moving an entry without changing both would save or show
// a remittance under a different type.
const char* const kTipos[] = {"ZVT", "ZVN", "OET", "OEN"};

/// An amount of a result set, where money comes in euros (cents / 100.0);
/// Null is 0. Stored sums are read whatever their size.
Importe importeDeEuros(const QVariant& euros)
{
    return Importe::deEurosSuma(euros.isNull() ? 0.0 : euros.toDouble());
}

// Goes through whole cents so that no floating-point remainder reaches the text: 1234.5 becomes
// 123450 cents and is shown grouped with two decimals. Null is shown as a zero amount.
QString formatoImporte(const QVariant& euros)
{
    return Regional::actual().formatearCentimos(importeDeEuros(euros).centimos(), QStringLiteral("#,##0.00"));
}

QString formatoImporte(Importe importe)
{
    return Regional::actual().formatearCentimos(importe.centimos(), QStringLiteral("#,##0.00"));
}

// Null gives an empty text rather than "0", and an id delivered as 15.0 gives "15", without
// decimals.
QString textoId(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return QString::number(v.toLongLong());
}

/// The company's remittance row; none at EOF.
Recordset remesaDeEmpresa(CRemesasDB& db, double id)
{
    // "No remittance" can come back in two forms, a null record set or one at EOF, so callers have
    // to test isNull first and then Eof.
    Recordset rs = db.GetRemesa(id);
    if (rs.isNull() || rs.Eof())
        return rs;
    // The company id is compared without regard to case. An empty company id matches nothing;
    // without that test it would equal a row whose Idordenante is Null or empty.
    if (rs.value(QStringLiteral("Idordenante")).toString().compare(gstrIdOrdenante, Qt::CaseInsensitive) != 0
        || gstrIdOrdenante.isEmpty())
        return Recordset();
    return rs;
}

/// A count or check the export cannot trust without an open database.
void exigirBaseDatos()
{
    if (!gdbDatos)
        throw Failure(ErrNum::ObjectNotSet, QString(), QStringLiteral("No hay ninguna base de datos abierta"));
}

} // namespace

// Tree. ----------------------------------------------------------------------------

qint16 CRemesasCtrl::LoadArbolRemesas(std::vector<NodoArbol>& nodos)
{
    return withSource(" CRemesasCtrl.LoadArbolRemesas ", [&] {
        // The caller's vector is filled directly instead of being returned, so the nodes read
        // before a failure are still there for the tree overload to draw.
        nodos.clear();
        CRemesasDB db;
        const QString historico = claveRama(gstrHistorico);
        // Parents go in before their children throughout, so whoever adds the nodes in order finds
        // each parent key already present.
        nodos.push_back({QString(), claveRama(gstrAltaDocumentos), gstrAltaDocumentos, ImgRama});
        nodos.push_back({QString(), historico, gstrHistorico, ImgRama});
        // The query for a branch runs before its node is added: if it fails, the earlier branches
        // stay complete and this one does not appear at all.
        for (const QString* etiqueta : {&gstrOtrasEntMenor, &gstrOtrasEntMayor, &gstrZelvMenor, &gstrZelvMayor}) {
            Recordset rs = db.GetRemesas(*etiqueta);
            const QString rama = claveRama(*etiqueta);
            nodos.push_back({historico, rama, *etiqueta, ImgRama});
            for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
                nodos.push_back({rama, rama + textoId(rs.value(QStringLiteral("IdRemesa"))),
                                 rs.value(QStringLiteral("Descripcion")).toString(), ImgRemesa});
        }
        return qint16(0);
    });
}

CRemesasCtrl::TipoNodo CRemesasCtrl::TipoDeNodo(const QString& clave)
{
    if (clave.size() < 2 || !clave.startsWith(kSeparadorClave))
        return TipoNodo::Ninguno;
    const qsizetype ultima = clave.lastIndexOf(kSeparadorClave);
    // The leading separator is the only one, as in \15, so there is no closed label to look at.
    if (ultima == 0)
        return TipoNodo::Ninguno;
    const QString etiqueta = clave.mid(1, ultima - 1);
    const QString resto = clave.mid(ultima + 1);
    if (resto.isEmpty()) {
        if (etiqueta == gstrAltaDocumentos || etiqueta == gstrHistorico)
            return TipoNodo::Raiz;
        for (const QString* e : {&gstrOtrasEntMenor, &gstrOtrasEntMayor, &gstrZelvMenor, &gstrZelvMayor})
            if (etiqueta == *e)
                return TipoNodo::Rama;
        return TipoNodo::Ninguno;
    }
    // Whatever follows the label has to read entirely as a whole number; text such as 15a is no
    // remittance. The label itself is not compared in this case.
    bool ok = false;
    resto.toLongLong(&ok);
    return ok ? TipoNodo::Remesa : TipoNodo::Ninguno;
}

double CRemesasCtrl::IdRemesaDeNodo(const QString& clave)
{
    if (TipoDeNodo(clave) != TipoNodo::Remesa)
        return 0;
    // Safe to convert without a check, because TipoDeNodo has just accepted the same text as a
    // number. Ids travel as double in this class, which is exact for whole numbers up to 2^53.
    return double(clave.mid(clave.lastIndexOf(kSeparadorClave) + 1).toLongLong());
}

// Remittance grid and totals. -------------------------------------------------------------

std::vector<CRemesasCtrl::FilaRemesa> CRemesasCtrl::LoadSprRemesas(const QString& strTipo, bool soloPendientes)
{
    // The rows are local here, so a failure while reading loses them. The grid overload calls
    // filasRemesas itself in order to keep them.
    return withSource("CRemesasCtrl.LoadSprRemesas", [&] {
        std::vector<FilaRemesa> filas;
        filasRemesas(strTipo, soloPendientes, filas);
        return filas;
    });
}

// Decides for each row whether it has been sent, in two ways: the bag is asked row by row for its
// history, while the other branches are compared with one set of pending ids, where not being in
// the set means sent.
void CRemesasCtrl::filasRemesas(const QString& strTipo, bool soloPendientes, std::vector<FilaRemesa>& filas)
{
    CRemesasDB db;
    CHistoricosDB historicos;
    const bool bolsa = strTipo == gstrAltaDocumentos;
    Recordset rs = db.GetRemesasSpr(strTipo);
    // One query gives the branch's never-sent remittances, instead of one
    // history look-up per row; the bag is never in that list.
    QSet<qint64> pendientes;
    // The pending query is skipped when the branch has no rows, since nothing would be compared
    // with it.
    if (!bolsa && !rs.isNull() && !rs.Eof()) {
        QString codigo = strTipo;
        // The tree passes a label but the pending query takes a type code, so the label is turned
        // back into its code. A value that matches no label, such as a code, is passed on
        // unchanged.
        for (const char* c : kTipos)
            if (strTipo == EtiquetaTipo(QString::fromLatin1(c)))
                codigo = QString::fromLatin1(c);
        for (Recordset p = db.GetIdsPendienteEnvio(codigo.isEmpty() ? QStringLiteral("-") : codigo);
             !p.isNull() && !p.Eof(); p.MoveNext())
            pendientes.insert(p.value(QStringLiteral("IdRemesa")).toLongLong());
    }
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        const QVariant id = rs.value(QStringLiteral("IdRemesa"));
        const bool enviada = bolsa ? historicos.GetHistoricosRemesa(id.toDouble()).RecordCount() > 0
                                   : !pendientes.contains(id.toLongLong());
        // This also applies to the bag: with the filter on, a bag that has any history row is left
        // out.
        if (soloPendientes && enviada)
            continue;
        FilaRemesa f;
        if (!bolsa) {
            f.imagen = enviada ? ImgEnviada : ImgPendiente;
            // With the filter on, the remaining rows are all unsent, so the column is left empty;
            // the picture is still set.
            if (!soloPendientes)
                f.Enviada = enviada ? QStringLiteral("1") : QStringLiteral("2");
        }
        f.Descripcion = rs.value(QStringLiteral("Descripcion")).toString();
        f.Importe = formatoImporte(rs.value(QStringLiteral("Importe")));
        f.IdRemesa = textoId(id);
        f.NumTalones = QString::number(rs.value(QStringLiteral("NumTalones")).toLongLong());
        filas.push_back(std::move(f));
    }
}

void CRemesasCtrl::GetTotalesRemesa(QWidget* frmAux, double dblRemesa)
{
    withSource("CRemesasCtrl.GetTotalesRemesa", [&] {
        // The labels are looked up before any database work, so a window without them fails at
        // once and no label is half updated.
        QLabel* num = control<QLabel>(frmAux, QStringLiteral("lblNumTalones"));
        QLabel* total = control<QLabel>(frmAux, QStringLiteral("lblImporteTotal"));
        qint64 n = 0;
        Importe suma;
        // For a foreign or unknown id both labels are still written, with 0 and a zero amount, so
        // figures of the previously shown remittance do not linger.
        if (EsDeLaEmpresa(dblRemesa)) {
            CRemesasDB db;
            Recordset rs = db.rsGetTotales(dblRemesa);
            if (!rs.isNull() && !rs.Eof())
                n = rs.value(QStringLiteral("NumTalones")).toLongLong();
            // The second argument picks the documents summed: 0 is used here for the whole total,
            // 1 in GetActivos for the active ones.
            suma = Importe::deEuros(CTalonesDB().GetImporteRemesa(dblRemesa, 0));
        }
        num->setText(QString::number(n));
        total->setText(formatoImporte(suma));
    });
}

void CRemesasCtrl::GetActivos(QWidget* frmAux, double dblRemesa)
{
    withSource("CRemesasCtrl.GetActivos", [&] {
        QLabel* act = control<QLabel>(frmAux, QStringLiteral("lblTotalAct"));
        QLabel* importe = control<QLabel>(frmAux, QStringLiteral("lblimporteTotalActivadas"));
        QLabel* desac = control<QLabel>(frmAux, QStringLiteral("lblTotalDesac"));
        QLabel* num = control<QLabel>(frmAux, QStringLiteral("lblNumTalones"));
        qint32 n = 0;
        Importe suma;
        if (EsDeLaEmpresa(dblRemesa)) {
            n = CRemesasDB().lngCountActivos(dblRemesa);
            // With no active documents the sum stays at its initial value and the second query is
            // saved.
            if (n > 0)
                suma = Importe::deEuros(CTalonesDB().GetImporteRemesa(dblRemesa, 1));
        }
        if (n <= 0)
            n = 0;
        act->setText(QString::number(n));
        importe->setText(formatoImporte(suma));
        // Both figures are read back from the labels: 12 documents and 9 active give 3. The texts
        // must be plain digits, because a text that does not parse counts as 0, and a number left
        // from another remittance would give a false difference.
        desac->setText(QString::number(num->text().trimmed().toLongLong() - act->text().trimmed().toLongLong()));
    });
}

// Unlike GetActivos, takes the inactive count from the values just read and not from label text,
// so it needs no earlier call. For a foreign id the default Totales is shown.
void CRemesasCtrl::GetTotalesYActivos(QWidget* frmAux, double dblRemesa)
{
    withSource("CRemesasCtrl.GetTotalesYActivos", [&] {
        QLabel* num = control<QLabel>(frmAux, QStringLiteral("lblNumTalones"));
        QLabel* total = control<QLabel>(frmAux, QStringLiteral("lblImporteTotal"));
        QLabel* act = control<QLabel>(frmAux, QStringLiteral("lblTotalAct"));
        QLabel* importe = control<QLabel>(frmAux, QStringLiteral("lblimporteTotalActivadas"));
        QLabel* desac = control<QLabel>(frmAux, QStringLiteral("lblTotalDesac"));
        CRemesasDB::Totales t;
        if (EsDeLaEmpresa(dblRemesa))
            t = CRemesasDB().GetTotalesRemesa(dblRemesa);
        num->setText(QString::number(t.NumTalones));
        total->setText(formatoImporte(t.ImporteTotal));
        act->setText(QString::number(t.NumActivos));
        importe->setText(formatoImporte(t.ImporteActivos));
        desac->setText(QString::number(t.NumTalones - t.NumActivos));
    });
}

qint32 CRemesasCtrl::GetNumActivosExport(double dblRemesa, const QString& fechacomprobacion)
{
    return withSource("CRemesasCtrl.GetNumActivosExport", [&] {
        // Raises when no database is open, so that a returned 0 can be read as "no active
        // documents" and not as "could not count".
        exigirBaseDatos();
        if (!EsDeLaEmpresa(dblRemesa))
            return qint32(0);
        return CRemesasDB().lngCountActivosExport(dblRemesa, fechacomprobacion);
    });
}

bool CRemesasCtrl::SaveDescRemesa(const QString& strDesc, double dblRemesa)
{
    return withSource("SaveDescRemesa", [&] { return CRemesasDB().SaveDescRemesa(strDesc, dblRemesa); });
}

// The remittance form. ---------------------------------------------------------------------

Coleccion CRemesasCtrl::ConstruirCol(QWidget* frm)
{
    // The key names given to Add form the record that CRemesasDB::UpdateRemesa receives, so
    // renaming one here means changing what reads it.
    return withSource(" CRemesasCtrl.ContruirCol ", [&] {
        const QString sep = TextoNumerico::separadorDecimal();
        // "|" is the one character the stored form replaces; nothing is doubled.
        auto texto = [](const QString& t) { return ValoresDatos::texto(t); };
        Coleccion c;
        const QString id = control<QLabel>(frm, QStringLiteral("lblIdRemesa"))->text();
        // Anything not above zero, such as the label of a remittance not stored yet, becomes 0,
        // which UpdateRemesa takes as a record with no existing row to check.
        const double valorId = Tools::vntParteEntera(id, sep);
        c.Add(valorId > 0 ? QVariant(qint64(valorId)) : QVariant(qint64(0)), QStringLiteral("IdRemesa"));
        c.Add(gstrIdOrdenante, QStringLiteral("IdOrdenante"));
        // The description loses its outer blanks after the character replacement; the two
        // references below keep theirs.
        c.Add(texto(control<QLineEdit>(frm, QStringLiteral("TxtDescRemesa"))->text()).trimmed(),
              QStringLiteral("Descripcion"));
        c.Add(Reloj::hoy(), QStringLiteral("FAlta"));
        c.Add(control<QDateTimeEdit>(frm, QStringLiteral("dtpFEmision"))->date(), QStringLiteral("FEmision"));
        c.Add(texto(control<QLineEdit>(frm, QStringLiteral("txtReferencia12"))->text()), QStringLiteral("Referencia12"));
        c.Add(texto(control<QLineEdit>(frm, QStringLiteral("txtReferencia16"))->text()), QStringLiteral("Referencia16"));
        const QString importe = control<QLineEdit>(frm, QStringLiteral("txtImporte"))->text();
        // An empty field is stored as empty text, not as 0, so "no amount" stays distinct from a
        // zero amount. Otherwise the typed text is parsed with the run's decimal separator and
        // written back without thousands separators.
        c.Add(importe.isEmpty() ? QString()
                                : Regional::actual().formatear(Tools::vntValorNumerico(importe, sep),
                                                               QStringLiteral("#0.#0")),
              QStringLiteral("Importe"));
        // The first checked option wins and its position picks the code, so option 2 stores "OET".
        // With none checked no IdTipo is added.
        for (int i = 0; i < 4; ++i)
            if (elemento<QRadioButton>(frm, QStringLiteral("OptTipoRemesa"), i)->isChecked()) {
                c.Add(QString::fromLatin1(kTipos[i]), QStringLiteral("IdTipo"));
                break;
            }
        return c;
    });
}

bool CRemesasCtrl::UpdateRemesa(QWidget* frm)
{
    return withSource("CRemesasCtrl.UpdateRemesa", [&] {
        const Coleccion c = ConstruirCol(frm);
        // Another company's remittance is left alone, without the clash message
        // an update that changes no row would bring.
        const double id = c.Item(QStringLiteral("IdRemesa")).toDouble();
        // Id 0 skips the company check: a new remittance has no row yet, and the check would turn
        // it away.
        if (id != 0 && !EsDeLaEmpresa(id))
            return false;
        // Without a type option the record has no "IdTipo" and the save fails.
        return CRemesasDB().UpdateRemesa(c) > 0;
    });
}

bool CRemesasCtrl::GetRemesa(double dblidremesa, QWidget* frm)
{
    return withSource("CRemesasCtrl.GetRemesa", [&] {
        CRemesasDB db;
        Recordset rs = remesaDeEmpresa(db, dblidremesa);
        // Tested before any control is written, so the window keeps its contents when there is no
        // such remittance.
        if (rs.isNull() || rs.Eof()) {
            MsgBox::Show(LoadResCodigo(QStringLiteral("0049")), vb::vbOKOnly | vb::vbInformation,
                         LoadResCodigo(QStringLiteral("0047")), frm);
            return false;
        }
        control<QLabel>(frm, QStringLiteral("lblIdRemesa"))->setText(QString::number(qint64(dblidremesa)));
        control<QLineEdit>(frm, QStringLiteral("TxtDescRemesa"))
            ->setText(rs.value(QStringLiteral("Descripcion")).toString());
        const QDate emision = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("FEmision")));
        // A Null or unreadable date shows today's date, and saving the form afterwards would store
        // that date.
        control<QDateTimeEdit>(frm, QStringLiteral("dtpFEmision"))->setDate(emision.isValid() ? emision : Reloj::hoy());
        const QVariant tipo = rs.value(QStringLiteral("IdTipo"));
        // A Null type selects the first option, ZVT. A code that is not in kTipos checks no
        // button, so the earlier choice remains.
        for (int i = 0; i < 4; ++i)
            if ((tipo.isNull() && i == 0) || tipo.toString() == QLatin1String(kTipos[i])) {
                elemento<QRadioButton>(frm, QStringLiteral("OptTipoRemesa"), i)->setChecked(true);
                break;
            }
        const QVariant importe = rs.value(QStringLiteral("Importe"));
        // Null leaves the field empty, matching ConstruirCol, which stores an empty field as empty
        // text and not as zero.
        control<QLineEdit>(frm, QStringLiteral("txtImporte"))
            ->setText(importe.isNull() ? QString()
                                       : Regional::actual().formatearCentimos(
                                             importeDeEuros(importe).centimos(), QStringLiteral("#,##0.#0")));
        control<QLineEdit>(frm, QStringLiteral("txtReferencia12"))
            ->setText(rs.value(QStringLiteral("Referencia12")).toString());
        control<QLineEdit>(frm, QStringLiteral("txtReferencia16"))
            ->setText(rs.value(QStringLiteral("Referencia16")).toString());
        return true;
    });
}

qint16 CRemesasCtrl::DeleteRemesa(double dblidremesa, bool blnSobreescribir)
{
    return withSource(" CRemesasCtrl.DeleteRemesa ", [&] {
        // A foreign or unknown id is not an error. The result is 0 here as well as after a
        // deletion, so callers learn nothing from it; problems that must be noticed arrive as a
        // Failure.
        if (!EsDeLaEmpresa(dblidremesa))
            return qint16(0);
        CRemesasDB db;
        CHistoricosDB historicos;
        // From here on commit is reached only when the steps before it have gone through; the
        // early returns and any Failure leave the transaction uncommitted.
        TransaccionBD t;
        // Its send is recorded and its send file not named yet: the history
        // row the recovery finishes or marks must stay.
        if (EnEnvioEnCurso(dblidremesa))
            throw Failure(ErrNum::InvalidCall, QStringLiteral(" CRemesasCtrl.DeleteRemesa "),
                          LoadResString(11590).arg(ValoresDatos::texto(db.GetRemesa(dblidremesa).value(QStringLiteral("Descripcion")))));
        // Must be read before the links are deleted, since afterwards the first send and the
        // number of its remittances could no longer be found out.
        const double primerEnvio = db.GetRemesaHist(dblidremesa);
        const bool soloEsta = primerEnvio != 0 && db.GetRemesasHist(primerEnvio) == 1;
        // The send ids are gathered now for the same reason: once the links are gone, this
        // remittance no longer leads to its sends. They are needed below to find the sends left
        // without any link.
        QList<double> envios;
        for (Recordset rs = historicos.GetHistoricosRemesa(dblidremesa); !rs.isNull() && !rs.Eof(); rs.MoveNext())
            envios << rs.value(QStringLiteral("lngIdHistorico")).toDouble();

        // Dependent rows go first: log, documents and links, then send records that became empty,
        // and the remittance row last.
        CLogDb().DeleteLogRemesa(dblidremesa);
        if (!CTalonesDB().DeleteTalonesRemesa(dblidremesa) || !db.DeleteRemesasHist(dblidremesa))
            return qint16(0);
        // A send record that no remittance links to any more is history of nothing.
        for (double envio : envios)
            if (db.GetRemesasHist(envio) == 0 && !db.DeleteHist(envio))
                return qint16(0);
        // By default the row is always deleted. With blnSobreescribir true it goes only if its
        // first send held this one remittance; if that send held two, the row stays, emptied of
        // documents.
        if (soloEsta || !blnSobreescribir)
            db.DeleteRemesa(dblidremesa);
        t.commit();
        return qint16(0);
    });
}

// Lists of the import and export windows. -----------------------------------------------------

QString CRemesasCtrl::EtiquetaTipo(const QString& codigo)
{
    // Same order as kTipos, so "ZVN" at position 1 gives gstrZelvMayor. Pointers are kept so that
    // the globals are read at the time of the call.
    const QString* etiquetas[] = {&gstrZelvMenor, &gstrZelvMayor, &gstrOtrasEntMenor, &gstrOtrasEntMayor};
    for (int i = 0; i < 4; ++i)
        if (codigo == QLatin1String(kTipos[i]))
            return *etiquetas[i];
    return QString();
}

std::vector<CRemesasCtrl::FilaLista> CRemesasCtrl::LoadSpreadRemesasTalones(const QString& strTipoRemesa)
{
    return withSource(" CRemesasCtrl.LoadSpreadRemesasTalones ", [&] {
        std::vector<FilaLista> filas;
        // Worked out once, because the query is limited to this one type; the rows keep the order
        // of the query.
        const QString etiqueta = EtiquetaTipo(strTipoRemesa);
        Recordset rs = CRemesasDB().GetRemesaOpcion(strTipoRemesa);
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
            FilaLista f;
            f.Tipo = etiqueta;
            f.Descripcion = rs.value(QStringLiteral("Descripcion")).toString();
            f.Importe = formatoImporte(rs.value(QStringLiteral("Importe")));
            f.IdRemesa = textoId(rs.value(QStringLiteral("IdRemesa")));
            f.SumaActivos = formatoImporte(rs.value(QStringLiteral("SumaDeImporte")));
            filas.push_back(std::move(f));
        }
        return filas;
    });
}

std::vector<CRemesasCtrl::FilaLista> CRemesasCtrl::LoadSpreadRemesasExportacion(const QString& strTipoRemesa,
                                                                                const QString& strFecha,
                                                                                const QString& strTipoOperacion,
                                                                                bool blnSelectAll)
{
    return withSource(" CRemesasCtrl.LoadSpreadRemesasExportacion ", [&] {
        std::vector<FilaLista> filas;
        CRemesasDB db;
        // The literal text "Por fecha" selects the query by date; any other value lists the
        // pending ones and leaves strFecha unused. strTipoOperacion narrows the type in both.
        Recordset rs = strTipoRemesa == QLatin1String("Por fecha") ? db.GetRemesasPorFecha(strFecha, strTipoOperacion)
                                                                   : db.GetRemesasPendienteEnvio(strTipoOperacion);
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
            // The label is taken row by row, since one list can mix types. A row whose code has no
            // label is dropped, so the list can be shorter than the query's result.
            const QString etiqueta = EtiquetaTipo(rs.value(QStringLiteral("IdTipo")).toString());
            if (etiqueta.isEmpty())
                continue;
            FilaLista f;
            f.Tipo = etiqueta;
            f.Descripcion = rs.value(QStringLiteral("Descripcion")).toString();
            f.Importe = formatoImporte(rs.value(QStringLiteral("Importe")));
            f.IdRemesa = textoId(rs.value(QStringLiteral("IdRemesa")));
            f.SumaActivos = formatoImporte(rs.value(QStringLiteral("SumaDeImporte")));
            f.NumDocs = QString::number(rs.value(QStringLiteral("NumDocs")).toLongLong());
            f.seleccionada = blnSelectAll;
            filas.push_back(std::move(f));
        }
        // Numbered names ("Remesa automática 4", "… 10") in the order of
        // their numbers; the query's order stands among equal names.
        std::stable_sort(filas.begin(), filas.end(), [](const FilaLista& a, const FilaLista& b) {
            return OrdenNatural::antes(a.Descripcion, b.Descripcion);
        });
        return filas;
    });
}

// Look-ups and export checks. --------------------------------------------------------------------

QString CRemesasCtrl::GetTipoRemesa(double dblidremesa)
{
    return withSource("CRemesasCtrl.GetTipoRemesa", [&] {
        CRemesasDB db;
        // An absent or foreign remittance gives an empty text, the same as a remittance whose
        // IdTipo is Null.
        Recordset rs = remesaDeEmpresa(db, dblidremesa);
        return rs.isNull() || rs.Eof() ? QString() : rs.value(QStringLiteral("IdTipo")).toString();
    });
}

QString CRemesasCtrl::GetFechaProcesoRemesa(double dblidremesa)
{
    return withSource("CRemesasCtrl.GetFechaProcesoRemesa", [&] {
        CRemesasDB db;
        Recordset rs = remesaDeEmpresa(db, dblidremesa);
        if (rs.isNull() || rs.Eof())
            return QString();
        // The value comes from the FEmision column, the same one the form shows as the emission
        // date.
        const QVariant v = rs.value(QStringLiteral("FEmision"));
        const QDate d = ValoresDatos::fechaDeBD(v);
        // A value that cannot be read as a date is returned as its raw text, which is empty for
        // Null.
        if (!d.isValid())
            return v.toString();
        const Regional& r = Regional::actual();
        const QString sep = r.separadorFecha;
        // Day and month are padded to two digits: with "/" as separator, the 5th of March starts
        // 05/03 when the day comes first and 03/05 otherwise, followed by the four-digit year.
        return r.diaPrimero ? d.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy"))
                            : d.toString(QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yyyy"));
    });
}

double CRemesasCtrl::lngBuscarDescripcion(const QString& strDesc, const QString& strTipo)
{
    return withSource("lngBuscarDescripcion",
                      [&] { return double(CRemesasDB().lngBuscarDescripcion(strDesc, strTipo, false)); });
}

bool CRemesasCtrl::ComprobarFecVto_Export(double dblidremesa, const QString& fechacomprobacion)
{
    return withSource("ComprobarFecVto_Export", [&] {
        exigirBaseDatos();
        // The company test comes first and short-circuits, so a foreign id gives false without its
        // documents being read.
        return EsDeLaEmpresa(dblidremesa) && CRemesasDB().ComprobarFecVto_Export(dblidremesa, fechacomprobacion);
    });
}

QDate CRemesasCtrl::GetFProcesoRemesa(double dblidremesa)
{
    return withSource("GetFProcesoRemesa", [&] { return CRemesasDB().GetFProcesoRemesa(dblidremesa); });
}

bool CRemesasCtrl::Comp_Fec_Proc_Emi_export(const QString& fechacomprobacion, double dblidremesa)
{
    return withSource("Comp_Fec_Proc_Emi_export", [&] {
        exigirBaseDatos();
        return EsDeLaEmpresa(dblidremesa) && CRemesasDB().Comp_Fec_Proc_Emi_export(fechacomprobacion, dblidremesa);
    });
}

bool CRemesasCtrl::Comprobar_Importes_Doc_Remesa(double dblidremesa)
{
    return withSource("Comprobar_Importes_Doc_Remesa", [&] {
        exigirBaseDatos();
        if (!EsDeLaEmpresa(dblidremesa))
            return false;
        // The threshold is in whole euros and is widened before multiplying, so the product is not
        // limited to 32 bits. With 3000 it is 300000 cents: a document of 3000.00 makes the check
        // fail, one of 3000.01 passes.
        const qint64 umbral = qint64(glngImporteTruncable) * 100;
        Recordset rs = CRemesasDB().rs_Comprobar_Importes_Doc_Remesa(dblidremesa);
        // A null record set must not fall through: the loop would find nothing to object to and
        // the check would pass. A set that is merely empty does return true.
        if (rs.isNull())
            throw Failure(ErrNum::ObjectNotSet, QString(), QStringLiteral("No hay ninguna base de datos abierta"));
        // An amount equal to the threshold belongs to the up-to-threshold types.
        for (; !rs.Eof(); rs.MoveNext())
            if (importeDeEuros(rs.value(QStringLiteral("ImpTalon"))).centimos() <= umbral)
                return false;
        return true;
    });
}

double CRemesasCtrl::UpdateRemesaAUTO(const Coleccion& colRemesa)
{
    return withSource("CRemesasCtrl.UpdateRemesaAUTO",
                      [&] { return double(qRound64(CRemesasDB().UpdateRemesaAUTO(colRemesa))); });
}

QVariant CRemesasCtrl::UpdateImporteRemesa(const QString& strCodRemesa, const QString& strImporte)
{
    // Here failures do not leave as exceptions but come back as a number, so the caller has to
    // look at the result. Failure is caught first to keep its own number; other standard
    // exceptions are reported as InvalidCall.
    try {
        CRemesasDB().UpdateImporteRemesaDB(strCodRemesa, strImporte);
        return QVariant();
    } catch (const Failure& f) {
        return QVariant(qint32(f.number()));
    } catch (const std::exception&) {
        return QVariant(qint32(ErrNum::InvalidCall));
    }
}

bool CRemesasCtrl::CountTalonesFechaMayor(double dblidremesa, const QString& strFecha)
{
    return withSource("CRemesasCtrl.CountTalonesFechaMayor", [&] {
        exigirBaseDatos();
        // The answer has the opposite sense to ComprobarFecVto_Export, hence the negated test with
        // "or": a foreign remittance lands on the same side as one with a document due too late.
        return !EsDeLaEmpresa(dblidremesa) || CRemesasDB().CountTalonesFechaMayor(dblidremesa, strFecha);
    });
}

// Purge. ------------------------------------------------------------------------------------------

bool CRemesasCtrl::DeleteRemesasAntFecha(const QString& strFecha)
{
    // The list of ids is complete before the first deletion, so nothing is being read from the
    // rows while they go. Each DeleteRemesa has its own transaction, which is why earlier
    // deletions survive a later failure.
    return withSource("CRemesasCtrl.DeleteRemesasAntFecha", [&] {
        exigirBaseDatos();
        // Each remittance goes whole or not at all; a failure stops the purge
        // and reaches the caller.
        for (double id : RemesasADepurar(strFecha).ids)
            DeleteRemesa(id, false);
        return true;
    });
}

CRemesasCtrl::Depuracion CRemesasCtrl::RemesasADepurar(const QString& strFecha)
{
    // Needed first, because gdbDatos is dereferenced just below.
    exigirBaseDatos();
    // A send still in progress is not sent yet: its history row must stay
    // until its send file has its name.
    const QStringList enCurso = EnviosEnCurso::remesasEnCurso(*gdbDatos);
    Depuracion d;
    CRemesasDB db;
    // The id is taken by position, from column 0 of the query, and compared with the sends in
    // progress as plain decimal text.
    for (Recordset rs = db.GetRemesasMenorFecha(strFecha); !rs.isNull() && !rs.Eof(); rs.MoveNext())
        if (!enCurso.contains(QString::number(rs.value(0).toLongLong())))
            d.ids << rs.value(0).toDouble();
    // A first send of 0 means the remittance was never linked to a send. The count covers only the
    // ids kept above, so it never exceeds their number.
    for (const double id : d.ids)
        d.sinEnviar += db.GetRemesaHist(id) == 0 ? 1 : 0;
    return d;
}

bool CRemesasCtrl::EnEnvioEnCurso(double dblidremesa)
{
    // Compared as text, so the id goes through qint64 first: formatting the double directly would
    // turn 1234567 into 1.23457e+06 and miss the match. The database must be open.
    return EnviosEnCurso::remesasEnCurso(*gdbDatos).contains(QString::number(qint64(dblidremesa)));
}

bool CRemesasCtrl::EsDeLaEmpresa(double dblidremesa)
{
    // Runs a query on each call and reads the row only to learn whether it exists for this
    // company.
    CRemesasDB db;
    Recordset rs = remesaDeEmpresa(db, dblidremesa);
    return !rs.isNull() && !rs.Eof();
}

// Writing into the windows' controls. ------------------------------------------------------------

namespace {
/// The run's separators of the amount cells, read once per fill.
struct Separadores {
    // There must be a decimal separator, as its first character is taken without a check. The
    // thousands separator may be empty and then becomes a null character.
    QChar decimal = TextoNumerico::separadorDecimal().at(0);
    QChar miles = [] {
        const QString m = Tools::strSeparadorMiles();
        return m.isEmpty() ? QChar() : m.at(0);
    }();
};

/// Amount cell settings of the grids: 2 decimals, the run's separators.
void celdaImporte(fpSpread* spr, int col, int row, const Separadores& sep)
{
    // Column and row choose the cell that the setters after them act on, and that cell stays
    // current when the function returns.
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Float);
    spr->setTypeFloatDecimalChar(sep.decimal);
    spr->setTypeFloatSepChar(sep.miles);
    spr->setTypeFloatDecimalPlaces(2);
}

void bloquearTodo(fpSpread* spr)
{
    // An empty grid has no block from row 1 to its last row to lock.
    if (spr->MaxRows() < 1)
        return;
    // While block mode is on, the setting applies to the whole rectangle from cell 1,1 to the last
    // column and row. It is switched off again so that later settings reach single cells.
    spr->setBlockMode(true);
    spr->setCol(1);
    spr->setRow(1);
    spr->setCol2(spr->MaxCols());
    spr->setRow2(spr->MaxRows());
    spr->setLock(true);
    spr->setBlockMode(false);
}

// Ties the wait cursor to a scope, so it is restored on a failure too. Qt stacks override cursors,
// which makes one restore for each set necessary.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};
} // namespace

qint16 CRemesasCtrl::LoadArbolRemesas(TreeView* TreeRemesas)
{
    // A failure is held back while the nodes read so far are drawn, and raised again at the end;
    // the caller gets both a partial tree and the error.
    std::vector<NodoArbol> nodos;
    std::optional<Failure> fallo;
    try {
        LoadArbolRemesas(nodos);
    } catch (const Failure& f) {
        fallo = f;
    }
    withSource(" CRemesasCtrl.LoadArbolRemesas ", [&] {
        TreeRemesas->Clear();
        // A node without a parent key is added at the top level, the others as children of the key
        // they name, which the node order guarantees was added earlier.
        for (const NodoArbol& n : nodos)
            TreeRemesas->Add(n.relativo, n.relativo.isEmpty() ? TreeView::Relationship::Last : TreeView::Relationship::Child,
                             n.clave, n.texto, n.imagen);
    });
    if (fallo)
        throw *fallo;
    return 0;
}

qint32 CRemesasCtrl::LoadSprRemesas(fpSpread* listaRemesas, const QString& strTipo)
{
    // Declared outside withSource so that it covers reading and drawing alike, and ends on a
    // failure too.
    CursorEspera espera;
    return withSource("CRemesasCtrl.LoadSprRemesas", [&] {
        // Looked up in the grid's own window. Where there is no such check box, the filter counts
        // as off.
        const QCheckBox* pendientes = listaRemesas->window()->findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"));
        const bool soloPendientes = pendientes && pendientes->isChecked();
        std::vector<FilaRemesa> filas;
        std::optional<Failure> fallo;
        try {
            // Fills the local vector directly, so the rows appended before a failure can still be
            // drawn.
            filasRemesas(strTipo, soloPendientes, filas);
        } catch (const Failure& f) {
            fallo = f;
        }
        // Rows read before a failure are shown all the same.
        listaRemesas->setMaxRows(0);
        listaRemesas->setMaxRows(int(filas.size()));
        const Separadores sep;
        int r = 0;
        for (const FilaRemesa& f : filas) {
            ++r;
            // The bag's rows carry image 0 and get no picture.
            if (f.imagen) {
                listaRemesas->setCol(1);
                listaRemesas->setRow(r);
                listaRemesas->setTypePictPicture(f.imagen);
            }
            listaRemesas->SetText(2, r, f.Descripcion);
            celdaImporte(listaRemesas, 3, r, sep);
            listaRemesas->SetText(3, r, f.Importe);
            listaRemesas->SetText(4, r, f.IdRemesa);
            listaRemesas->SetText(5, r, f.NumTalones);
            listaRemesas->SetText(6, r, f.Enviada);
        }
        // Raised after drawing but before the selection, so a partly filled grid has no row
        // selected by this call.
        if (fallo)
            throw *fallo;
        // A filter that left nothing selects nothing.
        if (!filas.empty()) {
            listaRemesas->setRow(1);
            listaRemesas->setSelModeSelected(true);
        }
        return qint32(0);
    });
}

namespace {
void escribirLista(fpSpread* spr, const std::vector<CRemesasCtrl::FilaLista>& filas, bool exportacion)
{
    // Dropping to zero rows first means that no row of the previous list is carried over into the
    // new one.
    spr->setMaxRows(0);
    spr->setMaxRows(int(filas.size()));
    const Separadores sep;
    int r = 0;
    for (const CRemesasCtrl::FilaLista& f : filas) {
        // Grid rows count from 1, so the counter moves on before it is used.
        ++r;
        spr->SetText(1, r, f.Tipo);
        spr->SetText(2, r, f.Descripcion);
        celdaImporte(spr, 3, r, sep);
        spr->SetText(3, r, f.Importe);
        spr->SetText(4, r, f.IdRemesa);
        // The import window's list may have no column for the active total.
        if (spr->MaxCols() >= 5) {
            celdaImporte(spr, 5, r, sep);
            spr->SetText(5, r, f.SumaActivos);
        }
        if (exportacion) {
            // The document count is written only if the grid has a sixth column; the selection
            // below is set either way, to true or false for each row.
            if (spr->MaxCols() >= 6)
                spr->SetText(6, r, f.NumDocs);
            spr->setCol(1);
            spr->setRow(r);
            spr->setSelModeSelected(f.seleccionada);
        }
    }
    // Locking comes last, when the row count is final and the cells have their contents.
    bloquearTodo(spr);
}
} // namespace

bool CRemesasCtrl::LoadSpreadRemesasTalones(QWidget* frmForm, fpSpread* sprSpread, const QString& strTipoRemesa)
{
    Q_UNUSED(frmForm)
    return withSource(" CRemesasCtrl.LoadSpreadRemesasTalones ", [&] {
        // The rows are read completely before escribirLista touches the grid, so a failing query
        // leaves the previous list on screen, unlike the main grid, which shows a partial one.
        escribirLista(sprSpread, LoadSpreadRemesasTalones(strTipoRemesa), false);
        return false;
    });
}

bool CRemesasCtrl::LoadSpreadRemesasExportacion(QWidget* frmForm, fpSpread* sprSpread, const QString& strTipoRemesa,
                                                const QString& strFecha, const QString& strTipoOperacion,
                                                bool blnSelectAll)
{
    Q_UNUSED(frmForm)
    return withSource(" CRemesasCtrl.LoadSpreadRemesasExportacion ", [&] {
        // The final true switches on what export lists have in addition: the document count and
        // the preset selection of rows.
        escribirLista(sprSpread,
                      LoadSpreadRemesasExportacion(strTipoRemesa, strFecha, strTipoOperacion, blnSelectAll), true);
        return false;
    });
}
