/*
 * Moves one document between the entry form and the database. Three builders read the form's
 * controls into keyed collections, and GrabarTalon stores them in one transaction in a fixed
 * order: customer, account, document, reference lines. The order matters because the account
 * carries the customer's code and the document carries the account's id. GrabarTalonAUTO does the
 * first three steps from a collection filled by its caller, with no form. MostrarTalon goes the
 * other way and fills the form from the stored rows.
 */
#include "CTalonesCtrl.h"

#include "CClientesDB.h"
#include "COrdenantesDB.h"
#include "CTalonesDB.h"
#include "ControlesFichaTalon.h"
#include "Failure.h"
#include "ImporteEnLetra.h"
#include "NumerosAjustes.h"
#include "ReglasTalon.h"
#include "Reloj.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString kCodCliente = QStringLiteral("CodCliente");

// Compares only the first two characters, so "9012" matches "90". A shorter text is compared whole
// and matches none of the two-digit prefixes used here.
bool prefijoEn(const QString& codigo, std::initializer_list<const char*> lista)
{
    const QString p = codigo.left(2);
    for (const char* x : lista)
        if (p == QLatin1String(x))
            return true;
    return false;
}

/// An id caption: its whole part when it begins with a number above 0, else 0.
QVariant idDeEtiqueta(const QString& caption)
{
    // For the document's own caption the 0 has a meaning: GrabarTalon takes it as a document not
    // stored yet and inserts it.
    if (NumerosAjustes::inicial(caption) > 0)
        return Tools::vntParteEntera(caption, TextoNumerico::separadorDecimal());
    return 0;
}

QString descripcionEmpresa()
{
    Recordset rs = COrdenantesDB().GetDescOrdenante(gstrIdOrdenante);
    return rs.isNull() || rs.Eof() ? QString() : Valor::Texto(rs.value(QStringLiteral("strNombre")));
}

} // namespace

// GrabarTalonAUTO builds a collection with the same six keys by hand for UpdateCliente, so a key
// added or renamed here has to change there too.
Coleccion CTalonesCtrl::ContruirColCliente(QWidget* frm)
{
    return withSource(" CTalonesCtrl.ContruirColCliente ", [&] {
        ControlesFichaTalon c(frm);
        Coleccion col;
        col.Add(c.txtClaveCli()->text().trimmed(), kCodCliente);
        col.Add(c.txtNombreCli()->text().trimmed(), QStringLiteral("Nombre"));
        col.Add(c.txtReferenciaCli()->text().trimmed(), QStringLiteral("Referencia"));
        col.Add(c.txtTelefonoCli()->text().trimmed(), QStringLiteral("Telefono"));
        col.Add(c.txtMovilCli()->text().trimmed(), QStringLiteral("Movil"));
        col.Add(c.txtEmailCli()->text().trimmed(), QStringLiteral("Email"));
        return col;
    });
}

Coleccion CTalonesCtrl::ConstruirColCuenta(QWidget* frm)
{
    return withSource(" CTalonesCtrl.ConstruirColCuenta ", [&] {
        ControlesFichaTalon c(frm);
        Coleccion col;
        col.Add(c.txtClaveCli()->text().trimmed(), kCodCliente);
        col.Add(c.cuenta(), QStringLiteral("Cuenta"));
        col.Add(c.lblIBAN()->text().trimmed(), QStringLiteral("IBAN"));
        return col;
    });
}

