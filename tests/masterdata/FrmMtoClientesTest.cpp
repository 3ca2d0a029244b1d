/*
 * Tests a customer window and the rules behind it on a demo database. The first two tests call the
 * static FichaCliente checks on plain panels; the others go through the ClientesTest fixture,
 * which opens the window, drives it with simulated mouse and keyboard events, and then compares
 * its boxes, grids and buttons with what SQL finds in the tables. Message boxes are answered in
 * advance: a test queues its reply with MsgBox::nextAnswer before the click that raises the
 * question, and reads the text afterwards from the record kept by MsgBox. Several tests plant
 * rows, triggers or a view first, to force a refusal or a failure halfway through a save or
 * delete.
 */
#include "VentanaMtoFixture.h"

#include "CClientesCtrl.h"
#include "DigitosControl.h"
#include "Failure.h"
#include "FichaCliente.h"
#include "FrmMtoClientes.h"
#include "InstalarMasterdata.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "Ventanas.h"

#include "../entry/TecladoX.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// An account number is 20 digits laid out as 4 (entity), 4 (office), 2 (check digits) and 10
// (number). The check digits are computed from the other 18, so the number passes validation;
// changing any literal here needs the same change in the arguments.
const QString kCuentaNueva = QStringLiteral("2100") + QStringLiteral("0418")
                             + Globals::strDigitosControl(QStringLiteral("21000418"), QStringLiteral("0200051332"))
                             + QStringLiteral("0200051332");

/// The customer window on the demo data: four customers, CLI003 with two
/// accounts, documents of the demo company on them.
class ClientesTest : public VentanaMtoFixture<FrmMtoClientes> {
public:
    // Rows and columns of the grid count from 1 in GetText. Column 1 holds the customer code and
    // column 2 the name.
    fpSpread* clientes() const { return hijo<fpSpread>("sprClientes"); }
    // Column 1 holds the account with separators between its four parts, column 2 the
    // IdCuentaCliente of its row; tests read that id from the grid to follow one row through a
    // save.
    fpSpread* cuentas() const { return hijo<fpSpread>("sprCuentas"); }
    static void pulsar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Takes a row counted from 1, while the model counts from 0. The click goes to the viewport
    // because visualRect is given in its coordinates. The row must exist: the 0 that filaDe
    // returns for a missing code becomes index -1, which has no cell to click.
    static void pulsarFila(fpSpread* g, int fila)
    {
        const QModelIndex i = g->model()->index(fila - 1, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    // Clicks a few pixels inside the first column's header, which sorts the grid.
    // sectionViewportPosition takes sideways scrolling into account.
    static void pulsarCabecera(fpSpread* g)
    {
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    }
    // Searches column 1 from the top. Rows start at 1, so the 0 returned for a code that is not
    // listed cannot be mistaken for a row.
    int filaDe(const QString& codigo) const
    {
        for (int f = 1; f <= clientes()->MaxRows(); ++f)
            if (clientes()->GetText(1, f) == codigo)
                return f;
        return 0;
    }
    // The row is looked up on each call, so a test keeps working after the list is sorted,
    // reloaded or shortened.
    void elegir(const QString& codigo) { pulsarFila(clientes(), filaDe(codigo)); }
    /// The window open and active on CLI004 with a new account, the pointer
    /// clicked into `desde`.
    void cuentaNueva(const char* desde)
    {
        abrir();
        v->activateWindow();
        // ASSERT_TRUE leaves only this helper, not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE. The wait matters because focus widgets are defined only
        // for an active window, and the typing tests send their keys to the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        elegir(QStringLiteral("CLI004"));
        // The customer must be selected first: the new account belongs to the one on display.
        pulsar(boton("cmdAltaCta"));
        QTest::mouseClick(caja(desde), Qt::LeftButton);
    }
    /// New, delete (customer), new, delete (account).
    QList<bool> botones() const
    {
        // The fifth entry is cmdAceptar, which the tests read as "there are edits pending". The
        // order here is the order of the expected lists such as {S, S, S, S, N}.
        return {boton("cmdAltaCli")->isEnabled(), boton("cmdBajaCli")->isEnabled(), boton("cmdAltaCta")->isEnabled(),
                boton("cmdBajaCta")->isEnabled(), boton("cmdAceptar")->isEnabled()};
    }
    void teclearCuenta(const QString& cuenta20, const QString& iban = QString())
    {
        // Cuts the 20 digits at 4, 8 and 10: "2100", "0418", the two check digits, and the ten
        // that remain, "0200051332". Separators must be gone already, or the cuts fall in the
        // wrong places.
        const QString partes[] = {cuenta20.mid(0, 4), cuenta20.mid(4, 4), cuenta20.mid(8, 2), cuenta20.mid(10)};
        const char* cajas[] = {"txtEntidad", "txtOficina", "txtDC", "txtCuenta"};
        for (int i = 0; i < 4; ++i) {
            // Select all and Backspace empty the box through key events, as a clerk would. The
            // keys are sent to the named box whatever has the focus, so a jump of the focus to the
            // next box does not divert them.
            caja(cajas[i])->selectAll();
            QTest::keyClick(caja(cajas[i]), Qt::Key_Backspace);
            QTest::keyClicks(caja(cajas[i]), partes[i]);
        }
        // The IBAN box is emptied even when no IBAN is given, so that the IBAN of an account shown
        // before is not left beside the new number.
        caja("txtIBAN")->selectAll();
        QTest::keyClick(caja("txtIBAN"), Qt::Key_Backspace);
        QTest::keyClicks(caja("txtIBAN"), iban);
    }

    static QList<MsgBox::Shown> mensajes()
    {
        // Keeps the entries of kind Message. The record grows until MsgBox::reset, so the sizes
        // tests expect are running totals: a question answered No and later a question plus a
        // notice make three.
        QList<MsgBox::Shown> m;
        for (const MsgBox::Shown& s : MsgBox::shown())
            if (s.kind == MsgBox::Kind::Message)
                m << s;
        return m;
    }
    // Returns the first column of the first row. With no row it returns an invalid QVariant, which
    // reads as an empty string or as 0, so a comparison with an expected text fails instead of
    // crashing.
    static QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        Recordset rs = gdbDatos->consulta(sql, v);
        return rs.Eof() ? QVariant() : rs.value(0);
    }
    // Also used for ids found with min(): over no rows that gives NULL, hence 0, which callers
    // check before going on.
    static qint64 cuantos(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toLongLong(); }
    static qint64 cuentasDe(const QString& codigo)
    {
        return cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_Cliente WHERE IdCliente = ?"), {codigo});
    }
};

// Short names for enabled and disabled, to keep the expected lists of botones() readable.
const bool S = true, N = false;

} // namespace

// Validation and record checks without a window. -----------------------------------------

