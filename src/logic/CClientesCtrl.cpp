/*
 * Sits between the customer screens and CClientesDB: a call opens its own database object, runs
 * its query or change, and hands back plain values, row lists, filled grid rows or filled text
 * boxes. Listing has two halves, a reader that copies a recordset into a list and a writer that
 * works from that list, so a grid is not touched until its data has been read. Database work runs
 * inside keepingSource under a text label, which for some readers is the name of the grid function
 * using them. The complete deletions depend on order: picture names are gathered first and picture
 * files removed last.
 */
#include "CClientesCtrl.h"

#include "AuxiliaresDocumento.h"
#include "CClientesDB.h"
#include "ControlesDatosCliente.h"
#include "Recordset.h"
#include "TextoCuenta.h"
#include "Valor.h"
#include "fpSpread.h"

#include <QLineEdit>

#include <cmath>

namespace {

// The alias is converted byte by byte, so keep it in plain ASCII to match the column name whatever
// the source file's encoding.
QString texto(const Recordset& rs, const char* alias)
{
    return Valor::Texto(rs.value(QString::fromLatin1(alias)));
}

// Null is tested first, so Eof is asked only of a recordset that is there.
bool vacio(const Recordset& rs)
{
    return rs.isNull() || rs.Eof();
}

// The alias of the code column is a parameter because the two callers spell it differently,
// codCliente and CodCliente. A null recordset gives an empty list, just as a query without rows
// does.
QList<CClientesCtrl::FilaCliente> filasClientes(Recordset rs, const char* codigo)
{
    QList<CClientesCtrl::FilaCliente> filas;
    if (rs.isNull())
        return filas;
    for (; !rs.Eof(); rs.MoveNext())
        filas << CClientesCtrl::FilaCliente{texto(rs, codigo), texto(rs, "strNombre"), texto(rs, "strReferencia")};
    rs.Close();
    return filas;
}

/// The account key as the grid shows it.
QString textoClave(const QVariant& clave)
{
    // A whole key read as a floating number would otherwise show as "1e+07".
    if (clave.typeId() == QMetaType::Double) {
        const double d = clave.toDouble();
        // Whole values below 1e15 fit exactly in both a double and a qlonglong, so the cast loses
        // nothing: 10000000.0 gives "10000000". A value such as 12.5 fails the floor test, and
        // infinity fails the limit, so both go on to Valor::Texto.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qlonglong(d));
    }
    return Valor::Texto(clave);
}

/// Refills a grid of layout GridClientes: one new last row per customer.
void escribirClientes(fpSpread* Lista, const QList<CClientesCtrl::FilaCliente>& filas)
{
    // The old rows go even when the new list is empty, so a search that finds nobody does not
    // leave earlier customers on show.
    Lista->setMaxRows(0);
    for (const CClientesCtrl::FilaCliente& f : filas) {
        const int n = Lista->MaxRows() + 1;
        Lista->setMaxRows(n);
        Lista->setRow(n);
        Lista->SetText(1, n, f.codigo);
        Lista->SetText(2, n, f.nombre);
        Lista->SetText(3, n, f.referencia);
    }
}

} // namespace

// Lists. -------------------------------------------------------------------------

QStringList CClientesCtrl::NombresClientes(const QString& strlike, bool strOrden)
{
    return keepingSource("CClientesCtrl.strGetDescClientes", [&] {
        QStringList nombres;
        Recordset rs = CClientesDB().rsGetClientesLista(strlike, strOrden);
        if (rs.isNull())
            return nombres;
        for (; !rs.Eof(); rs.MoveNext())
            nombres << texto(rs, "strNombre");
        rs.Close();
        return nombres;
    });
}

QList<CClientesCtrl::FilaCliente> CClientesCtrl::FilasClientes(const QString& strlike, bool blnordenombre)
{
    return keepingSource("CClientesCtrl.GetClientes",
                         [&] { return filasClientes(CClientesDB().rsGetClientesLista(strlike, blnordenombre), "codCliente"); });
}