// Unlike the other two builders, this one queries the database, for the id of the account on the
// form. GrabarTalon therefore calls it after storing the account, and then sets the id again from
// its own lookup.
Coleccion CTalonesCtrl::ConstruirColTalon(QWidget* frm)
{
    return withSource(" CTalonesCtrl.ContruirColTalon ", [&] {
        ControlesFichaTalon c(frm);
        Coleccion col;
        col.Add(idDeEtiqueta(c.lblCodTalon()->text()), QStringLiteral("IdTalon"));
        col.Add(idDeEtiqueta(c.lblRemesa()->text()), QStringLiteral("IdRemesa"));
        // A document without a link to the customer's account stores none.
        const double idCuenta = CClientesDB().ObtieneIdCuenta(c.txtClaveCli()->text().trimmed(), c.cuenta());
        col.Add(idCuenta == 0 ? QVariant() : QVariant(idCuenta), QStringLiteral("IdCtaCliente"));
        const QString codigo = c.textoCodDoc();
        col.Add(codigo, QStringLiteral("CodDoc"));
        col.Add(c.txtChkCodDoc()->text(), QStringLiteral("ChkCodDoc"));

        const QDate fecha = c.fechaVto();
        QString fechaVto;
        QString cobroTimbre;
        // These five prefixes keep the form's date as it is, even an invalid one. Code 8200 with
        // optOtros checked gets S, and with neither option checked an empty text; 7700 gets an
        // empty text whatever is checked.
        if (prefijoEn(codigo, {"82", "90", "91", "83", "77"})) {
            fechaVto = ReglasTalon::textoFecha(fecha);
            if (!codigo.startsWith(QLatin1String("77"))) {
                if (c.optAlPortador()->isChecked())
                    cobroTimbre = QStringLiteral("N");
                else if (c.optOtros()->isChecked())
                    cobroTimbre = QStringLiteral("S");
            }
        } else {
            // Other codes fall back to today when the form has no valid date, and their
            // CobroTimbre stays empty.
            fechaVto = ReglasTalon::textoFecha(fecha.isValid() ? fecha : Reloj::hoy());
        }
        col.Add(fechaVto, QStringLiteral("FechaVto"));
        col.Add(cobroTimbre, QStringLiteral("CobroTimbre"));

        const QString importe = c.txtNumImporte()->text();
        // An empty box stays an empty text, so a missing amount isn't turned into a zero.
        col.Add(importe.isEmpty() ? QString()
                                  : Regional::actual().formatear(
                                        Tools::vntValorNumerico(importe, TextoNumerico::separadorDecimal()),
                                        QStringLiteral("#0.#0")),
                QStringLiteral("Importe"));
        col.Add(QString(), QStringLiteral("RefTal"));
        col.Add(c.txtNumDoc()->text(), QStringLiteral("NumDoc"));
        col.Add(c.txtChkDocumento()->text(), QStringLiteral("ChkNumDoc"));
        // State 1 is the one FilasTalonesRemesa shows for a document that passes its check. The
        // builder gives it whatever state the document had before.
        col.Add(1, QStringLiteral("Estado"));
        return col;
    });
}

// Returns true only after the commit. An early return leaves t uncommitted, so the customer and
// account changes made up to then are undone with it, and the form keeps its old caption.
bool CTalonesCtrl::GrabarTalon(QWidget* frm, const QList<LineaReferencia>* referencias)
{
    return withSource("CTalonesCtrl.GrabarTalon", [&] {
        ControlesFichaTalon c(frm);
        CClientesDB clientes;
        CTalonesDB talones;
        TransaccionBD t;

        Coleccion colCliente = ContruirColCliente(frm);
        clientes.UpdateCliente(colCliente);
        // Read from the customer collection after UpdateCliente and then copied into the
        // account's, so both are stored under one code.
        const QString codigo = colCliente.text(kCodCliente);

        Coleccion colCuenta = ConstruirColCuenta(frm);
        colCuenta.set(kCodCliente, codigo);
        const QString cuenta = colCuenta.text(QStringLiteral("Cuenta"));
        // Two cases need the write: an account nobody has, and one that exists but isn't tied to
        // this customer. If customer A already has the account and it is now entered for B, the
        // first test finds it, the second doesn't, and Updatecuenta runs.
        if (!clientes.blnExisteCuenta(cuenta) || !clientes.blnExisteCuentaCliente(codigo, cuenta)) {
            if (clientes.Updatecuenta(colCuenta) == 0)
                return false; // gave up on key clashes; rolled back
        }
        // Looked up only now, because an account added just above had no id before.
        const double idCuenta = clientes.ObtieneIdCuenta(codigo, cuenta);
        // Runs for accounts that skipped Updatecuenta too, so a changed IBAN on the form still
        // reaches them.
        clientes.UpdateIBAN(c.lblIBAN()->text(), idCuenta);

        Coleccion colTalon = ConstruirColTalon(frm);
        colTalon.set(QStringLiteral("IdCtaCliente"), idCuenta == 0 ? QVariant() : QVariant(idCuenta));
        // An empty caption gives 0 and leads to an insert; a caption of 125 gives 125 and leads to
        // an update.
        double id = Valor::Numero(colTalon.Item(QStringLiteral("IdTalon")));
        const bool nuevo = id == 0;
        if (nuevo) {
            id = talones.InsertTalon(colTalon);
            if (id == 0)
                return false;
        } else if (!talones.UpdateTalon(colTalon)) {
            return false;
        }
        // A null pointer skips the reference lines, while an empty list is still passed on. The
        // step needs the id from the insert and must come before the commit to share the
        // transaction.
        if (referencias != nullptr)
            guardarReferencias(id, *referencias);
        t.commit();
        // Set only after the commit, so a failed save can't leave an unstored id on the form.
        // Saving the same form again then updates instead of inserting. The cast keeps all the
        // digits: QString::number on the double 1234567 would give 1.23457e+06.
        if (nuevo)
            c.lblCodTalon()->setText(QString::number(qint64(id)));
        return true;
    });
}

