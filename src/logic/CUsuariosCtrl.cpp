/*
 * Decides who may log on and who may change users, and feeds the user grid, combo, account tree
 * and form. Each operation goes through a CUsuariosDB made for it, while two values outlive the
 * calls: the global glngIdUsuario, the user of the run, and s_cambioPendiente, the code that must
 * choose a new password. A logon sets one or the other, and UpdatePswUser later accepts the
 * pending code as its right to write. Operations that change users or their company links call
 * exigirAdministracion before they write, and it throws when the right is missing.
 */
#include "CUsuariosCtrl.h"

#include "CUsuariosDB.h"
#include "CodificarPassword.h"
#include "Coleccion.h"
#include "Configuracion.h"
#include "ControlesFichaUsuario.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "ImageList.h"
#include "fpSpread.h"
#include "VariablesGlobales.h"
#include "TreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// Static, so it outlives the controller that ran the logon and another instance can finish the
// change. It is filled by a logon that asks for a new password, and emptied by the next attempt,
// by a successful change or by OlvidarCambioPendiente.
QString CUsuariosCtrl::s_cambioPendiente;

namespace {

void aviso(const QString& texto)
{
    MsgBox::Show(texto, vb::vbOKOnly | vb::vbInformation, LoadResString(10618));
}

const QString kBarraInvalida = QStringLiteral("Caracter '|' Inválido. Indique la password de nuevo");

// A null or empty recordset gives an empty string, so the flag tests on its first or last
// character fail and an unknown user has no rights.
QString permisosDe(Recordset rs)
{
    if (rs.isNull() || rs.Eof())
        return QString();
    return Valor::Texto(rs.value(QStringLiteral("strPermisos")));
}

} // namespace

// Logon. ---------------------------------------------------------------------

CUsuariosCtrl::ResultadoLogon CUsuariosCtrl::comprobarLogon(const QString& strusuario, const QString& strContrasena,
                                                           bool conLegado)
{
    // A new attempt cancels any change an earlier one asked for.
    s_cambioPendiente.clear();
    // Kept because the data layer writes the global during the check. With user 7 logged on, an
    // attempt as inactive user 9 moves it from 7 to 9 and back to 7.
    const qint32 previo = glngIdUsuario;
    CUsuariosDB db;
    // The data layer works on a copy that is renewed before the second attempt, so the checks
    // further down still compare the password exactly as it was typed.
    QString copia = strContrasena;
    bool legado = false;
    bool valida = db.blnLogonDB(strusuario, copia);
    // The old stored value is tried only when the current password check fails and the caller
    // allows it; legado then records which of the two let the user in.
    if (!valida && conLegado) {
        copia = strContrasena;
        valida = legado = db.blnLogonOldDB(strusuario, copia);
    }
    // The data layer names the user it found; he becomes the run's user only
    // when every check below has passed.
    const qint32 id = glngIdUsuario;
    glngIdUsuario = previo;
    if (!valida)
        return ResultadoLogon::Rechazado;
    // Tested after the password, so a wrong password gives Rechazado even for an inactive user.
    if (!blnActivo(id))
        return ResultadoLogon::Inactivo;

    const QString porDefecto = Tools::strPasswordAdministrador();
    // An old value counts as damaged when its encoded form, trimmed, is shorter than what was
    // typed. If 8 typed characters encode to 6, then 6 < 8 and a new password is demanded.
    // Passwords accepted by the current check skip this test.
    const bool perdioCaracteres =
        legado && Tools::strCodificarPasswordAnt(strContrasena, porDefecto).trimmed().size() < strContrasena.size();
    if (strContrasena.isEmpty() || strContrasena == porDefecto || perdioCaracteres) {
        // Stored trimmed because UpdatePswUser compares it with a trimmed code. The run's user
        // stays the previous one, so this pending code is what entitles the user to the change.
        s_cambioPendiente = strusuario.trimmed();
        return ResultadoLogon::CambiarPassword;
    }
    // Reached only when password, state and password quality have all passed.
    glngIdUsuario = id;
    return ResultadoLogon::Aceptado;
}