TEST(FichaClienteReglas, ValidationStepsAndTheirTexts)
{
    // Runs a table of panels through FichaCliente::Validar. The cases depend on the order of its
    // checks: a panel with an IBAN but no number gets the account text, not the IBAN text.
    const QString cuenta = kCuentaNueva;
    struct Caso {
        const char* nombre;
        std::function<void(FichaCliente::Panel&)> preparar;
        const char* texto; ///< nullptr: passes; "": nothing to save
        FichaCliente::Foco foco;
    };
    // Fills in an account that is right in all its parts and marks the panel modified. Cases call
    // it first and then spoil one thing, so that the rejection can only come from what they
    // changed.
    const auto conCuenta = [cuenta](FichaCliente::Panel& p) {
        p.cuenta = true;
        p.modificado = true;
        p.entidad = cuenta.mid(0, 4);
        p.oficina = cuenta.mid(4, 4);
        p.dc = cuenta.mid(8, 2);
        p.numero = cuenta.mid(10);
    };
    using F = FichaCliente::Foco;
    // Twenty zeros are refused with the same text as wrong check digits. In the IBAN cases the
    // field holds just what stands before the account number: "ES" is too short, and "ES00" does
    // not match because IBAN check digits run from 02 to 98. Lower case passes, and so does an
    // empty IBAN.
    const Caso casos[] = {
        {"alta sin clave", [](auto& p) { p.altaCliente = true; p.nombre = QStringLiteral("X"); }, "Falta Clave del Cliente", F::Clave},
        {"alta sin nombre", [](auto& p) { p.altaCliente = true; p.clave = QStringLiteral("C1"); }, "Falta el nombre del Cliente", F::Nombre},
        {"oficina corta", [&](auto& p) { conCuenta(p); p.oficina = QStringLiteral("041"); }, "La Cuenta Bancaria introducida no es una Cuenta válida.", F::Entidad},
        {"número corto", [&](auto& p) { conCuenta(p); p.numero.chop(1); }, "La Cuenta Bancaria introducida no es una Cuenta válida.", F::Entidad},
        {"dígitos mal", [&](auto& p) { conCuenta(p); p.dc = QStringLiteral("99"); }, "La Cuenta Bancaria introducida no es una Cuenta válida.", F::Entidad},
        {"ceros", [&](auto& p) { conCuenta(p); p.entidad = p.oficina = QStringLiteral("0000"); p.dc = QStringLiteral("00"); p.numero = QString(10, QLatin1Char('0')); }, "La Cuenta Bancaria introducida no es una Cuenta válida.", F::Entidad},
        {"solo iban", [](auto& p) { p.cuenta = true; p.iban = QStringLiteral("ES12"); }, "La Cuenta Bancaria introducida no es una Cuenta válida.", F::Entidad},
        {"iban corto", [&](auto& p) { conCuenta(p); p.iban = QStringLiteral("ES"); }, "El código IBAN no es válido para la Cuenta Bancaria introducida.", F::IBAN},
        {"iban de otra", [&](auto& p) { conCuenta(p); p.iban = QStringLiteral("ES00"); }, "El código IBAN no es válido para la Cuenta Bancaria introducida.", F::IBAN},
        {"iban minúsculas", [&](auto& p) { conCuenta(p); p.iban = Globals::strDigitosIBAN(cuenta).toLower(); }, nullptr, F::Ninguno},
        {"iban vacío", [&](auto& p) { conCuenta(p); }, nullptr, F::Ninguno},
        {"panel vacío", [](auto& p) { p.cuenta = true; }, nullptr, F::Ninguno},
        {"solo datos", [](auto& p) { p.modificado = true; }, nullptr, F::Ninguno},
        {"nada", [](auto&) {}, "", F::Ninguno},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A fresh panel for each case, since Validar takes it by reference and may change it.
        FichaCliente::Panel p;
        c.preparar(p);
        const std::optional<FichaCliente::Rechazo> r = FichaCliente::Validar(p);
        // This tests the pointer, not the text. A nullptr case must give no rejection; a case with
        // "" goes on to the checks below, where a rejection with an empty text and no focus stands
        // for "nothing to save".
        if (!c.texto) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        // The literals contain accented letters, so they have to be read as UTF-8.
        EXPECT_EQ(r->texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(r->foco, c.foco);
    }
    // A blank account part switches the account off.
    FichaCliente::Panel vacio;
    vacio.cuenta = true;
    EXPECT_FALSE(FichaCliente::Validar(vacio).has_value());
    // The validator reports this through its argument: it returns no rejection and clears the
    // flag, so whoever saves afterwards must use the panel that was validated and not an earlier
    // copy.
    EXPECT_FALSE(vacio.cuenta);
}

// ValidarRegistro looks at the record itself, here its e-mail address. EsGenerico compares a code
// without regard to case, accents or surrounding blanks, but as a whole word, so "GENERICOS" is an
// ordinary customer.
TEST(FichaClienteReglas, RecordChecksAndTheGenericCode)
{
    FichaCliente::Panel p;
    p.clave = QStringLiteral("C1");
    // One address per rule: a blank in front, a blank behind, no @, two of them, nothing before
    // it, a final dot, an asterisk, and a blank inside.
    for (const char* malo : {" a@b.es", "a@b.es ", "ab.es", "a@@b.es", "@b.es", "a@b.", "a*b@c.es", "a b@c.es"}) {
        p.email = QString::fromLatin1(malo);
        // Asserted, not merely expected, because the next line dereferences the optional.
        ASSERT_TRUE(FichaCliente::ValidarRegistro(p).has_value()) << malo;
        EXPECT_EQ(FichaCliente::ValidarRegistro(p)->foco, FichaCliente::Foco::Email);
    }
    // An empty address is accepted, so the e-mail is not compulsory, and the part after the @
    // needs no dot.
    for (const char* bueno : {"", "a.b@c", "pagos@ferreteria.example"}) {
        p.email = QString::fromLatin1(bueno);
        EXPECT_FALSE(FichaCliente::ValidarRegistro(p).has_value()) << bueno;
    }
    for (const char* g : {"GENERICO", "generico", " Genérico ", "GENÉRICO"})
        EXPECT_TRUE(FichaCliente::EsGenerico(QString::fromUtf8(g))) << g;
    EXPECT_FALSE(FichaCliente::EsGenerico(QStringLiteral("GENERICOS")));
}

// The window. ---------------------------------------------------------------------------------

TEST_F(ClientesTest, LoadSelectsTheFirstCustomerWithItsFirstAccount)
{
    // Checks what the window shows before the clerk has touched anything: first customer, its
    // first account, and cmdAceptar disabled because nothing has been edited.
    abrir();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Mantenimiento de Clientes"));
    ASSERT_EQ(clientes()->MaxRows(), 4);
    // The code is read from the grid instead of written here, so the test does not depend on which
    // customer sorts first.
    const QString codigo = clientes()->GetText(1, 1);
    EXPECT_EQ(caja("txtClaveCli")->text(), codigo);
    EXPECT_TRUE(caja("txtClaveCli")->isReadOnly());
    EXPECT_EQ(caja("txtNombreCli")->text(), clientes()->GetText(2, 1));
    ASSERT_GE(cuentas()->MaxRows(), 1);
    EXPECT_EQ(hijo<QLabel>("lblNumCta")->text(), cuentas()->GetText(1, 1));
    // The grid text has a separator after each of the first three parts: 4 + 1 + 4 + 1 + 2 + 1 =
    // 13 characters come before the ten digits of the number.
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas()->GetText(1, 1).mid(13));
    EXPECT_TRUE(v->mblnCuenta);
    EXPECT_TRUE(hijo<QWidget>("fraCuenta")->isVisible());
    EXPECT_EQ(botones(), (QList<bool>{S, S, S, S, N}));

    // CLI003 has two accounts: the keys walk them.
    elegir(QStringLiteral("CLI003"));
    ASSERT_EQ(cuentas()->MaxRows(), 2);
    // The cursor key alone must change the selected account and refill the panel; no mouse click
    // or Enter follows it.
    QTest::keyClick(cuentas(), Qt::Key_Down);
    EXPECT_EQ(hijo<QLabel>("lblNumCta")->text(), cuentas()->GetText(1, 2));
    EXPECT_EQ(caja("txtEntidad")->text(), cuentas()->GetText(1, 2).left(4));
}

// With no customers to select, the window starts in new-customer mode by itself. Both tables are
// emptied before abrir, because the mode is settled while the window loads.
TEST_F(ClientesTest, AnEmptyCustomerTableOpensAsANewCustomer)
{
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Clientes"));
    abrir();
    EXPECT_EQ(clientes()->MaxRows(), 0);
    EXPECT_TRUE(v->mblnAltaCliente);
    EXPECT_TRUE(hijo<QWidget>("fraCuenta")->isVisible());
    EXPECT_FALSE(caja("txtClaveCli")->isReadOnly());
    // cmdAltaCli stays enabled here. When the mode is entered by pressing that button it is
    // disabled, as the test that saves CLI900 shows.
    EXPECT_EQ(botones(), (QList<bool>{S, N, N, N, N}));
}

// The row is added with an accent and small letters, so the window has to recognise the generic
// customer by the loose comparison and not by one exact spelling.
TEST_F(ClientesTest, TheGenericCustomerCannotBeEditedButItsAccountsCan)
{
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente) VALUES ('Genérico')"));
    abrir();
    elegir(QStringLiteral("Genérico"));
    EXPECT_FALSE(hijo<QWidget>("FraClteGenerico")->isEnabled());
    // isEnabled is false for a child of a disabled widget, so these two checks also prove that the
    // account boxes do not lie inside the disabled frame.
    EXPECT_TRUE(caja("txtEntidad")->isEnabled());
    EXPECT_TRUE(caja("txtIBAN")->isEnabled());
    // The customer has no account yet, so there is none to delete and the account panel stays
    // hidden, but one can be added.
    EXPECT_EQ(botones(), (QList<bool>{S, S, S, N, N}));
    EXPECT_FALSE(hijo<QWidget>("fraCuenta")->isVisible());
}

