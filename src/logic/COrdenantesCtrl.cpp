/*
 * Serves the windows that maintain companies, their bank accounts and the users' rights on those
 * accounts. Reads go from COrdenantesDB through a Recordset into row lists, combos or the controls
 * of a window. Saves go the other way: the typed text is checked, gathered in a Coleccion under
 * field names and handed to the database class, which gives the result. Two private helpers leave
 * results in members, ValidaCamposObligatorios for the message of Updateordenante and
 * Separar_cuenta for Load_datos_Cuenta, so each must run before its values are read. Company and
 * user come from global variables where a method takes no parameter for them.
 */
#include "COrdenantesCtrl.h"

#include "CTalonesDB.h"
#include "CUsuariosCtrl.h"
#include "COrdenantesDB.h"
#include "CodePage.h"
#include "Coleccion.h"
#include "ControlesCuentaEmpresa.h"
#include "ControlesFichaEmpresa.h"
#include "DigitosControl.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kBancoPropio = QStringLiteral("9163");

QString texto(const Recordset& rs, const char* alias)
{
    return Valor::Texto(rs.value(QString::fromLatin1(alias)));
}

/// An information box titled as the company maintenance.
void avisoEmpresas(const QString& mensaje)
{
    MsgBox::Show(mensaje, vb::vbOKOnly | vb::vbInformation, LoadResString(10621));
}

/// Writes two columns of the rows with drawing off, locks the grid and makes
/// (1, 1) the active cell when there are rows.
template <typename Fila>
void llenarBloqueada(fpSpread* grid, const QList<Fila>& filas, QString Fila::*col1, QString Fila::*col2)
{
    // Dropping the rows first clears the old text, so a shorter or empty list leaves nothing of
    // the previous one behind.
    grid->setMaxRows(0);
    grid->setReDraw(false);
    grid->setMaxRows(int(filas.size()));
    // Grid rows start at 1 and list positions at 0, hence n - 1: row 1 shows filas.at(0).
    for (int n = 1; n <= int(filas.size()); ++n) {
        grid->SetText(1, n, filas.at(n - 1).*col1);
        grid->SetText(2, n, filas.at(n - 1).*col2);
    }
    grid->setReDraw(true);
    // Column -1 with row -1 addresses the whole sheet, so the lock that follows covers all its
    // cells and not just the current one.
    grid->setCol(-1);
    grid->setRow(-1);
    grid->setLock(true);
    if (!filas.isEmpty()) {
        // Moves the current cell off the whole-sheet setting, so that later property changes on
        // the grid touch one cell. With no rows there is no cell (1, 1) to go to, and the setting
        // stays at -1.
        grid->setRow(1);
        grid->setCol(1);
        grid->SetActiveCell(1, 1);
    }
}

} // namespace

// Combos and lookups. ----------------------------------------------------------

bool COrdenantesCtrl::Carga_combo_ordenantes(QComboBox* cmb, qint32 lngUsuario)
{
    return keepingSource("COrdenantesCtrl.Carga_combo_ordenantes", [&] {
        Recordset rs = COrdenantesDB().GetordenanteUsuario(lngUsuario);
        // The combo is emptied even when no recordset comes back, so companies of another user
        // never remain in it.
        cmb->clear();
        if (!rs.isNull()) {
            for (; !rs.Eof(); rs.MoveNext()) {
                const QVariant nombre = rs.value(QStringLiteral("Descripcion"));
                // An item without a name could not be told apart by the user, so a Null name is
                // skipped. The loop header still advances the recordset on continue.
                if (Valor::EsNulo(nombre))
                    continue;
                cmb->addItem(nombre.toString(), texto(rs, "idordenante"));
            }
        }
        return false;
    });
}

bool COrdenantesCtrl::Carga_combo_cuentas_ordenantes(QComboBox* cmb)
{
    return keepingSource("COrdenantesCtrl.Carga_combo_cuentas_ordenantes", [&] {
        // The company is taken from the global gstrIdOrdenante, which must be set before the combo
        // is loaded.
        Recordset rs = COrdenantesDB().GetCuentasordenantesAsoc(gstrIdOrdenante);
        cmb->clear();
        if (!rs.isNull()) {
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString cuenta = texto(rs, "IdCuenta");
                // The dotted text is only for display. Code that needs the stored account must
                // read the item data.
                cmb->addItem(TextoCuenta::conPuntos(cuenta), cuenta);
            }
        }
        return false;
    });
}

