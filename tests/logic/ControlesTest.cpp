/*
 * Builds test windows control by control and runs the finders of four Controles types on them. A
 * table pairs each finder with its contract name and control list; the first test tries every
 * finder on a full window and then on windows with one control left out. The second covers
 * controls of the wrong class, a null window and a value read from a window property. Failures are
 * caught through fallaCon as a Failure, whose number, source and description can then be compared.
 */
#include "ControlesCuentaEmpresa.h"
#include "ControlesDatosCliente.h"
#include "ControlesFichaEmpresa.h"
#include "ControlesFichaUsuario.h"
#include "LogicaFixture.h"
#include "fpSpread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

struct Control {
    const char* nombre;
    std::function<void(VentanaPrueba&, const char*)> agregar;
};

// The lambda captures nothing and keeps T only in its body, so controls of different widget
// classes can share one QList. The name is handed over again at call time.
template <typename T>
Control de(const char* nombre)
{
    return {nombre, [](VentanaPrueba& w, const char* n) { w.agregar<T>(n); }};
}

struct Contrato {
    const char* nombre;
    QList<Control> controles;
    // The lambdas below discard what the finder returns; only whether it throws counts here.
    std::function<void(QWidget*)> buscar;
};

} // namespace

// Each contract is found whole on a window that holds exactly its controls,
// and a window missing any one of them fails at once, naming it.
TEST(Controles, AMissingControlFailsNamingContractAndControl)
{
    // ControlesDatosCliente has two entries because deCliente and deCuenta ask for different
    // controls but fail under the same source. A list must hold exactly what its finder demands:
    // with a surplus entry, the round that omits it would see no failure.
    const Contrato contratos[] = {
        {"ControlesFichaUsuario",
         {de<QLineEdit>("txtUsuario"), de<QLineEdit>("txtPassword"), de<QLineEdit>("txtConfirmar"),
          de<QLineEdit>("txtDescripcion"), de<QCheckBox>("chkActivo"), de<QCheckBox>("chkAdministra")},
         [](QWidget* w) { ControlesFichaUsuario::de(w); }},
        {"ControlesFichaEmpresa",
         {de<QLineEdit>("txtCIF"), de<QLineEdit>("txtNombre"), de<QLineEdit>("txtPlaza"), de<QLineEdit>("txtLocalidad"),
          de<QLineEdit>("txtNumero"), de<QLineEdit>("txtRepresentante"), de<QLineEdit>("txtDomicilio"),
          de<QCheckBox>("ChkImportado")},
         [](QWidget* w) { ControlesFichaEmpresa::de(w); }},
        {"ControlesCuentaEmpresa",
         {de<QLabel>("lblIdOrdenante"), de<QLabel>("lblNombre"), de<QCheckBox>("ChkImportado"), de<QLineEdit>("txtIBAN"),
          de<QLineEdit>("txtEntidad"), de<QLineEdit>("txtOficina"), de<QLineEdit>("txtDC"), de<QLineEdit>("txtCuenta"),
          de<QLineEdit>("txtalias"), de<QLineEdit>("txtDescCta"), de<QPushButton>("cmdAltaCuentas"),
          de<fpSpread>("sprCuenta")},
         [](QWidget* w) { ControlesCuentaEmpresa::de(w); }},
        {"ControlesDatosCliente",
         {de<QLineEdit>("txtClaveCli"), de<QLineEdit>("txtNombreCli"), de<QLineEdit>("txtReferenciaCli"),
          de<QLineEdit>("txtTelefonoCli"), de<QLineEdit>("txtMovilCli"), de<QLineEdit>("txtEmailCli")},
         [](QWidget* w) { ControlesDatosCliente::deCliente(w); }},
        {"ControlesDatosCliente",
         {de<QLineEdit>("txtEntidad"), de<QLineEdit>("txtOficina"), de<QLineEdit>("txtDC"), de<QLineEdit>("txtNumCuenta")},
         [](QWidget* w) { ControlesDatosCliente::deCuenta(w); }},
    };
    for (const Contrato& contrato : contratos) {
        SCOPED_TRACE(contrato.nombre);
        VentanaPrueba completa;
        for (const Control& c : contrato.controles)
            c.agregar(completa, c.nombre);
        EXPECT_NO_THROW(contrato.buscar(&completa));

        // Each round needs a fresh window, or a control added earlier would fill the gap. The six
        // controls of ControlesFichaUsuario thus give six windows of five controls.
        for (int falta = 0; falta < contrato.controles.size(); ++falta) {
            SCOPED_TRACE(contrato.controles[falta].nombre);
            VentanaPrueba w;
            for (int i = 0; i < contrato.controles.size(); ++i)
                if (i != falta)
                    contrato.controles[i].agregar(w, contrato.controles[i].nombre);
            const Failure f = fallaCon([&] { contrato.buscar(&w); });
            EXPECT_EQ(f.number(), ErrNum::ObjectNotSet);
            EXPECT_EQ(f.source(), QString::fromLatin1(contrato.nombre));
            EXPECT_TRUE(f.description().contains(QString::fromLatin1(contrato.controles[falta].nombre)));
        }
    }
}

TEST(Controles, AControlOfAnotherKindDoesNotCount)
{
    VentanaPrueba w;
    // All six names end up on the window, but chkActivo is a line edit and chkAdministra a label
    // where the table above supplies check boxes, so a search by name alone would accept it.
    for (const char* n : {"txtUsuario", "txtPassword", "txtConfirmar", "txtDescripcion", "chkActivo"})
        w.agregar<QLineEdit>(n);
    w.agregar<QLabel>("chkAdministra");
    EXPECT_EQ(fallaCon([&] { ControlesFichaUsuario::de(&w); }).number(), ErrNum::ObjectNotSet);
    EXPECT_EQ(fallaCon([&] { ControlesFichaUsuario::de(nullptr); }).number(), ErrNum::ObjectNotSet);
    // A missing property fails with the same number as a missing control; once it is set, its
    // value comes back.
    EXPECT_EQ(fallaCon([&] { ControlesFichaUsuario::mlngUsuario(&w); }).number(), ErrNum::ObjectNotSet);
    w.setProperty("mlngUsuario", 12);
    EXPECT_EQ(ControlesFichaUsuario::mlngUsuario(&w), 12);
}