// The state of cmdAceptar after the keys tells whether an edit was registered.
TEST_F(ClientesTest, KeyFiltersAndWhichKeysMarkEditsPending)
{
    struct Caso {
        const char* caja;
        const char* teclas; ///< "\b" for Backspace
        bool pendiente;
    };
    // Backspace marks an edit in the account and IBAN boxes but not in the name, e-mail and
    // telephone boxes. Letters and punctuation in the telephone box are filtered out and leave no
    // edit behind.
    const Caso casos[] = {
        {"txtNombreCli", "\b", false},
        {"txtEmailCli", "\b", false},
        {"txtTelefonoCli", "\b", false},
        {"txtTelefonoCli", "a.,", false},
        {"txtEntidad", "\b", true},
        {"txtIBAN", "\b", true},
        {"txtNombreCli", "x", true},
    };
    abrir();
    elegir(QStringLiteral("CLI004"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.teclas);
        // Selects CLI004 again each time, since a case with pending edits ends on CLI001.
        elegir(QStringLiteral("CLI004"));
        QLineEdit* box = caja(c.caja);
        // Emptying the box from code is not an edit: the cases that expect false would fail if it
        // were. It also leaves Backspace nothing to delete, so that only the key itself counts.
        box->clear();
        for (const char* k = c.teclas; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClick(box, *k);
        }
        EXPECT_EQ(boton("cmdAceptar")->isEnabled(), c.pendiente);
        if (c.pendiente) {
            // Another row with pending edits: the clerk is asked, Yes drops them.
            MsgBox::nextAnswer(vb::vbYes);
            elegir(QStringLiteral("CLI001"));
        }
    }
    // Digit limits: a fifth digit, an eleventh, a tenth.
    elegir(QStringLiteral("CLI004"));
    for (auto [n, escrito, queda] : {std::tuple{"txtEntidad", "12345", "1234"}, {"txtCuenta", "12345678901", "1234567890"},
                                     {"txtTelefonoCli", "1234567890", "123456789"}}) {
        // Starting from an empty box, each text is one digit longer than the box takes: 4, 10 and
        // 9 digits remain. The keys go to the named box even once it is full.
        caja(n)->clear();
        QTest::keyClicks(caja(n), QString::fromLatin1(escrito));
        EXPECT_EQ(caja(n)->text(), QString::fromLatin1(queda)) << n;
    }
    MsgBox::nextAnswer(vb::vbYes);
    // The digits typed above are still unsaved, so closing asks first; the Yes queued before this
    // click lets the window go.
    pulsar(boton("cmdCancelar"));
}

// Leaving a customer with unsaved edits asks first. No must bring back the customer and the typed
// text as well as the row in the list; Yes drops the edits and goes to the customer clicked.
TEST_F(ClientesTest, AClickOnAnotherCustomerWithPendingEditsAsksFirst)
{
    abrir();
    elegir(QStringLiteral("CLI002"));
    QTest::keyClicks(caja("txtReferenciaCli"), QStringLiteral("REF"));
    MsgBox::nextAnswer(vb::vbNo);
    elegir(QStringLiteral("CLI001"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI002"));
    EXPECT_EQ(caja("txtReferenciaCli")->text(), QStringLiteral("REF"));
    // The grid keeps the active row and the highlighted rows separately, and the click has already
    // moved towards CLI001 when the question appears. Both are checked, since restoring one does
    // not restore the other.
    EXPECT_EQ(clientes()->ActiveRow(), filaDe(QStringLiteral("CLI002")));
    // The highlight stays on the customer being edited, not on the one clicked.
    EXPECT_EQ(clientes()->SelectedRows(), QList<int>{filaDe(QStringLiteral("CLI002"))});
    // Likewise when the clerk leaves the row with the arrow keys.
    clientes()->setFocus();
    MsgBox::nextAnswer(vb::vbNo);
    QTest::keyClick(clientes(), Qt::Key_Down);
    // Running total: one question for the click and one for the key. A third would mean that
    // putting the row back set off the question again.
    EXPECT_EQ(mensajes().size(), 2);
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI002"));
    EXPECT_EQ(clientes()->ActiveRow(), filaDe(QStringLiteral("CLI002")));
    EXPECT_EQ(clientes()->SelectedRows(), QList<int>{filaDe(QStringLiteral("CLI002"))});
    MsgBox::nextAnswer(vb::vbYes);
    elegir(QStringLiteral("CLI001"));
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI001"));
    // The edits were dropped with the Yes, so nothing may remain pending for CLI001.
    EXPECT_FALSE(boton("cmdAceptar")->isEnabled());
    EXPECT_EQ(clientes()->SelectedRows(), QList<int>{filaDe(QStringLiteral("CLI001"))});
}

// Follows a new customer from empty boxes to both tables in a single save, then checks that the
// window has left new-customer mode.
TEST_F(ClientesTest, ANewCustomerIsSavedWithItsAccountAndAnUpperCaseIban)
{
    abrir();
    pulsar(boton("cmdAltaCli"));
    EXPECT_EQ(botones(), (QList<bool>{N, N, N, N, N}));
    QTest::keyClicks(caja("txtClaveCli"), QStringLiteral("CLI900"));
    QTest::keyClicks(caja("txtNombreCli"), QStringLiteral("Nuevo Cliente"));
    QTest::keyClicks(caja("txtEmailCli"), QStringLiteral("a@b.es"));
    // Typed in lower case on purpose: validation accepts it, and the query below expects the
    // upper-case form in the table.
    teclearCuenta(kCuentaNueva, Globals::strDigitosIBAN(kCuentaNueva).toLower());
    pulsar(boton("cmdAceptar"));
    // An unknown code is saved without a question. The question whether to modify appears only for
    // a code that is already stored.
    EXPECT_TRUE(mensajes().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI900'")).toString(),
              QStringLiteral("Nuevo Cliente"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCliente = 'CLI900' AND Cuenta = ?"),
                    {kCuentaNueva})
                  .toString(),
              Globals::strDigitosIBAN(kCuentaNueva));
    // After the save the customer is shown as a stored one: the code can no longer be changed and
    // its account is in the list.
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI900"));
    EXPECT_TRUE(caja("txtClaveCli")->isReadOnly());
    EXPECT_FALSE(v->mblnAltaCliente);
    EXPECT_FALSE(boton("cmdAceptar")->isEnabled());
    EXPECT_EQ(cuentas()->MaxRows(), 1);
    // Nothing pending: closing asks nothing.
    pulsar(boton("cmdCancelar"));
    EXPECT_FALSE(v->isVisible());
}

// An empty IBAN box is not stored as empty: saving derives the IBAN from the account number. The
// three ways to reach the save are a new customer, a new account and a new number on an existing
// account.
TEST_F(ClientesTest, AnAccountSavedWithoutAnIbanTakesTheOneItsNumberGives)
{
    struct Caso {
        const char* nombre;
        const char* cliente;
        // The steps take the test as an argument because these lambdas capture nothing, which is
        // also why the fixture's helpers are public.
        std::function<void(ClientesTest&)> abrirCuenta;
    };
    const Caso casos[] = {
        {"cliente nuevo", "CLI901",
         [](ClientesTest& t) {
             pulsar(t.boton("cmdAltaCli"));
             QTest::keyClicks(t.caja("txtClaveCli"), QStringLiteral("CLI901"));
             QTest::keyClicks(t.caja("txtNombreCli"), QStringLiteral("Cliente Sin Iban"));
         }},
        {"cuenta nueva de un cliente guardado", "CLI001",
         [](ClientesTest& t) {
             t.elegir(QStringLiteral("CLI001"));
             pulsar(t.boton("cmdAltaCta"));
             // Needed in the two cases with a stored customer, where saving asks before it
             // modifies. The new customer is saved without a question and queues no answer.
             MsgBox::nextAnswer(vb::vbYes);
         }},
        {"número nuevo de la cuenta elegida", "CLI003",
         [](ClientesTest& t) {
             t.elegir(QStringLiteral("CLI003"));
             MsgBox::nextAnswer(vb::vbYes);
         }},
    };
    // An account with documents refuses a new number, so those of CLI003 are removed for the third
    // case.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdCuentaCliente IN "
                                      "(SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCliente = 'CLI003')"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        abrir();
        c.abrirCuenta(*this);
        teclearCuenta(kCuentaNueva);
        // Guards the premise: if the box had filled itself while the number was typed, the case
        // would no longer test the save.
        ASSERT_TRUE(caja("txtIBAN")->text().isEmpty());
        pulsar(boton("cmdAceptar"));
        // Yes/No questions are the only messages allowed. An error notice has other buttons and
        // would fail here with its text.
        for (const MsgBox::Shown& m : mensajes())
            EXPECT_EQ(m.buttons, (QList<int>{vb::vbYes, vb::vbNo})) << m.text.toStdString();
        // Stored as the cheque entry derives it for the same account.
        EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCliente = ? AND Cuenta = ?"),
                        {QString::fromLatin1(c.cliente), kCuentaNueva})
                      .toString(),
                  Globals::strDigitosIBAN(kCuentaNueva));
        EXPECT_EQ(hijo<QLabel>("lblNumCta")->text(), TextoCuenta::conPuntos(kCuentaNueva));
        EXPECT_EQ(caja("txtIBAN")->text(), Globals::strDigitosIBAN(kCuentaNueva));
        // The cases share one account number, so it is taken out again before the next customer
        // receives it.
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente WHERE Cuenta = ?"), {kCuentaNueva});
    }
}