QString COrdenantesCtrl::GetIDordenante(const QString& strDescripcion)
{
    return withSource("CordenantesCtrl.GetIDordenante", [&] {
        Recordset rs = COrdenantesDB().GetIDordenante(strDescripcion);
        // An unknown name gives an empty id instead of a failure, so the caller has to test for
        // it. GetDescOrdenante answers an unknown id in the same manner.
        if (rs.isNull() || rs.Eof())
            return QString();
        return texto(rs, "strIdordenante");
    });
}

QString COrdenantesCtrl::GetDescOrdenante(const QString& strIdOrdenante)
{
    return withSource("CordenantesCtrl.GetDescOrdenante", [&] {
        Recordset rs = COrdenantesDB().GetDescOrdenante(strIdOrdenante);
        if (rs.isNull() || rs.Eof())
            return QString();
        return texto(rs, "strNombre");
    });
}

// Companies. -------------------------------------------------------------------

QList<COrdenantesCtrl::FilaEmpresa> COrdenantesCtrl::FilasEmpresas(bool blnAsociado)
{
    return withSource("CordenantesCtrl.LoadSpreadordenantesUsuario", [&] {
        QList<FilaEmpresa> filas;
        COrdenantesDB db;
        Recordset rs = blnAsociado ? db.GetordenanteUsuario(glngIdUsuario) : db.Getordenantes();
        if (rs.isNull())
            return filas;
        // The two queries name the id column differently, so the alias must follow the same flag
        // as the query. The name column is called Descripcion in both.
        const char* id = blnAsociado ? "idordenante" : "strIdordenante";
        for (; !rs.Eof(); rs.MoveNext())
            filas << FilaEmpresa{texto(rs, id), texto(rs, "Descripcion")};
        rs.Close();
        return filas;
    });
}

void COrdenantesCtrl::LoadSpreadordenantesUsuario(fpSpread* Myspread, bool blnAsociado)
{
    Myspread->setMaxRows(0);
    llenarBloqueada(Myspread, FilasEmpresas(blnAsociado), &FilaEmpresa::id, &FilaEmpresa::nombre);
}

bool COrdenantesCtrl::Deleteordenante(const QString& strIdOrdenante)
{
    // The right to administer is checked before the database is asked, so a user without it learns
    // nothing about the company's remittances or cheques. Each of the two guards then stops with
    // its own message, and the delete is reached only when both find nothing. A false result
    // therefore means either a refusal already shown to the user or a delete that the database
    // class answered with false.
    return withSource("CordenantesCtrl.Deleteordenante", [&] {
        CUsuariosCtrl::exigirAdministracion("CordenantesCtrl.Deleteordenante");
        const QString titulo = QStringLiteral("Eliminar Empresa");
        COrdenantesDB db;
        if (db.blnExiste_Asoc_ordenante_Remesa(strIdOrdenante)) {
            MsgBox::Show(QStringLiteral("No se puede eliminar la Empresa porque tiene Remesas Asociadas"),
                         vb::vbOKOnly | vb::vbInformation, titulo);
            return false;
        }
        if (CTalonesDB().blnExisteTalonBolsaParaOrdenante(strIdOrdenante)) {
            MsgBox::Show(QStringLiteral("No se puede eliminar la Empresa porque tiene Talones Asociados"),
                         vb::vbOKOnly | vb::vbInformation, titulo);
            return false;
        }
        return db.Deleteordenante(strIdOrdenante);
    });
}