CUsuariosCtrl::ResultadoLogon CUsuariosCtrl::Logon(const QString& strusuario, const QString& strContrasena)
{
    return withSource("CUsuariosCtrl.Logon", [&] { return comprobarLogon(strusuario, strContrasena, true); });
}

// Leaves the old stored value untried. A logon that ends in CambiarPassword is false here, yet its
// pending change remains registered for UpdatePswUser.
bool CUsuariosCtrl::blnLogonCtrl(const QString& strusuario, const QString& strContrasena)
{
    return withSource("CusuariosCtrl.blnLogonCtrl", [&] {
        return comprobarLogon(strusuario, strContrasena, false) == ResultadoLogon::Aceptado;
    });
}

// Tries only the old stored value and restores the run's user in the same way as comprobarLogon.
// Success always registers a pending change, since an old value has to be replaced before the user
// can work.
bool CUsuariosCtrl::blnLogonOldCtrl(const QString& strusuario, const QString& strContrasena)
{
    return withSource("CUsuariosCtrl.blnLogonOldCtrl", [&] {
        s_cambioPendiente.clear();
        const qint32 previo = glngIdUsuario;
        QString copia = strContrasena;
        const bool valida = CUsuariosDB().blnLogonOldDB(strusuario, copia);
        const qint32 id = glngIdUsuario;
        glngIdUsuario = previo;
        if (!valida || !blnActivo(id))
            return false;
        s_cambioPendiente = strusuario.trimmed();
        return true;
    });
}

// One user. ------------------------------------------------------------------

Recordset CUsuariosCtrl::getUsuario(qint32 IdUsuario)
{
    return withSource("CUsuarioCtrl.GetUsuario", [&] { return CUsuariosDB().getUsuario(IdUsuario); });
}

QString CUsuariosCtrl::getPermisos(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.getPermisos", [&] { return permisosDe(getUsuario(IdUsuario)); });
}

// Reads the first permission character, whereas BlnPermisoAdministrador reads the last. "1111"
// satisfies both; "0001" may administer but is not the administrator in this sense.
bool CUsuariosCtrl::blnAdministrador(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.blnAdministrador",
                         [&] { return getPermisos(IdUsuario).left(1) == QLatin1String("1"); });
}

bool CUsuariosCtrl::BlnPermisoAdministrador(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.BlnPermisoAdministrador",
                         [&] { return getPermisos(IdUsuario).right(1) == QLatin1String("1"); });
}

// A user that cannot be found counts as inactive, which makes the logon refuse him.
bool CUsuariosCtrl::blnActivo(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.blnActivo", [&] {
        Recordset rs = getUsuario(IdUsuario);
        if (rs.isNull() || rs.Eof())
            return false;
        return ValoresDatos::booleanoDeBD(rs.value(QStringLiteral("strActivo")));
    });
}

QString CUsuariosCtrl::strGetNombre(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.strGetNombre", [&] {
        Recordset rs = getUsuario(IdUsuario);
        if (rs.isNull() || rs.Eof())
            return QString();
        return Valor::Texto(rs.value(QStringLiteral("strNombre")));
    });
}

QString CUsuariosCtrl::getDescUsuario(const QString& strIdUsuario)
{
    return keepingSource("CUsuariosCtrl.getDescUsuario", [&] { return CUsuariosDB().getDescUsuario(strIdUsuario); });
}

qint32 CUsuariosCtrl::getIdUsuario(const QString& strCodigo)
{
    return keepingSource("CUsuariosCtrl.getIdUsuario", [&] { return CUsuariosDB().getIdUsuario(strCodigo); });
}

bool CUsuariosCtrl::ExisteUsuario(const QString& strCodigo)
{
    return withSource("CUsuarioCtrl.ExisteUsuario", [&] { return CUsuariosDB().ExisteUsuario(strCodigo); });
}