// A full box passes on the key that no longer fits, not the key that fills it. Four digits leave
// the focus in the entity; the fifth lands in the office and takes the focus with it.
TEST_F(ClientesTest, AFullAccountBoxMovesOnAndTheKeyTypedStaysInTheNextBox)
{
    const QString c = kCuentaNueva;
    const QString iban = Globals::strDigitosIBAN(c);
    const QString igual = QStringLiteral("=");
    struct Caso {
        const char* nombre;
        bool sobreCuenta;   ///< over the stored account shown instead of a new one
        const char* vaciada; ///< a box the clerk empties first (nullptr: none)
        const char* desde;  ///< the box the clerk starts in, at its end
        QString teclas;
        QStringList cajas;  ///< IBAN, entity, office, check digits, number afterwards ("=": as shown before)
        const char* foco;
    };
    // How the digits must be spread when the whole account is typed: empty IBAN, then 4, 4, 2 and
    // 10 digits.
    const QStringList todas = {QString(), c.mid(0, 4), c.mid(4, 4), c.mid(8, 2), c.mid(10)};
    // With five digits, "21000", the entity keeps "2100" and the office gets "0". A 21st digit is
    // lost, because no box follows the number. In the last case the entity is already full, so
    // "0418" typed at its end goes to the emptied office while the other boxes keep what they
    // showed.
    const Caso casos[] = {
        {"veinte cifras en la entidad", false, nullptr, "txtEntidad", c, todas, "txtCuenta"},
        {"el IBAN y la cuenta seguidos", false, nullptr, "txtIBAN", iban + c,
         {iban, c.mid(0, 4), c.mid(4, 4), c.mid(8, 2), c.mid(10)}, "txtCuenta"},
        {"una cifra de más", false, nullptr, "txtEntidad", c.left(5),
         {QString(), c.left(4), c.mid(4, 1), QString(), QString()}, "txtOficina"},
        {"la última caja no sigue", false, nullptr, "txtEntidad", c + QStringLiteral("7"), todas, "txtCuenta"},
        {"la oficina vaciada de la cuenta mostrada", true, "txtOficina", "txtEntidad", c.mid(4, 4),
         {igual, igual, c.mid(4, 4), igual, igual}, "txtOficina"},
    };
    const char* nombres[] = {"txtIBAN", "txtEntidad", "txtOficina", "txtDC", "txtCuenta"};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        abrir();
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        elegir(QStringLiteral("CLI004"));
        // Taken before the account is changed in any way, since cases marked "=" compare with
        // these texts.
        QStringList antes;
        for (const char* n : nombres)
            antes << caja(n)->text();
        if (!k.sobreCuenta)
            pulsar(boton("cmdAltaCta"));
        if (k.vaciada) {
            QTest::mouseClick(caja(k.vaciada), Qt::LeftButton);
            caja(k.vaciada)->selectAll();
            QTest::keyClick(caja(k.vaciada), Qt::Key_Backspace);
        }
        QTest::mouseClick(caja(k.desde), Qt::LeftButton);
        // A click puts the caret wherever the pointer falls; End moves it behind the last digit,
        // which is where the jump to the next box is tested.
        QTest::keyClick(caja(k.desde), Qt::Key_End);
        // Each key goes where the focus is, as the keyboard sends it.
        for (const QChar ch : k.teclas)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        // Checks all five boxes, not just the one typed into, so that a digit gone astray shows
        // up.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(caja(nombres[i])->text(), k.cajas[i] == igual ? antes[i] : k.cajas[i]) << nombres[i];
        auto* foco = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(foco, nullptr);
        EXPECT_EQ(foco->objectName(), QString::fromLatin1(k.foco));
        // Selected text would be replaced by the next key and the digit just carried over would be
        // lost, so the caret has to stand after it with nothing selected.
        EXPECT_FALSE(foco->hasSelectedText());
        EXPECT_EQ(foco->cursorPosition(), foco->text().size()) << "the caret after the last key";
        EXPECT_TRUE(boton("cmdAceptar")->isEnabled());
        // Destroys the window along with its unsaved edits, so no question about them has to be
        // answered and the next case opens a new one.
        v.reset();
    }

    // A held key's repeats (presses marked as repeats, as the window system
    // sends them) stay in the box it filled.
    ASSERT_NO_FATAL_FAILURE(cuentaNueva("txtEntidad"));
    // A reference to the clock the simulated events share: each += both moves it and gives the
    // event its timestamp, so times keep growing from one event to the next.
    ulong& instante = EntradaX::reloj();
    EntradaX::tecla(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), false, instante += 100);
    // The loop adds one interval before each repeat. Taking one off here puts the first repeat
    // exactly kRetardoRepeticionMs after the press, and the rest one interval apart.
    instante += EntradaX::kRetardoRepeticionMs - EntradaX::kIntervaloRepeticionMs;
    for (int i = 0; i < 6; ++i)
        EntradaX::tecla(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), true,
                        instante += EntradaX::kIntervaloRepeticionMs);
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), false, instante += 40);
    // One press and six repeats make seven fives. Four fit, and the other three must not move on
    // to the office as separately typed digits would.
    EXPECT_EQ(caja("txtEntidad")->text(), QStringLiteral("5555"));
    EXPECT_TRUE(caja("txtOficina")->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), caja("txtEntidad"));
}

// The account list must follow the mode: empty for a new customer, filled again on returning to a
// stored one, and still empty after saving a customer without accounts.
TEST_F(ClientesTest, ANewCustomerStartsWithAnEmptyAccountList)
{
    abrir();
    elegir(QStringLiteral("CLI003"));
    ASSERT_EQ(cuentas()->MaxRows(), 2);
    pulsar(boton("cmdAltaCli"));
    EXPECT_EQ(cuentas()->MaxRows(), 0);
    EXPECT_TRUE(hijo<QLabel>("lblNumCta")->text().isEmpty());
    EXPECT_TRUE(caja("txtEntidad")->text().isEmpty());
    // Left for a stored customer: that one's accounts.
    elegir(QStringLiteral("CLI003"));
    // Nothing was typed in the new customer, so leaving it raised no question; the check for no
    // messages further down covers this step too.
    EXPECT_EQ(cuentas()->MaxRows(), 2);
    // Saved without an account: still none listed, none stored.
    pulsar(boton("cmdAltaCli"));
    QTest::keyClicks(caja("txtClaveCli"), QStringLiteral("CLI902"));
    QTest::keyClicks(caja("txtNombreCli"), QStringLiteral("Sin Cuentas"));
    EXPECT_EQ(cuentas()->MaxRows(), 0);
    pulsar(boton("cmdAceptar"));
    EXPECT_TRUE(mensajes().isEmpty());
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI902"));
    // No account digits were entered, so the save must not create a blank row in Cuentas_Cliente.
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI902")), 0);
    EXPECT_EQ(cuentas()->MaxRows(), 0);
}

// The code is brought to one spelling and personal data is dropped at the moment of saving, not
// while typing: the box still shows "genérico" until cmdAceptar is pressed.
TEST_F(ClientesTest, TheGenericCodeIsStoredAsGenericoWithoutPersonalData)
{
    abrir();
    pulsar(boton("cmdAltaCli"));
    // Typed key by key: the test library types ASCII only.
    for (const QChar ch : QStringLiteral("genérico"))
        QTest::sendKeyEvent(QTest::Click, caja("txtClaveCli"), ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode())
                                                                                   : Qt::Key_Eacute,
                            QString(ch), Qt::NoModifier);
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("genérico"));
    // This name must not reach the table; the query expects a NULL name in the row.
    QTest::keyClicks(caja("txtNombreCli"), QStringLiteral("Alguien"));
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Clientes WHERE IdCliente = 'GENERICO' AND Nombre IS NULL")), 1);
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("GENERICO"));
}