// Returns the document's id, or 0 when a step gives up before the commit. The caller's own
// collection gets its IdCtaCliente changed, even if the save then fails. With blnAsignarCta it
// must also bring Cliente, CCC, IBAN and NombreCliente.
double CTalonesCtrl::GrabarTalonAUTO(Coleccion& colDatosTalon, bool blnAsignarCta)
{
    return withSource("CTalonesCtrl.GrabarTalonAUTO", [&] {
        CClientesDB clientes;
        CTalonesDB talones;
        TransaccionBD t;
        if (blnAsignarCta) {
            const QString cliente = colDatosTalon.text(QStringLiteral("Cliente"));
            const QString ccc = colDatosTalon.text(QStringLiteral("CCC"));
            const QString iban = colDatosTalon.text(QStringLiteral("IBAN"));
            // A customer already stored is left alone: the collection built here has blank contact
            // data, which must not replace what is stored.
            if (!clientes.blnExisteCliente(cliente)) {
                const QString nombre = colDatosTalon.text(QStringLiteral("NombreCliente"));
                Coleccion colCliente;
                colCliente.Add(cliente, kCodCliente);
                // A blank name is replaced by the customer's code, so the new customer has
                // something to be shown by.
                colCliente.Add(nombre.trimmed().isEmpty() ? cliente : nombre, QStringLiteral("Nombre"));
                for (const char* item : {"Referencia", "Telefono", "Movil", "Email"})
                    colCliente.Add(QString(), QString::fromLatin1(item));
                clientes.UpdateCliente(colCliente);
            }
            Coleccion colCuenta;
            colCuenta.Add(cliente, kCodCliente);
            colCuenta.Add(ccc, QStringLiteral("Cuenta"));
            colCuenta.Add(iban, QStringLiteral("IBAN"));
            // Updatecuenta runs only when the customer lacks this account, and its 0 ends the save
            // without a commit.
            if (!clientes.blnExisteCuentaCliente(cliente, ccc) && clientes.Updatecuenta(colCuenta) == 0)
                return 0.0;
            const double idCuenta = clientes.ObtieneIdCuenta(cliente, ccc);
            clientes.UpdateIBAN(iban, idCuenta);
            colDatosTalon.set(QStringLiteral("IdCtaCliente"), idCuenta);
        } else {
            colDatosTalon.set(QStringLiteral("IdCtaCliente"), QVariant());
        }

        double id = Valor::Numero(colDatosTalon.Item(QStringLiteral("IdTalon")));
        if (id != 0) {
            if (!talones.UpdateTalon(colDatosTalon))
                return 0.0;
        } else {
            id = talones.InsertTalon(colDatosTalon);
            if (id == 0)
                return 0.0;
        }
        t.commit();
        return id;
    });
}