// The optional keeps two cases apart. A null recordset gives nullopt, on which
// MostrarCuentasCliente leaves its grid as it was; a customer without accounts gives an empty
// list, on which the grid is emptied.
std::optional<QList<CClientesCtrl::FilaCuentaCliente>> CClientesCtrl::FilasCuentasCliente(const QString& strCodCliente)
{
    return keepingSource("CClientesCtrl.MostrarCuentasCliente", [&]() -> std::optional<QList<FilaCuentaCliente>> {
        Recordset rs = CClientesDB().GetCuentasCliente(strCodCliente);
        if (rs.isNull())
            return std::nullopt;
        QList<FilaCuentaCliente> filas;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant cuenta = rs.value(QStringLiteral("CuentaCliente"));
            const QVariant clave = rs.value(QStringLiteral("CodCuentaCliente"));
            // The key stays a QVariant so that textoClave can still see whether it came as a
            // floating number. A null key is replaced by an empty string, and a null account never
            // reaches conPuntos.
            filas << FilaCuentaCliente{Valor::EsNulo(cuenta) ? QString() : TextoCuenta::conPuntos(cuenta.toString()),
                                       Valor::EsNulo(clave) ? QVariant(QString()) : clave, texto(rs, "IBAN")};
        }
        rs.Close();
        return filas;
    });
}

QList<CClientesCtrl::FilaCliente> CClientesCtrl::FilasClientesCuenta(const QString& strCuenta)
{
    return keepingSource("CClientesCtrl.GetClientesCuenta",
                         [&] { return filasClientes(CClientesDB().GetClientesCuenta(strCuenta), "CodCliente"); });
}

// The names reach the caller only through the combo list of the cell at Col, Row, since the
// returned string is empty in every case. Nothing clears that list first, so a second call on the
// same cell adds to it.
QString CClientesCtrl::strGetDescClientes(fpSpread* spr, int Col, int Row, const QString& strlike, bool strOrden)
{
    for (const QString& nombre : NombresClientes(strlike, strOrden)) {
        spr->setCol(Col);
        spr->setRow(Row);
        // Index -1 makes the string an addition, not a replacement.
        spr->setTypeComboBoxIndex(-1);
        spr->setTypeComboBoxString(nombre);
    }
    return QString();
}

void CClientesCtrl::GetClientes(fpSpread* Lista, bool blnCifNif, const QString& strlike, bool blnordenombre)
{
    Q_UNUSED(blnCifNif);
    escribirClientes(Lista, FilasClientes(strlike, blnordenombre));
}

void CClientesCtrl::GetClientesCuenta(fpSpread* Lista, const QString& strCuenta)
{
    escribirClientes(Lista, FilasClientesCuenta(strCuenta));
}

void CClientesCtrl::MostrarCuentasCliente(fpSpread* Lista, const QString& strCodCliente)
{
    const auto filas = FilasCuentasCliente(strCodCliente);
    if (!filas)
        return;
    Lista->setMaxRows(0);
    for (const FilaCuentaCliente& f : *filas) {
        const int n = Lista->MaxRows() + 1;
        Lista->setMaxRows(n);
        Lista->setRow(n);
        Lista->SetText(2, n, textoClave(f.clave));
        Lista->SetText(3, n, f.iban);
        Lista->SetText(1, n, f.cuenta);
        // The block runs from column 1 to column 3 of row n, its first row being the one set
        // above, and the lock covers those three cells. Block mode has to be off again before the
        // next row, or later cell settings would apply to the whole block.
        Lista->setBlockMode(true);
        Lista->setCol(1);
        Lista->setCol2(3);
        Lista->setRow2(n);
        Lista->setLock(true);
        Lista->setBlockMode(false);
    }
}

// One customer. ---------------------------------------------------------------------

bool CClientesCtrl::ExisteCliente(const QString& strCodCliente)
{
    return keepingSource("CClientesCtrl.ExisteCliente", [&] { return CClientesDB().blnExisteCliente(strCodCliente); });
}