// A code already in the table leads to a question before anything is written. After No the text
// stays in the box, so the second press saves it without typing it again.
TEST_F(ClientesTest, SavingAStoredCustomerAsksAndNoWritesNothing)
{
    abrir();
    elegir(QStringLiteral("CLI002"));
    caja("txtNombreCli")->selectAll();
    QTest::keyClicks(caja("txtNombreCli"), QStringLiteral("Otro Nombre"));
    MsgBox::nextAnswer(vb::vbNo);
    pulsar(boton("cmdAceptar"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text,
              QStringLiteral("El Cliente con Clave: CLI002, ya existe. ¿Desea Modificarlo?"));
    EXPECT_EQ(mensajes()[0].buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    EXPECT_NE(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI002'")).toString(),
              QStringLiteral("Otro Nombre"));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI002'")).toString(),
              QStringLiteral("Otro Nombre"));
    // The unchanged account is sent along with the name, and must not be added a second time.
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);
}

// Adding is decided by what the customer already has, not by the mode the window was in. The
// second half leaves an abandoned new customer behind, to show that its mode does not carry over
// into saving CLI002.
TEST_F(ClientesTest, AnAccountTheCustomerHasIsNotAddedAgainEvenFromAStaleNewCustomer)
{
    abrir();
    elegir(QStringLiteral("CLI002"));
    // The grid text is stripped to its 20 digits because teclearCuenta cuts by position.
    const QString tiene = TextoCuenta::sinSeparadores(cuentas()->GetText(1, 1));
    // New account equal to the one it has: no second row, the IBAN written.
    pulsar(boton("cmdAltaCta"));
    teclearCuenta(tiene, Globals::strDigitosIBAN(tiene));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdAceptar"));
    // The existing row is updated with the IBAN that was typed, so the count stays at one.
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCliente = 'CLI002'")).toString(),
              Globals::strDigitosIBAN(tiene));

    // A new customer left for a stored one: saving that one adds nothing.
    pulsar(boton("cmdAltaCli"));
    elegir(QStringLiteral("CLI002"));
    EXPECT_FALSE(v->mblnAltaCliente);
    caja("txtReferenciaCli")->selectAll();
    QTest::keyClicks(caja("txtReferenciaCli"), QStringLiteral("R2"));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Referencia FROM Clientes WHERE IdCliente = 'CLI002'")).toString(),
              QStringLiteral("R2"));
}

// Typing over a stored account changes its number in place and keeps its id. When documents hang
// on the account, the change is refused before anything is written.
TEST_F(ClientesTest, ANewNumberKeepsTheRowUnlessTheAccountHasDocuments)
{
    abrir();
    // CLI004's account carries documents of the demo company.
    elegir(QStringLiteral("CLI004"));
    teclearCuenta(kCuentaNueva);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAceptar"));
    // Just the refusal: it comes instead of the question whether to modify the customer, so no
    // other answer is queued.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("No se permite la modificación de la cuenta seleccionada\r"
                                                 "ya que dicha cuenta tiene talones asociados."));
    EXPECT_EQ(mensajes()[0].icon, vb::vbExclamation);

    // An account without documents: same row, new number, also after a sort.
    MsgBox::nextAnswer(vb::vbYes);
    // The refused number is still an unsaved edit of CLI004, so moving to CLI003 asks; the Yes
    // queued above answers it.
    elegir(QStringLiteral("CLI003"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdCuentaCliente IN "
                                      "(SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCliente = 'CLI003')"));
    // Sorting may change which account is in the first row. The panel must show that row, and the
    // save must write to its id and not to the position the account had when it was loaded.
    pulsarCabecera(cuentas());
    pulsarCabecera(cuentas());
    const QString primera = cuentas()->GetText(1, 1);
    // Read after sorting, so it is the id of the account now on display.
    const qint64 id = cuentas()->GetText(2, 1).toLongLong();
    EXPECT_EQ(hijo<QLabel>("lblNumCta")->text(), primera);
    teclearCuenta(kCuentaNueva);
    // Drops the messages of the first half before the save of the second.
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI003")), 2);
    // Asked by id: the same row now carries the new number, while the count above shows that none
    // was added.
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {id}).toString(),
              kCuentaNueva);
}

// Overwriting the first account with the number of the second must not leave two rows with one
// number. The first keeps its own number, the second receives the IBAN, and the window moves its
// selection there.
TEST_F(ClientesTest, ANumberTheCustomerAlreadyHasSelectsThatAccountInsteadOfASecondRow)
{
    // Without this the change could be refused because of documents, and the duplicate check would
    // not be reached.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdCuentaCliente IN "
                                      "(SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCliente = 'CLI003')"));
    abrir();
    elegir(QStringLiteral("CLI003"));
    ASSERT_EQ(cuentas()->MaxRows(), 2);
    const QString primera = cuentas()->GetText(1, 1);
    const QString segunda = TextoCuenta::sinSeparadores(cuentas()->GetText(1, 2));
    // The id is kept from before the save because it still identifies the account if the list is
    // reloaded in another order.
    const qint64 idSegunda = cuentas()->GetText(2, 2).toLongLong();
    // The first account selected, the number of the second typed over it.
    teclearCuenta(segunda, Globals::strDigitosIBAN(segunda));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(mensajes().size(), 1);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_Cliente WHERE IdCliente = 'CLI003' AND Cuenta = ?"),
                      {segunda}),
              1);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_Cliente WHERE IdCliente = 'CLI003' AND Cuenta = ?"),
                      {TextoCuenta::sinSeparadores(primera)}),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {idSegunda}).toString(),
              Globals::strDigitosIBAN(segunda));
    // The grid lists each account once and the panel shows the existing one.
    ASSERT_EQ(cuentas()->MaxRows(), 2);
    EXPECT_NE(cuentas()->GetText(1, 1), cuentas()->GetText(1, 2));
    EXPECT_EQ(TextoCuenta::sinSeparadores(hijo<QLabel>("lblNumCta")->text()), segunda);
    // Finds the account by the active row and not by a fixed one, since its place in the list is
    // not what is being tested.
    EXPECT_EQ(cuentas()->GetText(2, cuentas()->ActiveRow()).toLongLong(), idSegunda);
    EXPECT_FALSE(boton("cmdAceptar")->isEnabled());
}

