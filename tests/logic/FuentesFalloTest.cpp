/*
 * Makes members of the user, company and customer logic fail and compares the source of each
 * failure with the text expected for it. The fixture removes the tables and prepares one window
 * with the controls and values that the calls read. Each test then passes comprobar a table of
 * calls and expected sources. A source need not name the member that was called, since a failure
 * raised further down may be passed on unchanged.
 */
#include "CClientesCtrl.h"
#include "COrdenantesCtrl.h"
#include "CUsuariosCtrl.h"
#include "LogicaFixture.h"
#include "TreeView.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// With the tables gone every member fails; the source it raises with is the
// one the users see in the error boxes.
class FuentesFallo : public LogicaFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the statements below need its open database.
        LogicaFixture::SetUp();
        // A table name cannot be bound as a parameter in SQL, so it is joined to the statement;
        // the names are fixed literals.
        for (const char* tabla : {"Usuarios", "Ordenantes_Usuarios", "Cuentas_ordenantes_Usuarios", "Ordenantes",
                                  "cuentas_ordenantes", "Talones", "Remesas", "Clientes", "Cuentas_Cliente"})
            sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
        glngIdUsuario = 5;
        // One window serves several contracts at once, so the names of all their forms are put
        // together here. If one were absent, the look-up of controls would fail before the call
        // got as far as the tables.
        for (const char* n : {"txtUsuario", "txtPassword", "txtConfirmar", "txtDescripcion", "txtCIF", "txtNombre", "txtPlaza",
                              "txtLocalidad", "txtNumero", "txtRepresentante", "txtDomicilio", "txtIBAN", "txtEntidad",
                              "txtOficina", "txtDC", "txtCuenta", "txtalias", "txtDescCta", "txtClaveCli", "txtNombreCli",
                              "txtReferenciaCli", "txtTelefonoCli", "txtMovilCli", "txtEmailCli", "txtNumCuenta"})
            w.agregar<QLineEdit>(n);
        for (const char* n : {"chkActivo", "chkAdministra", "ChkImportado"})
            w.agregar<QCheckBox>(n);
        // B1 is the same company id that the calls in the tests pass as an argument.
        w.agregar<QLabel>("lblIdOrdenante")->setText(QStringLiteral("B1"));
        w.agregar<QLabel>("lblNombre");
        w.agregar<QPushButton>("cmdAltaCuentas");
        w.agregar<fpSpread>("sprCuenta");
        // The property has to exist even with value 0, because reading it from a window without it
        // is a failure of its own.
        w.setProperty("mlngUsuario", 0);
        // The letter matches the number: 12345678 leaves 14 when divided by 23, which stands for
        // Z, so a check of the letter would not stop the call early.
        w.findChild<QLineEdit*>(QStringLiteral("txtCIF"))->setText(QStringLiteral("12345678Z"));
        w.findChild<QLineEdit*>(QStringLiteral("txtNombre"))->setText(QStringLiteral("Uno"));
        // Password and confirmation are equal and not blank, so that a comparison of the two
        // cannot be what fails.
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("x"));
        w.findChild<QLineEdit*>(QStringLiteral("txtConfirmar"))->setText(QStringLiteral("x"));
        // These four parts form an account with correct check digits. The weighted sum for entity
        // and office is 95, which leaves 7 modulo 11, and 11 - 7 is 4; the account number gives
        // 105, which leaves 6, hence 5. Changing one part alone can make the digits wrong and the
        // call fail earlier.
        w.findChild<QLineEdit*>(QStringLiteral("txtEntidad"))->setText(QStringLiteral("2100"));
        w.findChild<QLineEdit*>(QStringLiteral("txtOficina"))->setText(QStringLiteral("0418"));
        w.findChild<QLineEdit*>(QStringLiteral("txtDC"))->setText(QStringLiteral("45"));
        w.findChild<QLineEdit*>(QStringLiteral("txtCuenta"))->setText(QStringLiteral("0200051332"));
    }

    struct Caso {
        // Used only for the trace, so it may carry a remark such as "on a grid"; fuente is what is
        // compared, letter case included.
        const char* miembro;
        std::function<void()> llamada;
        QString fuente;
    };
    // Compares the source alone; the number and description of the failure are left open.
    static void comprobar(const QList<Caso>& casos)
    {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.miembro);
            EXPECT_EQ(fallaCon(c.llamada).source(), c.fuente);
        }
    }

    VentanaPrueba w;
    QComboBox combo;
    fpSpread grid;
    TreeView tree;
    // Sources of the connection itself. A member that adds no source of its own ends with one of
    // these two: select when reading, execute when deleting.
    const QString select = QStringLiteral("CConexion.openrecordset");
    const QString execute = QStringLiteral("CConexion.Execute");
};