bool COrdenantesCtrl::ValidaCamposObligatorios(QWidget* Myform)
{
    return keepingSource("COrdenantesCtrl.ValidaCamposObligatorios", [&] {
        const ControlesFichaEmpresa c = ControlesFichaEmpresa::de(Myform);
        // Cleared first, so that a name left by an earlier failed check is not shown again. Only
        // the first blank field is reported, and text made of blanks counts as blank. The names
        // end in a space because Updateordenante puts them at the end of its message.
        mstrCampoObligatorio.clear();
        if (c.txtCIF->text().trimmed().isEmpty())
            mstrCampoObligatorio = QStringLiteral("el Id de Empresa ");
        else if (c.txtNombre->text().trimmed().isEmpty())
            mstrCampoObligatorio = QStringLiteral("el Nombre de Empresa ");
        else
            return true;
        c.txtCIF->setFocus();
        return false;
    });
}

bool COrdenantesCtrl::blnValidaCIF(QWidget* Myform)
{
    const ControlesFichaEmpresa c = ControlesFichaEmpresa::de(Myform);
    // The NIF check gets a variable of its own and the CIF check reads the box again, so the
    // second does not depend on what the first did to nif. One of the two accepting the text is
    // enough.
    QString nif = c.txtCIF->text().trimmed();
    if (!Globals::blnValidarNIF(nif) && !Globals::blnValidarCIF(c.txtCIF->text().trimmed()))
        return false;
    // Only an accepted id is rewritten in upper case. Surrounding blanks stay in the box, and
    // IdOrdenanteGuardado removes them when the key is built.
    c.txtCIF->setText(c.txtCIF->text().toUpper());
    return true;
}

bool COrdenantesCtrl::Updateordenante(QWidget* Myform)
{
    return withSource("CordenantesCtrl.Updateordenante", [&] {
        // The order matters: the mandatory check fills mstrCampoObligatorio for the message, and
        // it keeps an empty id from being reported as a wrong one.
        if (!ValidaCamposObligatorios(Myform)) {
            avisoEmpresas(LoadResString(10630) + mstrCampoObligatorio);
            return false;
        }
        if (!blnValidaCIF(Myform)) {
            avisoEmpresas(LoadResString(10629));
            return false;
        }
        const ControlesFichaEmpresa c = ControlesFichaEmpresa::de(Myform);
        Coleccion strCordenante;
        // The key goes through IdOrdenanteGuardado so that it equals the one callers use in their
        // existence checks. The other fields are trimmed but keep their case. The imported mark is
        // not among the values, so this save does not hand it on.
        strCordenante.Add(IdOrdenanteGuardado(c.txtCIF->text()), QStringLiteral("strIdordenante"));
        strCordenante.Add(c.txtNombre->text().trimmed(), QStringLiteral("strNombre"));
        strCordenante.Add(c.txtPlaza->text().trimmed(), QStringLiteral("strPlaza"));
        strCordenante.Add(c.txtNumero->text().trimmed(), QStringLiteral("strNumero"));
        strCordenante.Add(c.txtLocalidad->text().trimmed(), QStringLiteral("strLocalidad"));
        strCordenante.Add(c.txtRepresentante->text().trimmed(), QStringLiteral("strRepresentante"));
        strCordenante.Add(c.txtDomicilio->text().trimmed(), QStringLiteral("strDomicilio"));
        return COrdenantesDB().Updateordenante(strCordenante);
    });
}

QString COrdenantesCtrl::IdOrdenanteGuardado(const QString& strTecleado)
{
    // The key is stored as the check read it: without blanks, upper case.
    return strTecleado.trimmed().toUpper();
}

void COrdenantesCtrl::LoadDatosordenante(QWidget* Myform, const QString& Idordenante)
{
    withSource("CordenantesCtrl.LoadDatosordenante", [&] {
        const ControlesFichaEmpresa c = ControlesFichaEmpresa::de(Myform);
        Recordset rs = COrdenantesDB().GetDatosordenante(Idordenante);
        // When the company is not found the window keeps what it showed before, and the caller
        // gets no sign of it. A caller that needs an empty form must clear it itself.
        if (rs.isNull() || rs.Eof())
            return;
        c.txtCIF->setText(texto(rs, "strIdordenante"));
        c.txtNombre->setText(texto(rs, "strNombre"));
        c.txtPlaza->setText(texto(rs, "strPlaza"));
        c.txtLocalidad->setText(texto(rs, "strLocalidad"));
        c.txtNumero->setText(texto(rs, "strNumero"));
        c.txtRepresentante->setText(texto(rs, "strNombreRepresentante"));
        c.txtDomicilio->setText(texto(rs, "strDomicilioRepresentante"));
        c.ChkImportado->setCheckState(Valor::Numero(rs.value(QStringLiteral("intImportada"))) != 0 ? Qt::Checked
                                                                                                 : Qt::Unchecked);
        rs.Close();
    });
}