// The figure comes from the column "cuenta" of the first row; no row counts as 0.
qint32 CUsuariosCtrl::Count_Admin()
{
    return keepingSource("CUsuariosCtrl.Count_Admin", [&] {
        Recordset rs = CUsuariosDB().Count_Admin();
        if (rs.isNull() || rs.Eof())
            return qint32(0);
        return qint32(Valor::Numero(rs.value(QStringLiteral("cuenta"))));
    });
}

bool CUsuariosCtrl::blnEmpresaAsociadaAUsuario(const QString& strIdOrdenante, qint32 lngId)
{
    return withSource("CUsuariosCtrl.blnEmpresaAsociadaAUsuario",
                      [&] { return CUsuariosDB().blnEmpresaAsociadaAUsuario(strIdOrdenante, lngId); });
}

// Lists. ---------------------------------------------------------------------

Recordset CUsuariosCtrl::GetUsuarios()
{
    return withSource("CUsuarioCtrl.GetUsuarios", [&] { return CUsuariosDB().GetUsuarios(); });
}

Recordset CUsuariosCtrl::GetUsuariosAsoc(const QString& strEmpresa)
{
    return withSource("CUsuarioCtrl.GetUsuariosAsoc", [&] { return CUsuariosDB().GetUsuariosAsoc(strEmpresa); });
}

QList<CUsuariosCtrl::FilaUsuario> CUsuariosCtrl::FilasUsuarios(const QString& strEmpresa)
{
    return keepingSource("CUsuariosCtrl.loadSpreadUsuarios", [&] {
        QList<FilaUsuario> filas;
        // An empty company id means no filter, not a company without users.
        Recordset rs = strEmpresa.isEmpty() ? GetUsuarios() : GetUsuariosAsoc(strEmpresa);
        if (rs.isNull())
            return filas;
        for (; !rs.Eof(); rs.MoveNext()) {
            FilaUsuario f;
            const QVariant activo = rs.value(QStringLiteral("strActivo"));
            f.imagen = Valor::Numero(activo) == -1 ? 2 : 1;
            f.codigo = Valor::Texto(rs.value(QStringLiteral("strCodUsuario")));
            f.nombre = Valor::Texto(rs.value(QStringLiteral("strNombre")));
            f.id = qint32(Valor::Numero(rs.value(QStringLiteral("intIdUsuario"))));
            f.permisos = Valor::Texto(rs.value(QStringLiteral("strPermisos")));
            f.activo = Valor::Texto(activo);
            filas << f;
        }
        return filas;
    });
}

void CUsuariosCtrl::loadSpreadUsuarios(fpSpread* Myspread, const QString& strEmpresa)
{
    // Emptied before the list is read, so a failing read leaves an empty grid and not the rows of
    // an earlier load.
    Myspread->setMaxRows(0);
    const QList<FilaUsuario> filas = FilasUsuarios(strEmpresa);
    Myspread->setImageList(&ImageList::ilsImagenes());
    // Redrawing stays off while the cells are filled and comes back on after the last row.
    Myspread->setReDraw(false);
    Myspread->setMaxRows(int(filas.size()));
    // Grid rows count from 1 and the list from 0, so row 1 shows filas.at(0).
    for (int n = 1; n <= int(filas.size()); ++n) {
        const FilaUsuario& f = filas.at(n - 1);
        Myspread->setCol(1);
        Myspread->setRow(n);
        Myspread->setCellType(CellType::Picture);
        Myspread->setTypePictPicture(f.imagen);
        Myspread->SetText(2, n, f.codigo);
        Myspread->SetText(3, n, f.nombre);
        Myspread->SetText(4, n, QString::number(f.id));
        Myspread->SetText(6, n, f.permisos);
        Myspread->SetText(7, n, f.activo);
    }
    Myspread->setReDraw(true);
    // Column and row -1 address the whole grid, which makes the lock that follows apply to every
    // cell and not just to the last one written.
    Myspread->setCol(-1);
    Myspread->setRow(-1);
    Myspread->setLock(true);
}