TEST_F(FuentesFallo, UserLogic)
{
    CUsuariosCtrl u;
    // The class part of the texts varies between CusuariosCtrl, CUsuarioCtrl and CUsuariosCtrl,
    // and the comparison is exact, so making them uniform in the logic would break these cases.
    // getPermisos and blnActivo show the source of GetUsuario, and CargarCombo that of
    // GetUsuarios, because the failure comes from reading the users and keeps its source.
    comprobar({
        {"blnLogonCtrl", [&] { u.blnLogonCtrl(QStringLiteral("a"), QStringLiteral("b")); }, QStringLiteral("CusuariosCtrl.blnLogonCtrl")},
        {"blnLogonOldCtrl", [&] { u.blnLogonOldCtrl(QStringLiteral("a"), QStringLiteral("b")); },
         QStringLiteral("CUsuariosCtrl.blnLogonOldCtrl")},
        {"getUsuario", [&] { u.getUsuario(1); }, QStringLiteral("CUsuarioCtrl.GetUsuario")},
        {"ExisteUsuario", [&] { u.ExisteUsuario(QStringLiteral("a")); }, QStringLiteral("CUsuarioCtrl.ExisteUsuario")},
        {"blnEmpresaAsociadaAUsuario", [&] { u.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), 1); },
         QStringLiteral("CUsuariosCtrl.blnEmpresaAsociadaAUsuario")},
        {"GetUsuarios", [&] { u.GetUsuarios(); }, QStringLiteral("CUsuarioCtrl.GetUsuarios")},
        {"GetUsuariosAsoc", [&] { u.GetUsuariosAsoc(QStringLiteral("B1")); }, QStringLiteral("CUsuarioCtrl.GetUsuariosAsoc")},
        {"UpdateUsuario", [&] { u.UpdateUsuario(&w); }, QStringLiteral("CUsuariosCtrl.Updateusuario")},
        {"UpdatePswUser", [&] { u.UpdatePswUser(QStringLiteral("a"), QStringLiteral("n"), QStringLiteral("n")); },
         QStringLiteral("CUsuariosCtrl.UpdatePswUser")},
        {"getPermisos", [&] { u.getPermisos(1); }, QStringLiteral("CUsuarioCtrl.GetUsuario")},
        {"blnActivo", [&] { u.blnActivo(1); }, QStringLiteral("CUsuarioCtrl.GetUsuario")},
        {"getIdUsuario", [&] { u.getIdUsuario(QStringLiteral("a")); }, select},
        {"getDescUsuario", [&] { u.getDescUsuario(QStringLiteral("1")); }, select},
        {"Count_Admin", [&] { u.Count_Admin(); }, QStringLiteral("CUsuariosDB.Count_Admin")},
        {"loadSpreadUsuarios", [&] { u.FilasUsuarios(); }, QStringLiteral("CUsuarioCtrl.GetUsuarios")},
        {"CargarCombo", [&] { u.CargarCombo(&combo); }, QStringLiteral("CUsuarioCtrl.GetUsuarios")},
        {"loadTreeViewordenantes", [&] { u.NodosCuentasUsuario(1, QStringLiteral("x")); }, select},
        {"loadTreeViewordenantes on a tree", [&] { u.loadTreeViewordenantes(&tree, 1, QStringLiteral("x")); }, select},
    });
}