bool COrdenantesCtrl::LoadDatosordenanteMant(QWidget* frm, const QString& strIdEmpresa)
{
    return keepingSource("COrdenantesCtrl.LoadDatosordenanteMant", [&] {
        const ControlesCuentaEmpresa c = ControlesCuentaEmpresa::de(frm);
        Recordset rs = COrdenantesDB().GetDatosordenante(strIdEmpresa);
        if (rs.isNull() || rs.Eof())
            return false;
        c.lblIdOrdenante->setText(texto(rs, "strIdordenante"));
        c.lblNombre->setText(texto(rs, "strNombre"));
        c.ChkImportado->setCheckState(Valor::Numero(rs.value(QStringLiteral("intImportada"))) == 1 ? Qt::Checked
                                                                                                 : Qt::Unchecked);
        return false;
    });
}

Recordset COrdenantesCtrl::Getordenante(const QString& Idordenante, const QString& IdCuenta)
{
    Q_UNUSED(IdCuenta);
    return withSource("CordenantesCtrl.Getordenante", [&] { return COrdenantesDB().GetDatosordenante(Idordenante); });
}

// Company accounts. -------------------------------------------------------------

QList<COrdenantesCtrl::FilaCuentaEmpresa> COrdenantesCtrl::FilasCuentas(const QString& strIdOrdenante, bool blnAsoc)
{
    return withSource("CordenantesCtrl.LoadsprCuentas", [&] {
        QList<FilaCuentaEmpresa> filas;
        COrdenantesDB db;
        Recordset rs = blnAsoc ? db.GetCuentasordenantesAsoc(strIdOrdenante) : db.GetCuentasordenantes(strIdOrdenante);
        if (rs.isNull())
            return filas;
        // Column 1 holds the account with its dots, so code that reads the grid back must strip
        // them, as ActuaCuenta does through Quitar_separadores_cuenta.
        for (; !rs.Eof(); rs.MoveNext())
            filas << FilaCuentaEmpresa{TextoCuenta::conPuntos(texto(rs, "IdCuenta")), texto(rs, "Idordenante")};
        return filas;
    });
}

void COrdenantesCtrl::LoadsprCuentas(fpSpread* sprCuenta, const QString& strIdOrdenante, bool blnAsoc)
{
    llenarBloqueada(sprCuenta, FilasCuentas(strIdOrdenante, blnAsoc), &FilaCuentaEmpresa::cuenta,
                    &FilaCuentaEmpresa::ordenante);
}

void COrdenantesCtrl::Load_datos_Cuenta(const QString& strCuenta, const QString& strIdOrdenante, QWidget* myfrm)
{
    withSource("CordenantesCtrl.Load_datos_Cuenta", [&] {
        const ControlesCuentaEmpresa c = ControlesCuentaEmpresa::de(myfrm);
        Recordset rs = COrdenantesDB().GetCuentaordenante(strCuenta, strIdOrdenante);
        if (rs.isNull() || rs.Eof())
            return;
        // The split fills the four members that are copied into the boxes below, so it must come
        // before them. The early return above keeps parts of an earlier account from being shown
        // when this one is not found.
        Separar_cuenta(texto(rs, "IdCuenta"));
        c.txtIBAN->setText(texto(rs, "Iban").trimmed());
        c.txtEntidad->setText(mstrEntidad);
        c.txtOficina->setText(mstrOficina);
        c.txtDC->setText(mstrDC);
        c.txtCuenta->setText(mstrCuenta);
        c.txtalias->setText(texto(rs, "alias"));
        c.txtDescCta->setText(texto(rs, "descripcion"));
    });
}

