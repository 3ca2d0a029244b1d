#pragma once

#include "Recordset.h"

#include <QList>
#include <QString>

class QComboBox;
class fpSpread;
class QWidget;

/// The companies (ordering parties) and their bank accounts: the company
/// combos and lookups, the company grid, the company window's checks and
/// save, the company delete with its guards, the account panel of the
/// company-account window with its save and delete, the own-bank prefix list,
/// and the users' rights on company accounts. Combos carry the company id as
/// item data; companies are always named by id.
///
/// An instance serves one use; its only state is what the last check and
/// account split left for the member that follows them.
class COrdenantesCtrl {
public:
    /// One row of the company grid (GridEmpresas).
    struct FilaEmpresa {
        QString id;     ///< column 1
        QString nombre; ///< column 2, "" for Null
    };
    /// One row of the company-account grid (GridCuentasEmpresa).
    struct FilaCuentaEmpresa {
        QString cuenta;     ///< column 1: the account with its middle dots
        QString ordenante;  ///< column 2: the company id
    };

    // Combos and lookups. ------------------------------------------------------

    /// The companies linked to the user, by name as read, each with its id
    /// as item data; companies without a name are left out. Always False.
    bool Carga_combo_ordenantes(QComboBox* cmb, qint32 lngUsuario);
    /// The run company's accounts the run's user may use, shown with middle
    /// dots, the stored account as item data. Always False.
    bool Carga_combo_cuentas_ordenantes(QComboBox* cmb);
    QString GetIDordenante(const QString& strDescripcion);
    QString GetDescOrdenante(const QString& strIdOrdenante);

    // Companies. --------------------------------------------------------------

    /// The rows of the company grid: the run user's companies, or all by id.
    QList<FilaEmpresa> FilasEmpresas(bool blnAsociado);
    /// Writes FilasEmpresas into the company grid (GridEmpresas, 2 columns),
    /// locks it and makes cell (1, 1) the active one when there are rows.
    void LoadSpreadordenantesUsuario(fpSpread* Myspread, bool blnAsociado);
    /// Deletes a company that has no remittance but its bag and an empty bag;
    /// refuses, after its message, otherwise. Only for a run user who may
    /// administer (failure 70 otherwise).
    bool Deleteordenante(const QString& strIdOrdenante);
    /// Checks the company window and saves it; False after a message when a
    /// mandatory field is blank or the tax id is wrong, and when nothing was
    /// written.
    bool Updateordenante(QWidget* Myform);
    /// A company id as Updateordenante stores it: without surrounding blanks,
    /// upper case. Existence checks and user links before a save use it, so
    /// that a typed blank never turns a new company into an existing one.
    static QString IdOrdenanteGuardado(const QString& strTecleado);
    bool ValidaCamposObligatorios(QWidget* Myform);
    void LoadDatosordenante(QWidget* Myform, const QString& Idordenante);
    /// The header of the company-account window. Always False.
    bool LoadDatosordenanteMant(QWidget* frm, const QString& strIdEmpresa);
    Recordset Getordenante(const QString& Idordenante, const QString& IdCuenta = QString());

    // Company accounts. -------------------------------------------------------

    /// The rows of the company-account grid: the accounts the run's user may
    /// use, or all, by account.
    QList<FilaCuentaEmpresa> FilasCuentas(const QString& strIdOrdenante, bool blnAsoc);
    /// Writes FilasCuentas into the company-account grid (GridCuentasEmpresa,
    /// 2 columns), locks it and makes cell (1, 1) the active one when there
    /// are rows.
    void LoadsprCuentas(fpSpread* sprCuenta, const QString& strIdOrdenante, bool blnAsoc);
    /// ActuaCuenta as the window calls it: the row being edited is the
    /// active row of its grid `sprCuenta`.
    bool ActuaCuenta(QWidget* Myform, const QString& strAuxCuenta);
    /// Checks and stores the account typed in the panel. `strCuentaFilaActiva`
    /// is the text of column 1 of the grid's active row ("" when none): with
    /// `cmdAltaCuentas` enabled it is the account being edited. False after a
    /// message when a check refuses the account, when the user does not
    /// confirm the update of an existing one, and when nothing was written.
    bool ActuaCuenta(QWidget* Myform, const QString& strAuxCuenta, const QString& strCuentaFilaActiva);
    /// Deletes the panel's account, never the company's last one.
    bool DeleteCuenta(QWidget* Myform);
    /// True unless the list is not empty, the entity is the own bank "9163"
    /// and no prefix of the list begins the account number.
    bool Comprobar_cuenta_zelvarone(const QString& strEntidad, const QString& strCuenta, const QString& strAuxCuentas);
    /// The own-bank prefix list of the side file "Fichero Cuentas validas":
    /// each prefix padded to three digits and followed by "~"; a line whose
    /// value holds "~" gives none.
    QString Rellenar_strcuentas();
    void Load_datos_Cuenta(const QString& strCuenta, const QString& strIdOrdenante, QWidget* myfrm);

    // The users' rights on company accounts. ---------------------------------

    bool DeleteAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta = QString());
    bool UpdateAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta = QString());
    bool ExisteAsociacionUsuarioCuenta(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta);
    qint32 Count_Cuentas_ordenante(const QString& Idordenante);

private:
    void Separar_cuenta(const QString& strCuenta);
    bool blnValidaCIF(QWidget* Myform);
    static QString Quitar_separadores_cuenta(const QString& strCuenta);

    QString mstrCampoObligatorio;
    QString mstrEntidad;
    QString mstrOficina;
    QString mstrDC;
    QString mstrCuenta;
};