TEST_F(FuentesFallo, CompanyLogic)
{
    COrdenantesCtrl o;
    const QString p = QStringLiteral("CordenantesCtrl.");
    // Members raise under the prefix p, except for the last three, which show a source from a
    // lower layer. The name behind the prefix is not always the one called: FilasEmpresas reports
    // LoadSpreadordenantesUsuario, and FilasCuentas reports LoadsprCuentas, the same as the
    // version that fills a grid.
    comprobar({
        {"GetIDordenante", [&] { o.GetIDordenante(QStringLiteral("x")); }, p + QStringLiteral("GetIDordenante")},
        {"GetDescOrdenante", [&] { o.GetDescOrdenante(QStringLiteral("x")); }, p + QStringLiteral("GetDescOrdenante")},
        {"LoadSpreadordenantesUsuario", [&] { o.FilasEmpresas(false); }, p + QStringLiteral("LoadSpreadordenantesUsuario")},
        {"Deleteordenante", [&] { o.Deleteordenante(QStringLiteral("B1")); }, p + QStringLiteral("Deleteordenante")},
        {"Updateordenante", [&] { o.Updateordenante(&w); }, p + QStringLiteral("Updateordenante")},
        {"LoadDatosordenante", [&] { o.LoadDatosordenante(&w, QStringLiteral("B1")); }, p + QStringLiteral("LoadDatosordenante")},
        {"Getordenante", [&] { o.Getordenante(QStringLiteral("B1")); }, p + QStringLiteral("Getordenante")},
        {"LoadsprCuentas", [&] { o.FilasCuentas(QStringLiteral("B1"), false); }, p + QStringLiteral("LoadsprCuentas")},
        {"ActuaCuenta", [&] { o.ActuaCuenta(&w, QString(), QString()); }, p + QStringLiteral("ActuaCuenta")},
        {"LoadsprCuentas on a grid", [&] { o.LoadsprCuentas(&grid, QStringLiteral("B1"), false); },
         p + QStringLiteral("LoadsprCuentas")},
        {"ActuaCuenta from the window", [&] { o.ActuaCuenta(&w, QString()); }, p + QStringLiteral("ActuaCuenta")},
        {"DeleteCuenta", [&] { o.DeleteCuenta(&w); }, p + QStringLiteral("DeleteCuenta")},
        {"Load_datos_Cuenta", [&] { o.Load_datos_Cuenta(QStringLiteral("1"), QStringLiteral("B1"), &w); },
         p + QStringLiteral("Load_datos_Cuenta")},
        {"DeleteAsociacion", [&] { o.DeleteAsociacion(1, QStringLiteral("B1")); }, p + QStringLiteral("DeleteAsociacion")},
        {"UpdateAsociacion", [&] { o.UpdateAsociacion(1, QStringLiteral("B1")); }, p + QStringLiteral("UpdateAsociacion")},
        {"ExisteAsociacionUsuarioCuenta", [&] { o.ExisteAsociacionUsuarioCuenta(1, QStringLiteral("B1"), QStringLiteral("1")); },
         p + QStringLiteral("ExisteAsociacionUsuarioCuenta")},
        {"Count_Cuentas_ordenante", [&] { o.Count_Cuentas_ordenante(QStringLiteral("B1")); },
         p + QStringLiteral("Count_Cuentas_ordenante")},
        {"Carga_combo_ordenantes", [&] { o.Carga_combo_ordenantes(&combo, 1); }, select},
        {"Carga_combo_cuentas_ordenantes", [&] { o.Carga_combo_cuentas_ordenantes(&combo); },
         QStringLiteral("CordenantesDB.GetCuentasordenantesAsoc")},
        {"LoadDatosordenanteMant", [&] { o.LoadDatosordenanteMant(&w, QStringLiteral("B1")); },
         QStringLiteral("CordenantesDB.GetDatosordenante")},
    });
}

TEST_F(FuentesFallo, CustomerLogicPassesSourcesOn)
{
    CClientesCtrl c;
    // No case here expects a CClientesCtrl source. Reads end with select and the two plain deletes
    // with execute, so wrapping these failures in a new source would change what is shown.
    comprobar({
        {"GetClientes", [&] { c.FilasClientes(); }, select},
        {"MostrarCuentasCliente", [&] { c.FilasCuentasCliente(QStringLiteral("C1")); }, select},
        {"GetClientes on a grid", [&] { c.GetClientes(&grid); }, select},
        {"MostrarCuentasCliente on a grid", [&] { c.MostrarCuentasCliente(&grid, QStringLiteral("C1")); }, select},
        {"GetClientesCuenta", [&] { c.GetClientesCuenta(&grid, QStringLiteral("1")); }, select},
        {"strGetDescClientes", [&] { c.strGetDescClientes(&grid, 1, 1); }, select},
        {"UpdateCliente", [&] {
             // The collection holds CodCliente alone, and the failure expected is the collection's
             // own, not one of the database.
             Coleccion col{{QStringLiteral("CodCliente"), QStringLiteral("C1")}};
             c.UpdateCliente(col);
         }, QStringLiteral("Coleccion")},
        {"MuestraDatosCliente", [&] { c.MuestraDatosCliente(&w, QStringLiteral("C1")); }, select},
        {"DeleteCliente", [&] { c.DeleteCliente(QStringLiteral("C1")); }, execute},
        {"ClientesCuenta", [&] { c.ClientesCuenta(QStringLiteral("1")); }, select},
        {"DeleteTalonesCliente", [&] { c.DeleteTalonesCliente(QStringLiteral("C1")); }, execute},
        // The documents' picture names are read before anything is deleted.
        {"EliminarCliente", [&] { c.EliminarCliente(QStringLiteral("C1")); }, select},
    });
}