// Tells whether a stored 90 document differs from what MostrarTalon shows, since the form marks
// the bearer option for that code whatever was stored. A stored S or an empty value gives true; N,
// another code or a missing document gives false.
bool CTalonesCtrl::PortadorPorGrabar(double dblIdTalon)
{
    return withSource("CTalonesCtrl.PortadorPorGrabar", [&] {
        Recordset rs = CTalonesDB().GetTalon(dblIdTalon);
        if (rs.isNull() || rs.Eof())
            return false;
        return prefijoEn(Valor::Texto(rs.value(QStringLiteral("CodDoc"))), {"90"})
               && Valor::Texto(rs.value(QStringLiteral("CobroTimbre"))) != QLatin1String("N");
    });
}

// Returns 0 both when the document is shown and when it isn't found; in the second case the form
// is left untouched. The controls are filled in an order that later steps depend on.
qint32 CTalonesCtrl::MostrarTalon(QWidget* frm, double dblIdTalon, QList<LineaReferencia>* referencias)
{
    return keepingSource("CTalonesCtrl.MostrarTalon", [&] {
        ControlesFichaTalon c(frm);
        CTalonesDB talones;
        Recordset rs = talones.GetTalon(dblIdTalon);
        const ImagenesTalon imagenes = talones.GetImagenesTalon(dblIdTalon);
        if (rs.isNull() || rs.Eof())
            return qint32(0);
        const auto campo = [&rs](const char* alias) { return rs.value(QString::fromLatin1(alias)); };

        c.lblCodTalon()->setText(Valor::Texto(campo("CodTalon")));

        const QVariant idCuenta = campo("CodCtaCliente");
        if (!Valor::EsNulo(idCuenta)) {
            // The account is cut by position into 4, 4, 2 and 10 characters: 12345678901234567890
            // becomes 1234, 5678, 90 and 1234567890. A shorter text leaves the last boxes short or
            // empty.
            const QString cuenta = talones.GetCuenta(Valor::Numero(idCuenta));
            c.txtEntidad()->setText(cuenta.mid(0, 4));
            c.txtOficina()->setText(cuenta.mid(4, 4));
            c.txtDC()->setText(cuenta.mid(8, 2));
            c.txtNumCuenta()->setText(cuenta.mid(10, 10));
        } else {
            // Without an account the boxes are blanked, except that the entity is filled in
            // beforehand unless the remittance type is one of these three.
            const QString tipo = c.mstrTipoRemesa();
            const bool otraEntidad = tipo == QLatin1String("OEN") || tipo == QLatin1String("OET")
                                     || tipo == QLatin1String("SR");
            c.txtEntidad()->setText(otraEntidad ? QString() : QStringLiteral("9163"));
            c.txtOficina()->setText(QString());
            c.txtDC()->setText(QString());
            c.txtNumCuenta()->setText(QString());
        }

        const QVariant importe = campo("Importe");
        // Kept apart from the amount itself, so that a null shows as blank in figures and in
        // words, while a stored zero is still written out.
        const bool sinImporte = Valor::EsNulo(importe);
        const Importe cantidad = Importe::deEuros(Valor::Numero(importe));
        c.txtNumImporte()->setText(sinImporte ? QString() : cantidad.formato(QStringLiteral("#,##0.#0")));
        c.lblPagueseA()->setText(descripcionEmpresa());
        c.lblLetImporte()->setText(
            sinImporte ? QString()
                       : Globals::strImporteEnLetra(cantidad.formato(QStringLiteral("#0.00")), 0, 2, QStringLiteral("euro"),
                                                    QStringLiteral("céntimo"), 1, 1)
                             .toUpper());
        // Reads the entity box, so it must come after the account boxes are filled.
        c.lblDescBanco()->setText(talones.GetNombreBanco(c.txtEntidad()->text()));

        c.txtNumDoc()->setText(Valor::Texto(campo("NumDoc")));
        c.txtChkDocumento()->setText(Valor::Texto(campo("ChkDoc")));
        const QVariant codDoc = campo("CodDoc");
        const QString codigo = Valor::Texto(codDoc);
        c.fijarTextoCodDoc(codigo);
        c.txtChkCodDoc()->setText(Valor::Texto(campo("CCDoc")));

        // The date and the options last: the code's handlers have set them.
        const QVariant fechaVto = campo("FechaVto");
        const QDate fecha = Valor::EsNulo(fechaVto) ? Reloj::hoy() : ValoresDatos::fechaDeBD(fechaVto);
        const QString timbre = Valor::Texto(campo("CobroTimbre"));
        // A stored value other than N or S changes neither option.
        const auto marcarOpcion = [&] {
            if (timbre == QLatin1String("N"))
                c.optAlPortador()->setChecked(true);
            else if (timbre == QLatin1String("S"))
                c.optOtros()->setChecked(true);
        };
        if (Valor::EsNulo(codDoc)) {
            c.fijarTextoCodDoc(QString());
            c.dtpFecha()->setEnabled(true);
            c.dtpFecha()->setDate(fecha);
            c.optAlPortador()->setEnabled(true);
            c.optOtros()->setEnabled(true);
        } else if (prefijoEn(codigo, {"82", "91", "83", "77"})) {
            c.dtpFecha()->setDate(fecha);
            marcarOpcion();
        } else if (prefijoEn(codigo, {"90"})) {
            // No choice for this code, whatever was stored: its options are disabled.
            c.dtpFecha()->setDate(fecha);
            c.optAlPortador()->setChecked(true);
            c.optAlPortador()->setEnabled(false);
            c.optOtros()->setEnabled(false);
        } else {
            c.dtpFecha()->setDate(fecha);
            c.optAlPortador()->setEnabled(false);
            c.optOtros()->setEnabled(false);
        }
        // The date control holds today when no date is stored, so this control is shown to mark
        // that case.
        c.picTapaFecha()->setVisible(Valor::EsNulo(fechaVto));

        // The form shows just the first line, while the whole list goes to the caller. With no
        // stored lines, the caller's list and these three boxes keep what they held.
        if (talones.TieneReferencias(dblIdTalon) > 0) {
            Recordset lineas = talones.GetMultireferenciasTalon(dblIdTalon, 0);
            if (!lineas.isNull() && !lineas.Eof()) {
                c.txtNumFactura()->setText(Valor::Texto(lineas.value(QStringLiteral("NumFact"))));
                c.txtConceptoFactura()->setText(Valor::Texto(lineas.value(QStringLiteral("Concepto"))));
                const QVariant importeLinea = lineas.value(QStringLiteral("Importe"));
                c.txtImporteFactura()->setText(
                    Valor::EsNulo(importeLinea)
                        ? QString()
                        : Importe::deEuros(importeLinea.toDouble()).formato(QStringLiteral("#,##0.#0")));
                if (referencias != nullptr)
                    *referencias = GetMultiReferencias(dblIdTalon);
            }
        }

        Recordset cliente = talones.GetDatosClienteTalon(dblIdTalon);
        if (!cliente.isNull() && !cliente.Eof()) {
            c.txtClaveCli()->setText(Valor::Texto(cliente.value(QStringLiteral("CodCliente"))));
            c.txtNombreCli()->setText(Valor::Texto(cliente.value(QStringLiteral("NombreCli"))));
            c.txtReferenciaCli()->setText(Valor::Texto(cliente.value(QStringLiteral("ReferenciaCli"))));
            c.txtTelefonoCli()->setText(Valor::Texto(cliente.value(QStringLiteral("TlfnoCli"))));
            c.txtMovilCli()->setText(Valor::Texto(cliente.value(QStringLiteral("MovilCli"))));
            c.txtEmailCli()->setText(Valor::Texto(cliente.value(QStringLiteral("EmailCli"))));
        }

        // Needs both an image record and a name in it.
        c.CmdVerDoc()->setEnabled(imagenes.existe && !Valor::EsNulo(imagenes.NombreImg));
        return qint32(0);
    });
}