void CUsuariosCtrl::CargarCombo(QComboBox* Mycombo)
{
    keepingSource("CUsuariosCtrl.CargarCombo", [&] {
        Mycombo->clear();
        Recordset rs = GetUsuarios();
        if (!rs.isNull()) {
            for (; !rs.Eof(); rs.MoveNext())
                Mycombo->addItem(Valor::Texto(rs.value(QStringLiteral("strCodUsuario"))));
            rs.Close();
        }
        // With no users the combo stays empty and nothing is selected.
        if (Mycombo->count() > 0)
            Mycombo->setCurrentIndex(0);
    });
}

// A null recordset gives no nodes at all, while an empty one still gives the root. The root goes
// first because the children name "raiz" as their parent and loadTreeViewordenantes adds the nodes
// in list order.
QList<CUsuariosCtrl::NodoArbol> CUsuariosCtrl::NodosCuentasUsuario(qint32 IdUsuario, const QString& strNombre)
{
    return keepingSource("CUsuariosCtrl.loadTreeViewordenantes", [&] {
        QList<NodoArbol> nodos;
        Recordset rs = CUsuariosDB().getCuentas(IdUsuario);
        if (rs.isNull())
            return nodos;
        nodos << NodoArbol{QStringLiteral("raiz"), QString(), strNombre, 1};
        for (int n = 1; !rs.Eof(); rs.MoveNext(), ++n)
            nodos << NodoArbol{QStringLiteral("Hijo") + QString::number(n), QStringLiteral("raiz"),
                               TextoCuenta::conPuntos(Valor::Texto(rs.value(QStringLiteral("strCuentas")))), 2};
        rs.Close();
        return nodos;
    });
}

void CUsuariosCtrl::loadTreeViewordenantes(TreeView* MyTree, qint32 IdUsuario, const QString& strNombre)
{
    // Not cleared first: the window decides what the tree keeps.
    for (const NodoArbol& n : NodosCuentasUsuario(IdUsuario, strNombre))
        MyTree->Add(n.padre, n.padre.isEmpty() ? TreeView::Relationship::Last : TreeView::Relationship::Child, n.clave,
                    n.texto, n.imagen);
}

// The user form. ---------------------------------------------------------------

