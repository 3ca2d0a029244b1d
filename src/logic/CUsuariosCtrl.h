#pragma once

#include "Recordset.h"

#include <QList>
#include <QString>

class QComboBox;
class fpSpread;
class QWidget;
class TreeView;

/// The users of the system: logon, the questions about one user's rights,
/// the user list and form, password changes, state, delete and the links to
/// companies. Holds no data of its own: every member reads the database
/// afresh through a CUsuariosDB made for the one call.
///
/// Administration (saving a user, changing a user's state or company links,
/// deleting a user) is refused with failure 70 unless the run's user
/// (`glngIdUsuario`) may administer, whatever the window allowed.
class CUsuariosCtrl {
public:
    /// How a logon ended.
    enum class ResultadoLogon {
        Rechazado,       ///< unknown code or wrong password
        Inactivo,        ///< right password, but the user is not active
        CambiarPassword, ///< right password, but a new one must be chosen first
        Aceptado,        ///< logged on: `glngIdUsuario` holds the user
    };

    /// One row of the user grid (GridUsuarios), columns 1 to 7 but 5.
    struct FilaUsuario {
        int imagen = 1;   ///< column 1: image 2 of the list for an active user, else 1
        QString codigo;   ///< column 2
        QString nombre;   ///< column 3, "" for Null
        qint32 id = 0;    ///< column 4
        QString permisos; ///< column 6
        QString activo;   ///< column 7: "-1" active, "0" inactive
    };

    /// One node of a user's account tree.
    struct NodoArbol {
        QString clave;  ///< "raiz", "Hijo1", "Hijo2", …
        QString padre;  ///< "" for the root
        QString texto;
        int imagen = 1;
    };

    // Logon. -----------------------------------------------------------------

    /// The whole logon check of the logon window: the current password, then
    /// an old stored value (upgraded to a hash), then the user's state and
    /// whether he must choose a new password (no password, the administrator's
    /// default one, or an old value that lost characters). Only `Aceptado`
    /// sets `glngIdUsuario`; every other result leaves it as it was.
    ResultadoLogon Logon(const QString& strusuario, const QString& strContrasena);
    /// True when Logon with the current password gives `Aceptado`.
    bool blnLogonCtrl(const QString& strusuario, const QString& strContrasena);
    /// True when an old stored value accepts the password of an active user;
    /// the run's user is not set: he must store a new password
    /// (UpdatePswUser) and log on again.
    bool blnLogonOldCtrl(const QString& strusuario, const QString& strContrasena);

    // One user. --------------------------------------------------------------

    Recordset getUsuario(qint32 IdUsuario);
    QString getPermisos(qint32 IdUsuario);
    bool blnAdministrador(qint32 IdUsuario);
    bool BlnPermisoAdministrador(qint32 IdUsuario);
    bool blnActivo(qint32 IdUsuario);
    QString strGetNombre(qint32 IdUsuario);
    QString getDescUsuario(const QString& strIdUsuario);
    qint32 getIdUsuario(const QString& strCodigo);
    bool ExisteUsuario(const QString& strCodigo);
    qint32 Count_Admin();
    /// True when the user is linked to the company with id `strIdOrdenante`.
    bool blnEmpresaAsociadaAUsuario(const QString& strIdOrdenante, qint32 lngId);

    // Lists. -----------------------------------------------------------------

    Recordset GetUsuarios();
    Recordset GetUsuariosAsoc(const QString& strEmpresa);
    /// The rows of the user grid: every user, or those linked to the company
    /// id `strEmpresa`, by name.
    QList<FilaUsuario> FilasUsuarios(const QString& strEmpresa = QString());
    /// Writes FilasUsuarios into the user grid (GridUsuarios, 7 columns):
    /// the grid is emptied first, the picture of column 1 comes from
    /// `ImageList::ilsImagenes`, and the whole grid is locked.
    void loadSpreadUsuarios(fpSpread* Myspread, const QString& strEmpresa = QString());
    /// Fills the combo with every user's code, by name; the first selected.
    void CargarCombo(QComboBox* Mycombo);
    /// The nodes of a user's account tree: a root with `strNombre`, then one
    /// child per account the user may use, shown with its middle dots; the
    /// root alone when the user has no account.
    QList<NodoArbol> NodosCuentasUsuario(qint32 IdUsuario, const QString& strNombre);
    /// Adds NodosCuentasUsuario to the tree, after what it already holds.
    void loadTreeViewordenantes(TreeView* MyTree, qint32 IdUsuario, const QString& strNombre);

    // The user form. -------------------------------------------------------

    /// Shows the user in the form. The password boxes are left empty: the
    /// stored password is never shown, and empty means "unchanged".
    void CargarFormulario(QWidget* Myform, qint32 IdUsuario);
    /// Checks and saves the form's user (by its id "mlngUsuario", 0 = new).
    /// False, after its message, when the two passwords differ or hold "|",
    /// when a new user has no password or when another user has the code.
    bool UpdateUsuario(QWidget* Myform);
    /// Stores a new, non-empty password for the user with that code. Allowed
    /// for the user whom the logon sent to choose one, for the run's user
    /// himself and for a user who may administer.
    bool UpdatePswUser(const QString& strCodigo, const QString& strPsw, const QString& strPswConfir);

    // Administration. --------------------------------------------------------

    bool CambiaEstado(qint32 IdUsuario, bool blnEstado);
    bool EliminarUsuario(qint32 IdUsuario);
    /// Links the user to the company unless the link exists; False always.
    bool AsociarUsuario_Empresa(qint32 lngIdUsuario, const QString& strCIF);
    bool DesasociarUsuario_Empresa(qint32 lngIdUsuario, const QString& strCIF);

    /// Forgets a password change that a logon asked for (the user cancelled it).
    static void OlvidarCambioPendiente();

    /// Failure 70 ("Permiso denegado") with `fuente` unless the run's user
    /// may administer companies and users.
    static void exigirAdministracion(const char* fuente);

private:
    ResultadoLogon comprobarLogon(const QString& strusuario, const QString& strContrasena, bool conLegado);
    /// The code a logon sent to choose a new password; "" when none.
    static QString s_cambioPendiente;
};