// A database error in the middle of validation must reach the clerk with its number and text,
// write nothing, and leave the edit pending so that it can be tried again.
TEST_F(ClientesTest, AFailedLookUpWhileValidatingShowsItsNumberAndText)
{
    abrir();
    elegir(QStringLiteral("CLI002"));
    caja("txtReferenciaCli")->selectAll();
    QTest::keyClicks(caja("txtReferenciaCli"), QStringLiteral("R9"));
    // A view without the customer columns hides the table: the look-up fails.
    gdbDatos->ejecutar(QStringLiteral("CREATE TEMP VIEW Clientes AS SELECT 1 AS Otra"));
    // The expected text is obtained by making the same look-up fail directly, so the database's
    // own wording need not be written here.
    QString esperado;
    try {
        CClientesCtrl().ExisteCliente(QStringLiteral("CLI002"));
    } catch (const Failure& f) {
        esperado = QString::number(f.number()) + QLatin1Char(' ') + f.description();
    }
    // If the look-up had not failed, the text would be empty and the comparison below would prove
    // nothing.
    ASSERT_FALSE(esperado.isEmpty());
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAceptar"));
    // Dropped before the table is read again: SQLite resolves an unqualified name to the temp
    // object first, so the next query would otherwise still see the view.
    gdbDatos->ejecutar(QStringLiteral("DROP VIEW temp.Clientes"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, esperado);
    EXPECT_EQ(mensajes()[0].icon, vb::vbExclamation);
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
    EXPECT_NE(valor(QStringLiteral("SELECT Referencia FROM Clientes WHERE IdCliente = 'CLI002'")).toString(),
              QStringLiteral("R9"));
    EXPECT_TRUE(boton("cmdAceptar")->isEnabled());
    MsgBox::nextAnswer(vb::vbYes);
    // The reference is still unsaved, so closing asks, and the Yes queued above drops it.
    pulsar(boton("cmdCancelar"));
}

// Deleting a customer or an account also removes the image files of the documents deleted with it,
// and no others. Both buttons go through the same preparation and the same checks.
TEST_F(ClientesTest, DeletesTakeTheDeletedDocumentsAuxiliaryPictures)
{
    struct Caso {
        const char* nombre;
        const char* boton;
    };
    const Caso casos[] = {{"customer", "cmdBajaCli"}, {"account", "cmdBajaCta"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        // CLI004's first account, its documents of the run company, each
        // with a stored image named "x"; a document of another company on
        // the same account keeps its picture.
        const qint64 cuenta = cuantos(QStringLiteral("SELECT min(IdCuentaCliente) FROM Cuentas_Cliente "
                                                     "WHERE IdCliente = 'CLI004'"));
        ASSERT_NE(cuenta, 0);
        QStringList ids;
        for (Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE IdCuentaCliente = ?"),
                                               {cuenta});
             !rs.Eof(); rs.MoveNext())
            ids << rs.value(0).toString();
        // With no documents there would be no files to delete and the checks on them would pass
        // without testing anything.
        ASSERT_FALSE(ids.isEmpty());
        // OR IGNORE because this row stays behind after the first case, while document 90000 is
        // removed and added again.
        gdbDatos->ejecutar(QStringLiteral("INSERT OR IGNORE INTO Remesas (IdRemesa, IdOrdenante, IdTipo) "
                                          "VALUES (9000, 'OTRA', 'ZVT')"));
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, Estado) "
                                          "VALUES (90000, 9000, ?, 100, 1)"),
                           {cuenta});
        const QDir imagenes(rutaImagenes);
        // Two lists of file names: those that must go and those that must stay. Document 90000
        // belongs to another company, so its files are in the second.
        QStringList borrar, quedar{QStringLiteral("90000.jpg"), QStringLiteral("ANVx90000.jpg")};
        for (const QString& id : ids) {
            gdbDatos->ejecutar(QStringLiteral("INSERT OR REPLACE INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (?, 'x')"),
                               {id});
            // For a document 12 with the stored name "x", the files 12.jpg and ANVx12.JPG must go;
            // the capital extension checks that its case does not matter. ANVy12.jpg carries
            // another name and must stay.
            borrar << id + QStringLiteral(".jpg") << QStringLiteral("ANVx") + id + QStringLiteral(".JPG");
            quedar << QStringLiteral("ANVy") + id + QStringLiteral(".jpg");
        }
        for (const QString& f : borrar + quedar) {
            // The content does not matter, only whether the file exists. It is closed at the end
            // of each turn, when the object is destroyed.
            QFile archivo(imagenes.filePath(f));
            ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
            archivo.write("imagen");
        }

        abrir();
        elegir(QStringLiteral("CLI004"));
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK); // the other company's document keeps the row
        pulsar(boton(c.boton));
        // The one left is document 90000. It still points to the account, which is why the account
        // cannot go either.
        EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {cuenta}), 1);
        for (const QString& f : borrar)
            EXPECT_FALSE(imagenes.exists(f)) << f.toStdString();
        for (const QString& f : quedar) {
            EXPECT_TRUE(imagenes.exists(f)) << f.toStdString();
            // Files that rightly survived are removed here, so the next case starts from its own
            // set.
            QFile::remove(imagenes.filePath(f));
        }
        v.reset();
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 90000"));
        // The next case needs documents again: a fresh copy of CLI004's.
        if (&c != &casos[std::size(casos) - 1])
            for (const QString& id : ids)
                gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, "
                                                  "Estado) SELECT ?, IdRemesa, ?, 100, 1 FROM Remesas "
                                                  "WHERE IdOrdenante = ? LIMIT 1"),
                                   {id, cuenta, gstrIdOrdenante});
    }
}

// The customer and the account are written as one unit: when the second write fails, the first
// must be undone.
TEST_F(ClientesTest, AFailedSaveWritesNothing)
{
    abrir();
    elegir(QStringLiteral("CLI002"));
    const QString nombre = caja("txtNombreCli")->text();
    // The trigger makes each insert into Cuentas_Cliente fail. RAISE(ABORT) undoes just the
    // failing statement and leaves an open transaction as it is, so a customer update made before
    // it would remain unless the save rolled back.
    gdbDatos->ejecutar(QStringLiteral("CREATE TEMP TRIGGER sin_altas BEFORE INSERT ON Cuentas_Cliente "
                                      "BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    pulsar(boton("cmdAltaCta"));
    teclearCuenta(kCuentaNueva);
    caja("txtNombreCli")->selectAll();
    QTest::keyClicks(caja("txtNombreCli"), QStringLiteral("Cambiado"));
    // The save must have a customer change to write as well; otherwise an unchanged name
    // afterwards would show nothing.
    ASSERT_TRUE(v->mblnModificado);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAceptar"));
    // First the question whether to modify, then the error with the trigger's text.
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_TRUE(mensajes()[1].text.contains(QStringLiteral("bloqueada")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI002'")).toString(), nombre);
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER sin_altas"));
}

// A delete covers the documents of the company in use. If another company has a document on the
// account, the account and the customer stay, and the clerk is told. Once that document is gone,
// the same button removes the customer too.
TEST_F(ClientesTest, DeletingACustomerTakesOnlyTheRunCompanysDocuments)
{
    // CLI001's documents of the demo company get a reference line, a log line
    // and an image; another company has a document on its account too.
    const qint64 talon = cuantos(QStringLiteral(
        "SELECT min(T.IdTalon) FROM Talones T JOIN Cuentas_Cliente C ON C.IdCuentaCliente = T.IdCuentaCliente "
        "WHERE C.IdCliente = 'CLI001'"));
    // 0 means the demo data has no document for CLI001, and the rows added next would hang on
    // nothing.
    ASSERT_NE(talon, 0);
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact) VALUES (?, 1, 'F1')"), {talon});
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion, IdTalon) "
                                      "VALUES ('2026-01-01', 1, 1, ?)"),
                       {talon});
    gdbDatos->ejecutar(QStringLiteral("INSERT OR REPLACE INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (?, 'x')"), {talon});
    const qint64 cuenta = cuantos(QStringLiteral("SELECT min(IdCuentaCliente) FROM Cuentas_Cliente WHERE IdCliente = 'CLI001'"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, IdTipo) VALUES (9000, 'OTRA', 'ZVT')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, Estado) "
                                      "VALUES (90000, 9000, ?, 100, 1)"),
                       {cuenta});
    abrir();
    elegir(QStringLiteral("CLI001"));
    // First round with No: the question is checked in full, including that its default button is
    // No, and the document must still be there.
    MsgBox::nextAnswer(vb::vbNo);
    pulsar(boton("cmdBajaCli"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, LoadResString(11329) + QLatin1Char('\r') + LoadResString(11330));
    EXPECT_EQ(mensajes()[0].icon, vb::vbInformation);
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
    EXPECT_EQ(mensajes()[0].defaultButton, vb::vbNo);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {talon}), 1);

    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCli"));
    // Running total: the question answered No, the question answered Yes, and the notice that
    // something was left. That is why the notice is at index 2.
    ASSERT_EQ(mensajes().size(), 3);
    EXPECT_EQ(mensajes()[2].text, LoadResString(10129) + QLatin1Char('\r') + LoadResString(11423));
    // The lines that depend on the document must go with it, not just its row in Talones.
    for (const char* tabla : {"Talones", "Multireferencia", "LogImportaciones", "Imagenes_Talones"})
        EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM %1 WHERE IdTalon = ?").arg(QString::fromLatin1(tabla)), {talon}), 0)
            << tabla;
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = 90000")), 1);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Clientes WHERE IdCliente = 'CLI001'")), 1);
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI001")), 1);

    // Without the other company's document the customer goes.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 90000"));
    elegir(QStringLiteral("CLI001"));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdBajaCli"));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Clientes WHERE IdCliente = 'CLI001'")), 0);
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI001")), 0);
    // The list started with four customers. After the delete the window selects the first of the
    // remaining three.
    EXPECT_EQ(clientes()->MaxRows(), 3);
    EXPECT_EQ(caja("txtClaveCli")->text(), clientes()->GetText(1, 1));
}

// Deleting the generic customer clears its accounts but keeps its row, and the question says so
// beforehand. The count of one message shows that no further notice follows.
TEST_F(ClientesTest, TheGenericCustomerKeepsItsRow)
{
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente) VALUES ('GENERICO')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                      "VALUES (9100, ?, 'GENERICO')"),
                       {kCuentaNueva});
    abrir();
    elegir(QStringLiteral("GENERICO"));
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdBajaCli"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].text.startsWith(QStringLiteral("El cliente GENERICO no se eliminará, aunque si todas")));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Clientes WHERE IdCliente = 'GENERICO'")), 1);
    EXPECT_EQ(cuentasDe(QStringLiteral("GENERICO")), 0);
}