qint32 CClientesCtrl::UpdateCliente(Coleccion& colCliente)
{
    return keepingSource("CClientesCtrl.UpdateCliente", [&] {
        CClientesDB().UpdateCliente(colCliente);
        // Zero is the only result, so it tells a caller no more than that the update threw
        // nothing. The cast makes the lambda's deduced type match the function's.
        return qint32(0);
    });
}

void CClientesCtrl::MuestraDatosCliente(QWidget* frm, const QString& strCodCliente)
{
    keepingSource("CClientesCtrl.MuestraDatosCliente", [&] {
        const ControlesDatosCliente c = ControlesDatosCliente::deCliente(frm);
        // The key box is not among these five. A code that finds no customer therefore empties the
        // details but leaves the key as it stands, while an empty code clears the key as well.
        QLineEdit* const detalle[] = {c.txtNombreCli, c.txtReferenciaCli, c.txtTelefonoCli, c.txtMovilCli,
                                      c.txtEmailCli};
        if (strCodCliente.isEmpty()) {
            c.txtClaveCli->clear();
            for (QLineEdit* caja : detalle)
                caja->clear();
            return;
        }
        Recordset rs = CClientesDB().GetDatosCliente(strCodCliente);
        if (vacio(rs)) {
            for (QLineEdit* caja : detalle)
                caja->clear();
            return;
        }
        // The key box takes the code as stored, replacing the form in which it was asked for.
        c.txtClaveCli->setText(texto(rs, "CodCliente"));
        c.txtNombreCli->setText(texto(rs, "strNombre"));
        c.txtReferenciaCli->setText(texto(rs, "strReferencia"));
        // Always written, so that no box keeps the previous customer's number.
        c.txtTelefonoCli->setText(texto(rs, "strTlf").trimmed());
        c.txtMovilCli->setText(texto(rs, "strMovil").trimmed());
        c.txtEmailCli->setText(texto(rs, "strEmail"));
        rs.Close();
    });
}

// Shows the first account the query returns, as the recordset is never advanced. A null recordset
// leaves the boxes untouched.
void CClientesCtrl::MostrarCuentaCliente(QWidget* frm, const QString& strCodCliente)
{
    keepingSource("CClientesCtrl.MostrarCuentaCliente", [&] {
        const ControlesDatosCliente c = ControlesDatosCliente::deCuenta(frm);
        Recordset rs = CClientesDB().GetCuentasCliente(strCodCliente);
        if (rs.isNull())
            return;
        QLineEdit* const cajas[] = {c.txtEntidad, c.txtOficina, c.txtDC, c.txtNumCuenta};
        if (rs.Eof()) {
            // The customer has no account rows, so what is typed is joined in the order entity,
            // office, check digits, number and looked up. If that account is already on file the
            // boxes are cleared; if not, the typing stays.
            const QString tecleada =
                c.txtEntidad->text() + c.txtOficina->text() + c.txtDC->text() + c.txtNumCuenta->text();
            if (blnExisteCuenta(tecleada))
                for (QLineEdit* caja : cajas)
                    caja->clear();
            return;
        }
        const QVariant cuenta = rs.value(QStringLiteral("CuentaCliente"));
        if (Valor::EsNulo(cuenta)) {
            // A row whose account is null clears the boxes at once, without the lookup made for a
            // customer who has no rows.
            for (QLineEdit* caja : cajas)
                caja->clear();
        } else {
            const QString t = cuenta.toString();
            // The split is by position, so the stored text must carry no separators:
            // 12345678901234567890 gives 1234, 5678, 90 and 1234567890. A shorter text leaves the
            // later boxes empty, because mid past the end returns an empty string.
            c.txtEntidad->setText(t.mid(0, 4));
            c.txtOficina->setText(t.mid(4, 4));
            c.txtDC->setText(t.mid(8, 2));
            c.txtNumCuenta->setText(t.mid(10));
        }
        rs.Close();
    });
}

QString CClientesCtrl::GetIdCliente(const QString& strNombre)
{
    return keepingSource("CClientesCtrl.GetIdCliente", [&] { return CClientesDB().strGetIdCliente(strNombre); });
}