// Expects the stored account of 20 characters without separators. 00112233445566778899 gives 0011,
// 2233, 44 and 5566778899. The last part is taken from the right, so a shorter text would repeat
// characters already given to the parts before it.
void COrdenantesCtrl::Separar_cuenta(const QString& strCuenta)
{
    mstrEntidad = strCuenta.mid(0, 4);
    mstrOficina = strCuenta.mid(4, 4);
    mstrDC = strCuenta.mid(8, 2);
    mstrCuenta = strCuenta.right(10);
}

QString COrdenantesCtrl::Quitar_separadores_cuenta(const QString& strCuenta)
{
    return TextoCuenta::sinSeparadores(strCuenta);
}

bool COrdenantesCtrl::ActuaCuenta(QWidget* Myform, const QString& strAuxCuenta, const QString& strCuentaFilaActiva)
{
    return withSource("CordenantesCtrl.ActuaCuenta", [&] {
        const ControlesCuentaEmpresa c = ControlesCuentaEmpresa::de(Myform);
        // The four parts are read as typed, without trimming, so a stray blank fails the length or
        // the digit test instead of being stored.
        const QString E = c.txtEntidad->text();
        const QString O = c.txtOficina->text();
        const QString D = c.txtDC->text();
        const QString N = c.txtCuenta->text();
        const QString cuenta = E + O + D + N;
        const QString ordenante = c.lblIdOrdenante->text();
        // Shows the message, moves the focus to the box to correct and returns false, so each
        // check can end the save in a single statement.
        const auto rechazar = [&](const QString& mensaje, QLineEdit* foco) {
            avisoEmpresas(mensaje);
            foco->setFocus();
            return false;
        };

        // Parts of the wrong length would store an account of another shape.
        bool veinteDigitos = E.size() == 4 && O.size() == 4 && D.size() == 2 && N.size() == 10;
        // The range is compared by hand because QChar::isDigit also accepts digits of other
        // scripts, which must not reach a stored account.
        for (const QChar ch : cuenta)
            veinteDigitos = veinteDigitos && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        // The shape is tested first, so the control digits are computed only from an 8-digit bank
        // and branch and a 10-digit number. The typed pair has to equal the computed one.
        if (!veinteDigitos || Globals::strDigitosControl(E + O, N) != D.trimmed())
            return rechazar(LoadResString(10108), c.txtEntidad);
        // The list restricts only accounts of kBancoPropio. The full number N is passed and the
        // check looks at its first three digits.
        if (!Comprobar_cuenta_zelvarone(E, N, strAuxCuenta))
            return rechazar(LoadResString(11200), c.txtEntidad);
        // Twenty zeros satisfy the length and digit tests, so they need a refusal of their own.
        if (cuenta == QString(20, QLatin1Char('0')))
            return rechazar(LoadResString(10108), c.txtEntidad);
        // As in the customer window: checked and stored trimmed and in upper case.
        const QString iban = c.txtIBAN->text().trimmed().toUpper();
        // The IBAN is optional: a blank one passes and is stored blank. Otherwise it must equal
        // what strDigitosIBAN gives for the 20 digits just checked, which is why this comes after
        // the account checks.
        if (!iban.isEmpty() && Globals::strDigitosIBAN(cuenta) != iban)
            return rechazar(QStringLiteral("Código IBAN no válido"), c.txtIBAN);

        COrdenantesDB db;
        // The account is looked up for this company, so the question appears only when this
        // company already has it. Any answer but Yes leaves the data as it was.
        const bool existia = db.Existe_Cuenta_ordenante(cuenta, ordenante) != 0;
        if (existia
            && MsgBox::Show(QStringLiteral("La cuenta ya existe. ¿Desea Actualizarla?"),
                            vb::vbYesNo | vb::vbQuestion, QStringLiteral("Actualizacion de cuentas"))
                   != vb::vbYes)
            return false;

        Coleccion strCCuenta;
        strCCuenta.Add(cuenta, QStringLiteral("strIdCuenta"));
        strCCuenta.Add(ordenante, QStringLiteral("strIdordenante"));
        strCCuenta.Add(iban, QStringLiteral("IBAN"));
        strCCuenta.Add(c.txtalias->text(), QStringLiteral("strAliasCuenta"));
        strCCuenta.Add(c.txtDescCta->text(), QStringLiteral("strDescCuenta"));

        // Two conditions mark an edit: the cmdAltaCuentas button is enabled and the active row has
        // text. The row text carries dots, so they are removed before it is compared with the
        // typed digits.
        const bool editando = c.cmdAltaCuentas->isEnabled() && !strCuentaFilaActiva.isEmpty();
        const QString antigua = editando ? Quitar_separadores_cuenta(strCuentaFilaActiva) : QString();
        // An account that exists was confirmed above: it is updated as typed,
        // whether it was typed anew or over another grid row.
        if (existia)
            return db.blnModificarCuenta(strCCuenta, QString());
        // Reached only for an account the company does not have yet. If the active row holds
        // account A and B was typed, A is renumbered to B and no second account is added. Outside
        // an edit the same B is inserted as new.
        if (editando && antigua != cuenta)
            return db.blnRenumerarCuenta(strCCuenta, antigua);
        return db.blninsertarCuenta(strCCuenta, QString());
    });
}