// After an account is deleted the list of customers must not jump to its first row, as it does
// when a customer is deleted.
TEST_F(ClientesTest, DeletingAnAccountKeepsTheCustomerSelected)
{
    abrir();
    elegir(QStringLiteral("CLI003"));
    // Noted before the delete, to compare with the active row afterwards.
    const int fila = filaDe(QStringLiteral("CLI003"));
    pulsarFila(cuentas(), 2);
    const qint64 id = cuentas()->GetText(2, 2).toLongLong();
    // The other account of the customer, which must survive; both ids are read now because the
    // grid changes with the delete.
    const qint64 queda = cuentas()->GetText(2, 1).toLongLong();
    MsgBox::nextAnswer(vb::vbYes);
    pulsar(boton("cmdBajaCta"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, LoadResString(11331) + QLatin1Char('\r') + LoadResString(11332));
    EXPECT_EQ(mensajes()[0].defaultButton, vb::vbNo);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {id}), 0);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {id}), 0);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {queda}), 1);
    EXPECT_EQ(clientes()->ActiveRow(), fila);
    EXPECT_EQ(caja("txtClaveCli")->text(), QStringLiteral("CLI003"));
    EXPECT_EQ(cuentas()->MaxRows(), 1);
}

// Checks the way from the toolbar command to the window, where the other tests open it directly.
TEST_F(ClientesTest, TheMainWindowsCommandOpensIt)
{
    todosLosComandos();
    VentanasMasterdata::instalar();
    cargar();
    // Set inside the handler. Without this flag the test would pass when no window opened, because
    // the check in the handler would simply not run.
    bool abierta = false;
    Ventanas::alAbrir(QStringLiteral("FrmMtoClientes"), [&](QDialog& d) {
        abierta = true;
        EXPECT_EQ(d.findChild<fpSpread*>(QStringLiteral("sprClientes"))->MaxRows(), 4);
        return int(QDialog::Rejected);
    });
    w->tbrBarra_ButtonClick(QStringLiteral("CLIENTES"));
    EXPECT_TRUE(abierta);
}

// Escape is sent to whichever widget has the focus, since a grid or a box could keep the key for
// itself.
TEST_F(ClientesTest, EscClosesTheWindowFromAGridOrABoxAlsoAfterTheDeleteQuestion)
{
    struct Caso {
        const char* nombre;
        const char* control; ///< nullptr: wherever the delete question left the focus
    } casos[] = {{"customer list", "sprClientes"},
                 {"accounts", "sprCuentas"},
                 {"name box", "txtNombreCli"},
                 {"after the delete question", nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        if (c.control) {
            hijo<QWidget>(c.control)->setFocus();
        } else {
            elegir(QStringLiteral("CLI002"));
            // No leaves the customer in place; what matters is where the focus is after the
            // question closes.
            MsgBox::nextAnswer(vb::vbNo);
            pulsar(boton("cmdBajaCli"));
            ASSERT_FALSE(mensajes().isEmpty());
        }
        // There may be no focus widget at that moment, in which case the key goes to the window
        // itself.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : v.get();
        QTest::keyClick(foco, Qt::Key_Escape);
        EXPECT_FALSE(v->isVisible()) << "focus on " << foco->objectName().toStdString();
        v.reset();
    }
}

// Each of the first three columns must be at least as wide as its longest text, measured in the
// font of the list.
TEST_F(ClientesTest, TheCustomerListShowsItsCodesAndNamesWhole)
{
    const QString larga = QStringLiteral("DISTRIBUCIONES FERRETERAS DEL CANTÁBRICO");
    gdbDatos->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ? WHERE IdCliente = 'CLI002'"), {larga});
    abrir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    const QFontMetrics fm(clientes()->font());
    // Records that the long name really was among the rows, so that the width check cannot pass
    // without having met it.
    bool vista = false;
    for (int r = 1; r <= clientes()->MaxRows(); ++r)
        for (int c : {1, 2, 3}) {
            const QString texto = clientes()->GetText(c, r);
            vista = vista || texto == larga;
            // GetText counts columns from 1 and columnWidth from 0, hence the c - 1.
            EXPECT_GE(clientes()->columnWidth(c - 1), fm.horizontalAdvance(texto)) << texto.toStdString();
        }
    EXPECT_TRUE(vista);
    // The window keeps its own size (the size test sees to it): a name
    // longer than the list is wide is reached by scrolling it sideways.
    EXPECT_NE(clientes()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Pictures of the three modes. ---------------------------------------------------------------

TEST_F(ClientesTest, CapturaSeleccion)
{
    // This and the next two tests make no comparison. They bring the window into one state each
    // and save its picture, so a file name passed to guardar belongs to one state only.
    abrir();
    elegir(QStringLiteral("CLI003"));
    Capturas::guardar(v.get(), QStringLiteral("FrmMtoClientes"));
}

TEST_F(ClientesTest, CapturaNuevoCliente)
{
    abrir();
    pulsar(boton("cmdAltaCli"));
    QTest::keyClicks(caja("txtClaveCli"), QStringLiteral("CLI005"));
    Capturas::guardar(v.get(), QStringLiteral("FrmMtoClientes_nuevo_cliente"));
}

TEST_F(ClientesTest, CapturaNuevaCuenta)
{
    abrir();
    elegir(QStringLiteral("CLI001"));
    pulsar(boton("cmdAltaCta"));
    Capturas::guardar(v.get(), QStringLiteral("FrmMtoClientes_nueva_cuenta"));
}

// Two halves on one account. In the first, another company's document keeps the account while the
// company's own documents go. In the second, the delete fails at the account and the documents
// already deleted must come back.
TEST_F(ClientesTest, AnAccountOtherCompaniesStillUseStaysAndAFailedDeleteUndoesItsSteps)
{
    const qint64 cuenta = cuantos(QStringLiteral("SELECT min(IdCuentaCliente) FROM Cuentas_Cliente WHERE IdCliente = 'CLI002'"));
    const qint64 propios = cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {cuenta});
    // The account needs documents of its own, or the count of one afterwards would not show that
    // any were deleted.
    ASSERT_GT(propios, 0);
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, IdTipo) VALUES (9000, 'OTRA', 'OET')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, Estado) "
                                      "VALUES (90000, 9000, ?, 100, 1)"),
                       {cuenta});
    abrir();
    elegir(QStringLiteral("CLI002"));
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCta"));
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_EQ(mensajes()[1].text, LoadResString(11336) + QLatin1Char('\r') + LoadResString(11424));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {cuenta}), 1);
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);

    // A step that fails leaves the earlier ones undone.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 90000"));
    // The first half deleted the company's own documents, so one is added again for the second
    // half to delete and restore.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, Estado) "
                                      "SELECT 90001, IdRemesa, ?, 100, 1 FROM Remesas WHERE IdOrdenante = ? LIMIT 1"),
                       {cuenta, gstrIdOrdenante});
    // Blocks the delete of the account row, while the delete of its documents goes through, so the
    // failure comes after work that has to be undone.
    gdbDatos->ejecutar(QStringLiteral("CREATE TEMP TRIGGER sin_bajas BEFORE DELETE ON Cuentas_Cliente "
                                      "BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    const qint64 antes = cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {cuenta});
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCta"));
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_TRUE(mensajes()[1].text.contains(QStringLiteral("bloqueada")));
    // The same count as before the attempt, so the documents are back.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdCuentaCliente = ?"), {cuenta}), antes);
    EXPECT_EQ(cuentasDe(QStringLiteral("CLI002")), 1);
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER sin_bajas"));
}

// A new account of CLI004, the clerk in `desde` at its end: a key held
// there as X delivers it types only there, and a key carried into the next
// box stays alone in it, with the caret after it.
TEST_F(ClientesTest, AHeldKeyAsXSendsItTypesInOneBoxOnly)
{
    using TecladoX::Repeticion;
    // A held key fills its box and stops there. When the box is already full, its first press
    // moves on like a typed digit, but the repeats must not add to it: the next box holds a single
    // "5", not "5555".
    const struct {
        const char* caso;
        const char* desde;
        QString antes; // typed first, key by key
        QStringList cajas; // entity, office, check digits
        const char* foco;
    } casos[] = {
        {"held in the empty entity", "txtEntidad", QString(), {QStringLiteral("5555"), QString(), QString()},
         "txtEntidad"},
        {"pressed in the full entity", "txtEntidad", QStringLiteral("2100"),
         {QStringLiteral("2100"), QStringLiteral("5"), QString()}, "txtOficina"},
        {"pressed in the full office", "txtOficina", QStringLiteral("0418"),
         {QString(), QStringLiteral("0418"), QStringLiteral("5")}, "txtDC"},
    };
    // Both forms of repeat must give the same result: release and press in pairs, and presses
    // alone.
    for (const auto forma : {Repeticion::Pares, Repeticion::Pulsaciones}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + (forma == Repeticion::Pares ? ", repeats in pairs" : ", as presses"));
            ASSERT_NO_FATAL_FAILURE(cuentaNueva(c.desde));
            TecladoX::escribir(c.antes);
            // Typing may have left the focus elsewhere, so the click and End put the caret back at
            // the end of the starting box.
            QTest::mouseClick(caja(c.desde), Qt::LeftButton);
            QTest::keyClick(caja(c.desde), Qt::Key_End);
            // Events are processed after each step, so work the window has put off until the event
            // loop runs happens between repeats and not after them all.
            TecladoX::mantener('5', 20, [](int) { QCoreApplication::processEvents(); }, forma);
            EXPECT_EQ(QStringList({caja("txtEntidad")->text(), caja("txtOficina")->text(), caja("txtDC")->text()}),
                      c.cajas);
            auto* foco = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(foco, nullptr);
            EXPECT_EQ(foco->objectName(), QLatin1String(c.foco));
            EXPECT_FALSE(foco->hasSelectedText());
            EXPECT_EQ(foco->cursorPosition(), foco->text().size()) << "the caret after the last key";
            v.reset();
        }
    }
}