QString CClientesCtrl::GetNombreCliente(const QString& strId)
{
    return keepingSource("CClientesCtrl.GetNombreCliente", [&] { return CClientesDB().strGetNombreCliente(strId); });
}

// Accounts. -----------------------------------------------------------------------

bool CClientesCtrl::blnExisteCuenta(const QString& strCuenta)
{
    return keepingSource("CClientesCtrl.blnExisteCuenta", [&] { return CClientesDB().blnExisteCuenta(strCuenta); });
}

// The result is a double and not a yes or no, whatever the prefix suggests. Both arguments are
// non-const references, so the caller has to pass variables of its own.
double CClientesCtrl::blnExisteCuentaOtroCliente(Coleccion& colCuenta, QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.blnExisteCuentaOtroCliente",
                         [&] { return CClientesDB().dblExisteCuentaOtroCliente(colCuenta, strIdCliente); });
}

// Takes the account as one string where blnExisteCuentaOtroCliente takes a collection; the result
// is again a double.
double CClientesCtrl::blnExisteCuentaOtroClienteAUTO(QString& strCCC, QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.blnExisteCuentaOtroClienteAUTO",
                         [&] { return CClientesDB().dblExisteCuentaOtroClienteAUTO(strCCC, strIdCliente); });
}

void CClientesCtrl::Updatecuenta(Coleccion& colCuenta, bool blnNueva, const QString& strCuentaAntigua)
{
    // For a new account the old number is replaced by an empty string, so whatever the caller left
    // in strCuentaAntigua has no effect.
    keepingSource("CClientesCtrl.Updatecuenta",
                  [&] { CClientesDB().Updatecuenta(colCuenta, blnNueva ? QString() : strCuentaAntigua); });
}

void CClientesCtrl::UpdateIBAN(const QString& strIBAN, double dblIdCuenta)
{
    keepingSource("CClientesCtrl.UpdateIBAN", [&] { CClientesDB().UpdateIBAN(strIBAN, dblIdCuenta); });
}

double CClientesCtrl::GetIdCuenta(const QString& strCodCli, const QString& strCuenta)
{
    return keepingSource("CClientesCtrl.GetIdCuenta", [&] { return CClientesDB().ObtieneIdCuenta(strCodCli, strCuenta); });
}

QString CClientesCtrl::GetIdClienteCuenta(const QString& strCta)
{
    return keepingSource("CClientesCtrl.GetIdClienteCuenta", [&] { return CClientesDB().ObtieneIdClienteCuenta(strCta); });
}

// Judges by the first account the query returns. No rows or a null account give an empty string,
// so callers have three results to handle: an account starting 9163 gives "ZV", one starting 1234
// gives "OE".
QString CClientesCtrl::GetTipoCuentaCliente(const QString& strCodCliente)
{
    return keepingSource("CClientesCtrl.GetTipoCuentaCliente", [&] {
        Recordset rs = CClientesDB().GetCuentasCliente(strCodCliente);
        if (vacio(rs))
            return QString();
        const QVariant cuenta = rs.value(QStringLiteral("CuentaCliente"));
        rs.Close();
        if (Valor::EsNulo(cuenta))
            return QString();
        return cuenta.toString().left(4) == QLatin1String("9163") ? QStringLiteral("ZV") : QStringLiteral("OE");
    });
}

QList<CClientesCtrl::TitularCuenta> CClientesCtrl::ClientesCuenta(const QString& strCuenta, bool blnNoGenerico)
{
    return keepingSource("CClientesCtrl.ClientesCuenta", [&] {
        QList<TitularCuenta> titulares;
        Recordset rs = CClientesDB().GetClientesCuenta(strCuenta);
        if (rs.isNull())
            return titulares;
        while (!rs.Eof()) {
            titulares << TitularCuenta{texto(rs, "CodCliente"), texto(rs, "strNombre")};
            // Moving on before the test lets Eof tell whether another holder follows the one just
            // added. With GENERICO and then 100, the first is added and taken out again, leaving
            // 100; GENERICO alone meets Eof and stays.
            rs.MoveNext();
            // The generic customer only stands in when nobody else holds the account.
            if (blnNoGenerico && !rs.Eof()
                && titulares.last().codigo.compare(QLatin1String("GENERICO"), Qt::CaseInsensitive) == 0)
                titulares.removeLast();
        }
        rs.Close();
        return titulares;
    });
}