bool COrdenantesCtrl::ActuaCuenta(QWidget* Myform, const QString& strAuxCuenta)
{
    const QString filaActiva = withSource("CordenantesCtrl.ActuaCuenta", [&] {
        const fpSpread* grid = ControlesCuentaEmpresa::de(Myform).sprCuenta;
        const int fila = grid->ActiveRow();
        // A row number of 0 or less means no active row. The empty text then tells the other
        // overload that nothing is being edited, so a new account is inserted and none is
        // renumbered.
        return fila > 0 ? grid->GetText(1, fila) : QString();
    });
    return ActuaCuenta(Myform, strAuxCuenta, filaActiva);
}

bool COrdenantesCtrl::DeleteCuenta(QWidget* Myform)
{
    return withSource("CordenantesCtrl.DeleteCuenta", [&] {
        const ControlesCuentaEmpresa c = ControlesCuentaEmpresa::de(Myform);
        const QString cuenta = c.txtEntidad->text() + c.txtOficina->text() + c.txtDC->text() + c.txtCuenta->text();
        const QString ordenante = c.lblIdOrdenante->text();
        COrdenantesDB db;
        // Existence is tested before the count. In the other order, an unknown account typed for a
        // company with a single account would bring up the last-account message.
        if (db.Existe_Cuenta_ordenante(cuenta, ordenante) == 0)
            return false;
        // The company must keep at least one account: with two the delete goes ahead, with one the
        // user gets the message and nothing is deleted.
        if (db.Count_Cuentas_ordenante(ordenante) > 1)
            return db.blnDeleteCuenta(cuenta, ordenante);
        MsgBox::Show(LoadResString(11135) + kCRLF + LoadResString(11224), vb::vbOKOnly | vb::vbInformation,
                     LoadResString(11225));
        return false;
    });
}

bool COrdenantesCtrl::Comprobar_cuenta_zelvarone(const QString& strEntidad, const QString& strCuenta,
                                                 const QString& strAuxCuentas)
{
    // Without a list there is nothing to compare, and accounts of other banks are not subject to
    // it, so both cases pass.
    if (strAuxCuentas.isEmpty() || strEntidad != kBancoPropio)
        return true;
    const QString principio = strCuenta.left(3);
    // With the list "012~345~" the number 0123456789 passes on "012" and 9993456789 is refused.
    // The closing "~" yields a last empty piece, which matches no number of ten digits.
    const QStringList prefijos = strAuxCuentas.split(QLatin1Char('~'));
    for (const QString& prefijo : prefijos)
        if (prefijo.left(3) == principio)
            return true;
    return false;
}