void CUsuariosCtrl::CargarFormulario(QWidget* Myform, qint32 IdUsuario)
{
    keepingSource("CUsuariosCtrl.CargarFormulario", [&] {
        const ControlesFichaUsuario c = ControlesFichaUsuario::de(Myform);
        Recordset rs = getUsuario(IdUsuario);
        // An unknown user leaves the form exactly as it was.
        if (rs.isNull() || rs.Eof())
            return;
        c.txtUsuario->setText(Valor::Texto(rs.value(QStringLiteral("strCodUsuario"))));
        c.txtPassword->clear();
        c.txtConfirmar->clear();
        c.txtDescripcion->setText(Valor::Texto(rs.value(QStringLiteral("strNombre"))));
        c.chkActivo->setCheckState(ValoresDatos::booleanoDeBD(rs.value(QStringLiteral("strActivo"))) ? Qt::Checked
                                                                                                      : Qt::Unchecked);
        const QString permisos = Valor::Texto(rs.value(QStringLiteral("strPermisos")));
        c.chkAdministra->setCheckState(permisos.right(1) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        rs.Close();
        // The administrator's state and right cannot be edited in the form. UpdateUsuario holds to
        // the same rule for the permissions and writes "1111" whatever the box shows.
        if (blnAdministrador(IdUsuario)) {
            c.chkActivo->setEnabled(false);
            c.chkAdministra->setEnabled(false);
        }
    });
}

// The checks run from cheap to costly: rights, the two passwords, then the code against the
// database. Nothing is written until all have passed, and each refusal after the rights check
// shows one message and returns false.
bool CUsuariosCtrl::UpdateUsuario(QWidget* Myform)
{
    return withSource("CUsuariosCtrl.Updateusuario", [&] {
        exigirAdministracion("CUsuariosCtrl.Updateusuario");
        const ControlesFichaUsuario c = ControlesFichaUsuario::de(Myform);
        const qint32 id = ControlesFichaUsuario::mlngUsuario(Myform);
        const QString password = c.txtPassword->text().trimmed();
        // Both boxes are compared trimmed, and the trimmed text is what gets stored, so spaces at
        // either end never become part of a password.
        if (c.txtConfirmar->text().trimmed() != password) {
            aviso(LoadResString(10620));
            return false;
        }
        if (password.contains(QLatin1Char('|'))) {
            aviso(kBarraInvalida);
            return false;
        }
        // Empty boxes keep an existing user's password; a new user needs one.
        if (id == 0 && password.isEmpty()) {
            aviso(LoadResString(10620));
            return false;
        }
        const QString codigo = c.txtUsuario->text().trimmed();
        CUsuariosDB db;
        const qint32 titular = db.getIdUsuario(codigo);
        // The code may be free (0) or already belong to the user being saved. For user 5, a code
        // held by 5 passes and one held by 8 is refused; a new user has id 0, so any holder
        // refuses it.
        if (titular != 0 && titular != id) {
            aviso(LoadResString(10787));
            return false;
        }

        QString permisos;
        // The right is read from the database and not from the form. Everyone else is rewritten to
        // "0001" or "0000", so the two middle characters do not survive a save.
        if (blnAdministrador(id))
            permisos = QStringLiteral("1111");
        else
            permisos = c.chkAdministra->checkState() == Qt::Checked ? QStringLiteral("0001") : QStringLiteral("0000");
        Coleccion Mycol;
        Mycol.Add(id, QStringLiteral("IdUsuario"));
        Mycol.Add(codigo, QStringLiteral("strCodUsuario"));
        // For an existing user this may be empty, which stands for an unchanged password.
        Mycol.Add(password, QStringLiteral("strPassword"));
        Mycol.Add(c.txtDescripcion->text().trimmed(), QStringLiteral("strNombre"));
        Mycol.Add(permisos, QStringLiteral("strPermisos"));
        Mycol.Add(c.chkActivo->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False"),
                  QStringLiteral("strActivo"));
        return db.UpdateUsuario(Mycol);
    });
}

// Input is checked first, then the right to change. The right rests on one of three grounds, tried
// in order: a pending change for this code, the code of the run's own user, or administration. The
// last one throws when it fails, so no write follows.
bool CUsuariosCtrl::UpdatePswUser(const QString& strCodigo, const QString& strPsw, const QString& strPswConfir)
{
    return withSource("CUsuariosCtrl.UpdatePswUser", [&] {
        const QString codigo = strCodigo.trimmed();
        if (codigo.isEmpty()) {
            aviso(QStringLiteral("Error en el usuario. "));
            return false;
        }
        const QString password = strPsw.trimmed();
        if (strPswConfir.trimmed() != password) {
            aviso(LoadResString(10620));
            return false;
        }
        if (password.contains(QLatin1Char('|'))) {
            aviso(kBarraInvalida);
            return false;
        }
        // The new password replaces an empty or well-known one: it may be neither.
        if (password.isEmpty() || password == Tools::strPasswordAdministrador()) {
            aviso(LoadResString(10620));
            return false;
        }

        // Codes are compared without regard to case, so a logon typed as "ana" still matches a
        // change sent for "ANA".
        const bool pendiente = !s_cambioPendiente.isEmpty() && s_cambioPendiente.compare(codigo, Qt::CaseInsensitive) == 0;
        bool propio = false;
        // The run's user is read only when no pending change applies; during a forced change there
        // may be no user logged on yet, and glngIdUsuario is then 0.
        if (!pendiente && glngIdUsuario != 0) {
            Recordset rs = getUsuario(glngIdUsuario);
            propio = !rs.isNull() && !rs.Eof()
                     && Valor::Texto(rs.value(QStringLiteral("strCodUsuario"))).compare(codigo, Qt::CaseInsensitive) == 0;
        }
        if (!pendiente && !propio)
            exigirAdministracion("CUsuariosCtrl.UpdatePswUser");

        Coleccion Mycol;
        // Under the key IdUsuario goes the user's code here, whereas UpdateUsuario puts the
        // numeric id under the same key.
        Mycol.Add(strCodigo, QStringLiteral("IdUsuario"));
        Mycol.Add(password, QStringLiteral("strPassword"));
        const bool escrito = CUsuariosDB().UpdatePswUsuario(Mycol);
        // The pending right is used up only by a successful write, so the user can try again after
        // a failed one but cannot use it twice.
        if (escrito && pendiente)
            s_cambioPendiente.clear();
        return escrito;
    });
}

// Administration. ------------------------------------------------------------

bool CUsuariosCtrl::CambiaEstado(qint32 IdUsuario, bool blnEstado)
{
    // The right is demanded before the data layer is touched, as in EliminarUsuario.
    return keepingSource("CUsuariosCtrl.CambiaEstado", [&] {
        exigirAdministracion("CUsuariosCtrl.CambiaEstado");
        return CUsuariosDB().CambiaEstado(IdUsuario, blnEstado);
    });
}

bool CUsuariosCtrl::EliminarUsuario(qint32 IdUsuario)
{
    return keepingSource("CUsuariosCtrl.EliminarUsuario", [&] {
        exigirAdministracion("CUsuariosCtrl.EliminarUsuario");
        return CUsuariosDB().DeleteUsuario(IdUsuario);
    });
}

bool CUsuariosCtrl::AsociarUsuario_Empresa(qint32 lngIdUsuario, const QString& strCIF)
{
    // A missing user or company ends the call before the rights check, so it returns quietly
    // instead of throwing.
    if (lngIdUsuario == 0 || strCIF.isEmpty())
        return false;
    exigirAdministracion("CUsuariosCtrl.AsociarUsuario_Empresa");
    CUsuariosDB db;
    // The link is looked up first, so repeating the call does not add it a second time. Callers
    // learn nothing from the result, which is the same whether or not a link was added.
    if (!db.blnEmpresaAsociadaAUsuario(strCIF, lngIdUsuario))
        db.AsociarUsuario_Empresa(Coleccion{{QStringLiteral("IdUsuario"), lngIdUsuario},
                                            {QStringLiteral("Idordenante"), strCIF}});
    return false;
}

bool CUsuariosCtrl::DesasociarUsuario_Empresa(qint32 lngIdUsuario, const QString& strCIF)
{
    // Same early exit as in AsociarUsuario_Empresa, but the removal is sent without first looking
    // up the link.
    if (lngIdUsuario == 0 || strCIF.isEmpty())
        return false;
    exigirAdministracion("CUsuariosCtrl.DesasociarUsuario_Empresa");
    CUsuariosDB().DesasociarUsuario_Empresa(Coleccion{{QStringLiteral("IdUsuario"), lngIdUsuario},
                                                      {QStringLiteral("Idordenante"), strCIF}});
    return false;
}

// From here on, UpdatePswUser accepts that code only from the run's own user or from someone who
// may administer.
void CUsuariosCtrl::OlvidarCambioPendiente()
{
    s_cambioPendiente.clear();
}

void CUsuariosCtrl::exigirAdministracion(const char* fuente)
{
    // With nobody logged on the first test already refuses, without a database read. Otherwise the
    // permissions are read at each call, so a right withdrawn in the database counts from the next
    // operation.
    if (glngIdUsuario == 0 || !CUsuariosCtrl().BlnPermisoAdministrador(glngIdUsuario))
        throw Failure(ErrNum::PermissionDenied, QString::fromLatin1(fuente), QStringLiteral("Permiso denegado"));
}