// The answer comes straight from CClientesDB; the choice ClientesCuenta offers of leaving out the
// generic customer does not exist here.
bool CClientesCtrl::blnVariosClientesCuenta(const QString& strCuenta)
{
    return keepingSource("CClientesCtrl.blnVariosClientesCuenta",
                         [&] { return CClientesDB().blnVariosClientesCuenta(strCuenta); });
}

// Deletes. ------------------------------------------------------------------------

bool CClientesCtrl::TieneTalonesCliente(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.TieneTalonesCliente",
                         [&] { return CClientesDB().blnTieneTalonesCliente(strIdCliente); });
}

// Returns an integer where the TieneTalones functions return bool. Do not compare it with true,
// which converts to 1 and would not match a result of 2.
qint32 CClientesCtrl::TieneCuentas(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.TieneCuentas", [&] { return CClientesDB().blnTieneCuentas(strIdCliente); });
}

bool CClientesCtrl::TieneTalonesCuenta(double dblIdCuenta)
{
    return keepingSource("CClientesCtrl.TieneTalonesCuenta",
                         [&] { return CClientesDB().blnTieneTalonesCuenta(dblIdCuenta); });
}

// True means only that the data layer's delete returned without throwing; false is never returned
// from the lambda.
bool CClientesCtrl::DeleteCliente(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.DeleteCliente", [&] {
        CClientesDB().DeleteCliente(strIdCliente);
        return true;
    });
}

bool CClientesCtrl::DeleteCuentas(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.DeleteCuentas", [&] { return CClientesDB().blnDeleteCuentas(strIdCliente); });
}

bool CClientesCtrl::DeleteCuenta(double dblCodCuenta)
{
    return keepingSource("CClientesCtrl.DeleteCuenta", [&] { return CClientesDB().blnDeleteCuenta(dblCodCuenta); });
}

// Collects no picture names and asks for no picture removal, unlike EliminarCliente.
bool CClientesCtrl::DeleteTalonesCliente(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.DeleteTalonesCliente",
                         [&] { return CClientesDB().DeleteTalonesCliente(strIdCliente); });
}

bool CClientesCtrl::DeleteTalonesCuenta(double dblCodCuenta)
{
    return keepingSource("CClientesCtrl.DeleteTalonesCuenta",
                         [&] { return CClientesDB().DeleteTalonesCuenta(dblCodCuenta); });
}

bool CClientesCtrl::EliminarCliente(const QString& strIdCliente)
{
    return keepingSource("CClientesCtrl.EliminarCliente", [&] {
        CClientesDB db;
        // Building this object reads the image names, so it must come before the delete, which
        // takes the image rows with it.
        const AuxiliaresDocumento auxiliares(db.IdsTalonesCliente(strIdCliente));
        // The documents go even when an account stays for another company.
        const bool eliminado = db.DeleteClienteCompleto(strIdCliente);
        // Runs whatever the value of eliminado, because the documents are gone in both cases. If
        // the delete throws, this step is skipped and the pictures of documents still stored are
        // kept.
        auxiliares.Borrar();
        return eliminado;
    });
}

bool CClientesCtrl::EliminarCuenta(double dblCodCuenta)
{
    return keepingSource("CClientesCtrl.EliminarCuenta", [&] {
        CClientesDB db;
        // The same order as in EliminarCliente, here limited to the documents of one account:
        // names first, then the delete, then the files. An exception from either database call
        // leaves the files alone.
        const AuxiliaresDocumento auxiliares(db.IdsTalonesCuenta(dblCodCuenta));
        const bool eliminada = db.DeleteCuentaCompleta(dblCodCuenta);
        auxiliares.Borrar();
        return eliminada;
    });
}