// A key that went down before the window had the keyboard (held over the
// box that brought it, or in another program) repeats in no box: its
// repeats, in X's pairs, marked or not, type nothing in an account box.
TEST_F(ClientesTest, ARepeatOfAKeyPressedElsewhereTypesNothingInAnAccountBox)
{
    // The outcome must be the same whether the events are marked as repeats or not, so the box
    // cannot rely on the mark alone to tell a repeat from a new press.
    for (const bool marcada : {false, true}) {
        SCOPED_TRACE(marcada ? "marked pairs" : "unmarked pairs");
        ASSERT_NO_FATAL_FAILURE(cuentaNueva("txtEntidad"));
        ulong& instante = EntradaX::reloj();
        for (int i = 0; i < 5; ++i) {
            instante += EntradaX::kIntervaloRepeticionMs;
            // The release comes first because the first press took place elsewhere. It shares its
            // timestamp with the press that follows, which makes the two a repeat and not a fresh
            // keystroke.
            EntradaX::tecla(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), marcada, instante);
            EntradaX::tecla(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), marcada, instante);
            QCoreApplication::processEvents();
        }
        // The real release at the end: unmarked, 40 after the last pair and with no press behind
        // it.
        EntradaX::tecla(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), false, instante += 40);
        EXPECT_EQ(caja("txtEntidad")->text(), QString());
        v.reset();
    }
}

// A whole account pasted into any of its boxes fills them all (and the
// IBAN's box when it came with it); what is neither a whole account nor
// fits the box is refused with a word, nothing of it pasted.
TEST_F(ClientesTest, APastedAccountFillsItsBoxesOrTheClerkIsTold)
{
    const QString c = kCuentaNueva;
    const QString iban = Globals::strDigitosIBAN(c);
    const QStringList todas = {QString(), c.mid(0, 4), c.mid(4, 4), c.mid(8, 2), c.mid(10)};
    enum class Como { CtrlV, MenuContextual };
    // Expected boxes, final focus and whether a notice appears, for each text pasted. In the cases
    // with a notice all five boxes stay empty, so a text that does not fit is not cut down to what
    // would.
    const struct {
        const char* caso;
        const char* en;
        QString pegado;
        QStringList cajas; // IBAN, entity, office, check digits, number
        const char* foco;
        bool aviso;
    } casos[] = {
        {"twenty digits into the entity", "txtEntidad", c, todas, "txtCuenta", false},
        {"in groups into the number", "txtCuenta",
         c.mid(0, 4) + QStringLiteral(" ") + c.mid(4, 4) + QStringLiteral(" ") + c.mid(8, 2) + QStringLiteral(" ")
             + c.mid(10),
         todas, "txtCuenta", false},
        {"with its IBAN into the IBAN's box", "txtIBAN", iban + c,
         {iban, c.mid(0, 4), c.mid(4, 4), c.mid(8, 2), c.mid(10)}, "txtCuenta", false},
        {"an office that fits", "txtOficina", QStringLiteral("0418"),
         {QString(), QString(), QStringLiteral("0418"), QString(), QString()}, "txtOficina", false},
        {"eight digits into the entity", "txtEntidad", QStringLiteral("21000418"),
         {QString(), QString(), QString(), QString(), QString()}, "txtEntidad", true},
        {"a digit short of an account", "txtEntidad", c.left(19),
         {QString(), QString(), QString(), QString(), QString()}, "txtEntidad", true},
        // A copied line brings its end or a blank; a box of digits takes
        // only the digits of what is pasted.
        {"an office with its line's end", "txtOficina", QStringLiteral("0418\n"),
         {QString(), QString(), QStringLiteral("0418"), QString(), QString()}, "txtOficina", false},
        {"an office with a blank after it", "txtOficina", QStringLiteral("0418 "),
         {QString(), QString(), QStringLiteral("0418"), QString(), QString()}, "txtOficina", false},
        {"letters and a digit into the office", "txtOficina", QStringLiteral("ab1"),
         {QString(), QString(), QStringLiteral("1"), QString(), QString()}, "txtOficina", false},
        {"the IBAN's start between blanks", "txtIBAN", QStringLiteral(" ES91 "),
         {QStringLiteral("ES91"), QString(), QString(), QString(), QString()}, "txtIBAN", false},
    };
    const char* nombres[] = {"txtIBAN", "txtEntidad", "txtOficina", "txtDC", "txtCuenta"};
    // Each text is pasted with the keyboard and from the menu, since the two ways could take
    // different routes to the box.
    for (const Como como : {Como::CtrlV, Como::MenuContextual}) {
        for (const auto& k : casos) {
            SCOPED_TRACE(std::string(k.caso) + (como == Como::CtrlV ? " by Ctrl+V" : " from the box's menu"));
            ASSERT_NO_FATAL_FAILURE(cuentaNueva(k.en));
            QGuiApplication::clipboard()->setText(k.pegado);
            // The record is not cleared between cases, so the notices of this one are counted as a
            // difference.
            const qsizetype vistos = MsgBox::shown().size();
            if (k.aviso)
                MsgBox::nextAnswer(vb::vbOK);
            if (como == Como::CtrlV) {
                QTest::keyClick(caja(k.en), Qt::Key_V, Qt::ControlModifier);
            } else {
                // The box's own menu, its paste item chosen.
                bool elegido = false;
                // Queued before the menu is opened, because opening it does not return until an
                // item is chosen; the timer then fires while the menu is up. A failed ASSERT
                // leaves only the lambda, and the flag lets the code outside notice it.
                QTimer::singleShot(0, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    ASSERT_NE(menu, nullptr);
                    auto* pegar = menu->findChild<QAction*>(QStringLiteral("pegar"));
                    ASSERT_NE(pegar, nullptr);
                    menu->setActiveAction(pegar);
                    QTest::keyClick(menu, Qt::Key_Return);
                    elegido = true;
                });
                // A context-menu event as the keyboard sends it, with the position given both in
                // the box and on the screen.
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(4, 4), caja(k.en)->mapToGlobal(QPoint(4, 4)));
                QApplication::sendEvent(caja(k.en), &menu);
                EXPECT_TRUE(elegido);
            }
            QCoreApplication::processEvents();
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(caja(nombres[i])->text(), k.cajas[i]) << nombres[i];
            EXPECT_EQ(MsgBox::shown().size() - vistos, k.aviso ? 1 : 0);
            // Without the second condition a missing notice would be compared with the last one of
            // an earlier case.
            if (k.aviso && MsgBox::shown().size() > vistos) {
                EXPECT_EQ(MsgBox::shown().last().text, LoadResString(11595));
            }
            // The window's focus: the menu's window may still be the active one.
            auto* foco = qobject_cast<QLineEdit*>(v->focusWidget());
            ASSERT_NE(foco, nullptr);
            EXPECT_EQ(foco->objectName(), QLatin1String(k.foco));
            // The caret ends behind the text, so the clerk can go on typing after the paste.
            EXPECT_EQ(foco->cursorPosition(), foco->text().size());
            if (!k.aviso) {
                EXPECT_TRUE(boton("cmdAceptar")->isEnabled()) << "the pasted account is an edit";
            }
            // The pasted digits are unsaved; destroying the window drops them without a question
            // that would upset the next count.
            v.reset();
        }
    }
}