QString COrdenantesCtrl::Rellenar_strcuentas()
{
    return keepingSource("COrdenantesCtrl.Rellenar_strcuentas", [&] {
        const QString ruta = gstrFicheroCuentasValidas.trimmed();
        // Without a usable path the user is told and the result is empty, a list with which
        // Comprobar_cuenta_zelvarone accepts every account. A file that exists but cannot be
        // opened is treated as a failure instead.
        if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
            MsgBox::Show(QStringLiteral("No se ha definido un ini para la comprobación de cuentas Validas"),
                         vb::vbOKOnly | vb::vbInformation, QStringLiteral("Validación de cuenta"));
            return QString();
        }
        QFile fichero(ruta);
        if (!fichero.open(QIODevice::ReadOnly))
            throw Failure(ErrNum::FileNotFound, QStringLiteral("COrdenantesCtrl.Rellenar_strcuentas"),
                          QStringLiteral("No se encontró el archivo"));
        const QStringList lineas = CodePage::deWindows1252(fichero.readAll()).split(QLatin1Char('\n'));
        QString lista;
        for (QString linea : lineas) {
            if (linea.endsWith(QLatin1Char('\r')))
                linea.chop(1);
            // Only the text after the first "=" counts. Lines without one, such as section headers
            // and blank lines, are skipped, and the name on the left is ignored.
            const qsizetype igual = linea.indexOf(QLatin1Char('='));
            if (igual < 0)
                continue;
            const QString prefijo = linea.mid(igual + 1).trimmed();
            // "~" separates the list's prefixes: inside one it would make others.
            if (prefijo.contains(QLatin1Char('~')))
                continue;
            // A prefix longer than three characters stops the whole reading, so no partial list is
            // returned. Cutting it would let in more accounts than the file states.
            if (prefijo.size() > 3)
                throw Failure(ErrNum::InvalidCall, QStringLiteral("COrdenantesCtrl.Rellenar_strcuentas"),
                              QStringLiteral("Argumento o llamada a procedimiento no válida"));
            // Shorter prefixes are filled with zeros on the left, since the check compares three
            // characters: a line with the value 7 adds "007~".
            lista += prefijo.rightJustified(3, QLatin1Char('0')) + QLatin1Char('~');
        }
        return lista;
    });
}

// The users' rights on company accounts. ---------------------------------------

bool COrdenantesCtrl::DeleteAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta)
{
    // An empty IdCuenta is handed on as it is. Unlike UpdateAsociacion, this method does not go
    // through the company's accounts itself.
    return withSource("CordenantesCtrl.DeleteAsociacion",
                      [&] { return COrdenantesDB().DeleteAsociacion(IdUsuario, Idordenante, IdCuenta); });
}

bool COrdenantesCtrl::UpdateAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta)
{
    return withSource("CordenantesCtrl.UpdateAsociacion", [&] {
        COrdenantesDB db;
        // With an account, just that link is written. With an empty one, the company's accounts
        // are read and the user is linked to each of them in turn.
        if (!IdCuenta.isEmpty())
            return db.UpdateAsociacion(IdUsuario, Idordenante, IdCuenta);
        // Stays false when the company has no accounts, since then no link is written.
        bool resultado = false;
        Recordset rs = db.GetCuentasordenantes(Idordenante);
        if (rs.isNull())
            return resultado;
        for (; !rs.Eof(); rs.MoveNext())
            resultado = db.UpdateAsociacion(IdUsuario, Idordenante, texto(rs, "IdCuenta"));
        return resultado;
    });
}

bool COrdenantesCtrl::ExisteAsociacionUsuarioCuenta(qint32 IdUsuario, const QString& Idordenante,
                                                    const QString& IdCuenta)
{
    return withSource("CordenantesCtrl.ExisteAsociacionUsuarioCuenta",
                      [&] { return COrdenantesDB().ExisteAsociacionUsuarioCuenta(IdUsuario, Idordenante, IdCuenta); });
}

qint32 COrdenantesCtrl::Count_Cuentas_ordenante(const QString& Idordenante)
{
    // The same count decides in DeleteCuenta whether an account is the company's last.
    return withSource("CordenantesCtrl.Count_Cuentas_ordenante",
                      [&] { return COrdenantesDB().Count_Cuentas_ordenante(Idordenante); });
}
