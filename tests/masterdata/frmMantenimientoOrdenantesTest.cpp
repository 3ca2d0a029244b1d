/*
 * Drives the company-account window with clicks and keys and compares what its controls show,
 * which messages it asked and what the tables cuentas_ordenantes and Cuentas_ordenantes_Usuarios
 * hold afterwards. A test usually reads the accounts, opens the window, acts on it and then reads
 * messages and tables. The answer to a message must be queued with MsgBox::nextAnswer before the
 * click that brings it up. Company and user come from the globals gstrIdOrdenante and
 * glngIdUsuario, which the queries of the fixture use as well. The button rules are also checked
 * on their own, without a window.
 */
#include "VentanaMtoFixture.h"

#include "CuentasEmpresa.h"
#include "DigitosControl.h"
#include "InstalarMasterdata.h"
#include "MsgBox.h"
#include "TextoCuenta.h"
#include "TransaccionBD.h"
#include "Ventanas.h"
#include "frmMantenimientoOrdenantes.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

/// The company-account window on the demo company: two accounts, both
/// linked to the clerk.
class CuentasEmpresaTest : public VentanaMtoFixture<frmMantenimientoOrdenantes> {
public:
    // Looked up at each call, because abrir() replaces the window and a pointer kept from an
    // earlier one would dangle.
    fpSpread* grid() const { return hijo<fpSpread>("sprCuenta"); }
    /// A click on the button; on an option's circle, which a wide option
    /// does not have in its middle.
    static void pulsar(QAbstractButton* b)
    {
        if (qobject_cast<QRadioButton*>(b))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }
    /// Clicks a row of the grid as the clerk does.
    void pulsarFila(int fila)
    {
        fpSpread* g = grid();
        // Rows count from 1 here, as in GetText, and from 0 in the model: row 2 is index 1. The
        // click goes to the viewport, whose coordinates visualRect uses, so the row has to be in
        // view.
        const QModelIndex i = g->model()->index(fila - 1, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }

    /// The seven buttons, in the order of the button table.
    QList<bool> botones() const
    {
        QList<bool> b;
        for (const char* n : {"cmdAceptar", "cmdAltaCuentas", "cmdBajaCuentas", "cmdAsociar", "cmdAsocTodos",
                              "cmdDesasociar", "cmdDesasocTodos"})
            b << boton(n)->isEnabled();
        return b;
    }
    // Joins the seven boxes with bars, so one comparison covers them all; an empty panel reads as
    // six bars.
    QString panel() const
    {
        QStringList p;
        for (const char* n : {"txtIBAN", "txtEntidad", "txtOficina", "txtDC", "txtCuenta", "txtalias", "txtDescCta"})
            p << caja(n)->text();
        return p.join(QLatin1Char('|'));
    }
    /// The account typed into the panel (entity, office, number; the check
    /// digits computed unless given).
    void teclear(const QString& entidad, const QString& oficina, const QString& numero, QString dc = QString())
    {
        // Null means "not given". An empty but not null text would be typed as it is, leaving the
        // check digits blank.
        if (dc.isNull())
            dc = Globals::strDigitosControl(entidad + oficina, numero);
        for (auto [n, t] : {std::pair{"txtEntidad", entidad}, {"txtOficina", oficina}, {"txtDC", dc},
                            {"txtCuenta", numero}}) {
            // The box may still hold the digits of the account on show, so it is emptied first.
            // The text then goes in as key presses, and so passes whatever the window does with
            // each key.
            caja(n)->clear();
            QTest::keyClicks(caja(n), t);
        }
    }

    // Keeps the messages proper and leaves out the other kinds that MsgBox records. The record
    // grows until MsgBox::reset(), so a test with several steps must either reset between them or
    // count the earlier messages too.
    static QList<MsgBox::Shown> mensajes()
    {
        QList<MsgBox::Shown> m;
        for (const MsgBox::Shown& s : MsgBox::shown())
            if (s.kind == MsgBox::Kind::Message)
                m << s;
        return m;
    }
    static qint64 cuantos(const QString& sql, const QVariantList& v = {})
    {
        Recordset rs = gdbDatos->consulta(sql, v);
        return rs.Eof() ? 0 : rs.value(0).toLongLong();
    }
    // Sorted by account number. The tests rely on this: element 0 is taken for grid row 1 and
    // element 1 for row 2.
    static QStringList cuentasEmpresa()
    {
        QStringList c;
        for (Recordset rs = gdbDatos->consulta(
                 QStringLiteral("SELECT IdCuenta FROM cuentas_ordenantes WHERE IdOrdenante = ? ORDER BY IdCuenta"),
                 {gstrIdOrdenante});
             !rs.Eof(); rs.MoveNext())
            c << rs.value(0).toString();
        return c;
    }
    // Counts the links of all users to the account within the company; enlazada() asks about the
    // current user alone.
    static qint64 enlaces(const QString& cuenta)
    {
        return cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_ordenantes_Usuarios WHERE Idordenante = ? "
                                      "AND IdCuenta = ?"),
                       {gstrIdOrdenante, cuenta});
    }
    static bool enlazada(const QString& cuenta)
    {
        return cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ? "
                                      "AND Idordenante = ? AND IdCuenta = ?"),
                       {glngIdUsuario, gstrIdOrdenante, cuenta})
               > 0;
    }
    // Takes away the links of the current user whatever their company; the accounts themselves and
    // other users' links stay.
    static void desenlazarTodo()
    {
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ?"),
                           {glngIdUsuario});
    }
};

// Enabled and disabled in the expected button lists.
const bool S = true, N = false;

} // namespace

// Needs no fixture, because the rules work on plain values and touch neither window nor database.
TEST(CuentasEmpresaReglas, ButtonTablesOfTheViewsAndThePanel)
{
    using A = CuentasEmpresa::Asociacion;
    // With the first argument false no button is on, whatever the second says. With it true, the
    // second chooses the pair: true gives the last two, false the first two.
    EXPECT_EQ(CuentasEmpresa::BotonesAsociacion(false, true), (A{N, N, N, N}));
    EXPECT_EQ(CuentasEmpresa::BotonesAsociacion(false, false), (A{N, N, N, N}));
    EXPECT_EQ(CuentasEmpresa::BotonesAsociacion(true, true), (A{N, N, S, S}));
    EXPECT_EQ(CuentasEmpresa::BotonesAsociacion(true, false), (A{S, S, N, N}));
    using P = CuentasEmpresa::Panel;
    // The empty optional is a third answer, distinct from on and off. The two codes are compared
    // with each other: equal, first one empty, and different each give another result, the last
    // being the default P{}.
    EXPECT_EQ(CuentasEmpresa::BotonesPanel(false, QStringLiteral("B01"), QStringLiteral("B01")),
              (P{true, true, std::nullopt, false}));
    EXPECT_EQ(CuentasEmpresa::BotonesPanel(true, QStringLiteral("B01"), QStringLiteral("B01")), (P{false, true, true, true}));
    EXPECT_EQ(CuentasEmpresa::BotonesPanel(true, QString(), QStringLiteral("B01")), (P{false, true, false, false}));
    EXPECT_EQ(CuentasEmpresa::BotonesPanel(true, QStringLiteral("OTRA"), QStringLiteral("B01")), P{});
}

TEST_F(CuentasEmpresaTest, ButtonsInTheUsualSituations)
{
    // The preparation is kept apart from the action because the window reads the accounts when it
    // opens; rows changed later would not show by themselves.
    struct Caso {
        const char* situacion;
        std::function<void(CuentasEmpresaTest&)> preparar; ///< before the window opens
        std::function<void(CuentasEmpresaTest&)> hacer;    ///< in the open window
        QList<bool> esperados; ///< Aceptar, Alta, Baja, Asociar, AsocTodos, Desasociar, DesasocTodos
        int filas;
    };
    const auto nada = [](CuentasEmpresaTest&) {};
    const auto todos = [](CuentasEmpresaTest& t) { pulsar(t.hijo<QRadioButton>("OptCueTodos")); };
    const auto asociados = [](CuentasEmpresaTest& t) { pulsar(t.hijo<QRadioButton>("OptCUeAsoc")); };
    const auto sinEnlaces = [](CuentasEmpresaTest&) { desenlazarTodo(); };
    const auto sinCuentas = [](CuentasEmpresaTest&) {
        desenlazarTodo();
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE IdOrdenante = ?"), {gstrIdOrdenante});
    };
    // The empty linked view is reached twice, once on opening and once by switching to all
    // accounts and back, and must end with the same buttons. With no account at all, the view of
    // all accounts still leaves AsocTodos on. After Alta the two rows stay in the grid, so the
    // unlink buttons stay on while Alta and Baja go off.
    const Caso casos[] = {
        {"cargada sin enlaces", sinEnlaces, nada, {S, S, N, N, N, N, N}, 0},
        {"asociados con filas", nada, nada, {S, S, S, N, N, S, S}, 2},
        {"todos con filas", nada, todos, {S, S, S, S, S, N, N}, 2},
        {"todos sin cuentas", sinCuentas, todos, {S, S, N, N, S, N, N}, 0},
        {"asociados vacío", sinEnlaces, [&](CuentasEmpresaTest& t) { todos(t); asociados(t); },
         {S, S, N, N, N, N, N}, 0},
        {"alta", nada, [](CuentasEmpresaTest& t) { pulsar(t.boton("cmdAltaCuentas")); }, {S, N, N, N, N, S, S}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacion);
        // Each situation starts again from the demo data.
        TransaccionBD t;
        // Runs inside the transaction, so even the deletion of all the accounts can be undone
        // after the case.
        c.preparar(*this);
        abrir();
        c.hacer(*this);
        EXPECT_EQ(botones(), c.esperados);
        EXPECT_EQ(grid()->MaxRows(), c.filas);
        // With no row to show, no account may linger in the panel.
        if (c.filas == 0) {
            EXPECT_EQ(panel(), QStringLiteral("||||||"));
        }
        v.reset();
        t.rollback();
    }
}

TEST_F(CuentasEmpresaTest, TheTwoViewsListTheLinkedAndAllAccounts)
{
    const QStringList cuentas = cuentasEmpresa();
    // Both elements are used below, so a different number of accounts must end the test here.
    ASSERT_EQ(cuentas.size(), 2);
    // The clerk keeps his link to the second account only.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ? AND IdCuenta = ?"),
                       {glngIdUsuario, cuentas[0]});
    abrir();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Mantenimiento de Empresas"));
    EXPECT_EQ(hijo<QLabel>("lblIdOrdenante")->text(), gstrIdOrdenante);
    EXPECT_EQ(hijo<QLabel>("lblUsuario")->text(), QStringLiteral("Andrés Cajero Peña"));
    EXPECT_FALSE(hijo<QCheckBox>("ChkImportado")->isChecked());
    EXPECT_TRUE(hijo<QRadioButton>("OptCUeAsoc")->isChecked());
    ASSERT_EQ(grid()->MaxRows(), 1);
    EXPECT_EQ(grid()->GetText(1, 1), TextoCuenta::conPuntos(cuentas[1]));
    // An account has 20 digits: entity 4, office 4, check digits 2 and number 10. The last ten are
    // therefore what this box shows.
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[1].right(10));
    EXPECT_EQ(caja("txtIBAN")->text(), Globals::strDigitosIBAN(cuentas[1]));
    pulsar(hijo<QRadioButton>("OptCueTodos"));
    ASSERT_EQ(grid()->MaxRows(), 2);
    // Row 1 is now the account without a link, which the first view left out. The grid writes
    // separators, so they are removed before comparing with the stored number.
    EXPECT_EQ(TextoCuenta::sinSeparadores(grid()->GetText(1, 1)), cuentas[0]);
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[0].right(10));
    // A row click shows that row's account.
    pulsarFila(2);
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[1].right(10));
    EXPECT_EQ(caja("txtDescCta")->text(), QStringLiteral("Cuenta de pagarés"));
    // Moving with the keys shows each account.
    QTest::keyClick(grid(), Qt::Key_Up);
    // The click left row 2 active, so one key up must reach row 1, and the panel has to follow the
    // keys as it follows the mouse.
    EXPECT_EQ(grid()->ActiveRow(), 1);
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[0].right(10));
    // A header click sorts and shows the new row 1.
    fpSpread* g = grid();
    // Clicked twice: after the second click the higher account number stands first, the reverse of
    // the order the view opened with.
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(TextoCuenta::sinSeparadores(g->GetText(1, 1)), cuentas[1]);
    // The panel follows the new row 1, not the account that was active before sorting.
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[1].right(10));
}

TEST_F(CuentasEmpresaTest, ANewAccountIsSavedLinkedToTheUserAndTheGridReloaded)
{
    abrir();
    pulsar(boton("cmdAltaCuentas"));
    EXPECT_EQ(panel(), QStringLiteral("||||||"));
    teclear(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332"));
    QTest::keyClicks(caja("txtalias"), QStringLiteral("NUEVA"));
    EXPECT_TRUE(v->Modificado());
    pulsar(boton("cmdAceptar"));
    // A number the company does not have yet is saved without a question; one it already has
    // brings up the question about updating.
    EXPECT_TRUE(mensajes().isEmpty());
    // The number as it must be stored: entity and office, the computed check digits, then the ten
    // digits, with no separators.
    const QString nueva = QStringLiteral("2100") + QStringLiteral("0418")
                          + Globals::strDigitosControl(QStringLiteral("21000418"), QStringLiteral("0200051332"))
                          + QStringLiteral("0200051332");
    EXPECT_TRUE(cuentasEmpresa().contains(nueva));
    EXPECT_TRUE(enlazada(nueva));
    // The window still shows the linked accounts, so the third row appears only because the link
    // was saved along with the account.
    EXPECT_EQ(grid()->MaxRows(), 3);
    EXPECT_FALSE(v->Modificado());
    EXPECT_TRUE(boton("cmdAltaCuentas")->isEnabled());
    // After the reload the panel shows row 1, which need not be the account just saved.
    EXPECT_EQ(caja("txtCuenta")->text(), TextoCuenta::sinSeparadores(grid()->GetText(1, 1)).right(10));
    // Nothing typed since: closing asks nothing.
    pulsar(boton("cmdCancelar"));
    EXPECT_FALSE(v->isVisible());
}

TEST_F(CuentasEmpresaTest, AccountChecksRefuseWithTheirTextsAndKeepTheTypedValues)
{
    struct Caso {
        const char* nombre;
        const char* entidad;
        const char* oficina;
        const char* numero;
        const char* dc; ///< nullptr: the right ones
        const char* iban;
        const char* texto;
        const char* foco;
    };
    const QString valida = QStringLiteral("21000418") + Globals::strDigitosControl(QStringLiteral("21000418"),
                                                                                   QStringLiteral("0200051332"))
                           + QStringLiteral("0200051332");
    // Held in variables because the table keeps bare pointers into them; a temporary would be gone
    // before the loop reads its text.
    const QByteArray ibanBueno = Globals::strDigitosIBAN(valida).toLatin1();
    const QByteArray ibanMinusculas = Globals::strDigitosIBAN(valida).toLower().toLatin1();
    // The zeros come with computed check digits and are still refused, so right digits alone do
    // not make an account valid. For "ES00" the account is right and the IBAN wrong, so the focus
    // goes to the IBAN box instead of the entity. The last two cases differ only in letter case
    // and must store the same IBAN.
    const Caso casos[] = {
        {"dígitos de control", "2100", "0418", "0200051332", "00", "", "La Cuenta Bancaria introducida no es una Cuenta válida.", "txtEntidad"},
        {"ceros", "0000", "0000", "0000000000", nullptr, "", "La Cuenta Bancaria introducida no es una Cuenta válida.", "txtEntidad"},
        {"iban de otra cuenta", "2100", "0418", "0200051332", nullptr, "ES00", "Código IBAN no válido", "txtIBAN"},
        {"iban de otra cuenta en minúsculas", "2100", "0418", "0200051332", nullptr, "es00", "Código IBAN no válido", "txtIBAN"},
        {"iban bueno", "2100", "0418", "0200051332", nullptr, ibanBueno.constData(), nullptr, nullptr},
        // As the customer window: an IBAN is upper-cased before it is checked and stored.
        {"iban en minúsculas", "2100", "0418", "0200051332", nullptr, ibanMinusculas.constData(), nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case counts its messages from zero.
        MsgBox::reset();
        abrir();
        v->activateWindow();
        pulsar(boton("cmdAltaCuentas"));
        // A null pointer becomes a null text, which makes teclear compute the digits; "00" is
        // typed as given.
        teclear(QString::fromLatin1(c.entidad), QString::fromLatin1(c.oficina), QString::fromLatin1(c.numero),
                c.dc ? QString::fromLatin1(c.dc) : QString());
        QTest::keyClicks(caja("txtIBAN"), QString::fromLatin1(c.iban));
        // Taken before Aceptar, to show afterwards that a refusal changed none of the seven boxes.
        const QString tecleado = panel();
        if (c.texto)
            MsgBox::nextAnswer(vb::vbOK);
        pulsar(boton("cmdAceptar"));
        if (c.texto) {
            ASSERT_EQ(mensajes().size(), 1);
            EXPECT_EQ(mensajes()[0].text, QString::fromUtf8(c.texto));
            EXPECT_EQ(mensajes()[0].title, QStringLiteral("Mantenimiento de Empresas"));
            EXPECT_EQ(mensajes()[0].icon, vb::vbInformation);
            EXPECT_EQ(panel(), tecleado);
            EXPECT_EQ(grid()->MaxRows(), 2);
            EXPECT_EQ(v->focusWidget(), caja(c.foco));
            // The typed values would be lost: closing asks.
            MsgBox::nextAnswer(vb::vbYes);
            pulsar(boton("cmdCancelar"));
        } else {
            EXPECT_TRUE(mensajes().isEmpty());
            EXPECT_EQ(grid()->MaxRows(), 3);
            Recordset rs = gdbDatos->consulta(
                QStringLiteral("SELECT IBAN FROM cuentas_ordenantes WHERE IdCuenta = ?"), {valida});
            ASSERT_FALSE(rs.Eof());
            // Compared with the upper-case form in both cases, so the lower-case one proves the
            // conversion reached the table.
            EXPECT_EQ(rs.value(0).toString(), QString::fromLatin1(ibanBueno));
            // Links and account are removed again, since the next case saves the same number. Left
            // in place, it would bring up the question about an existing account and the count of
            // three rows would not prove a new one.
            gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdCuenta = ?"), {valida});
            gdbDatos->ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE IdCuenta = ?"), {valida});
        }
        v.reset();
    }
}

TEST_F(CuentasEmpresaTest, SavingTheShownAccountAsksAndNoKeepsEditing)
{
    abrir();
    // The key is taken from the grid before editing, so the queries below look at the account on
    // show.
    const QString cuenta = TextoCuenta::sinSeparadores(grid()->GetText(1, 1));
    // Selected first, so the typed alias replaces the old one instead of being added to it.
    caja("txtalias")->selectAll();
    QTest::keyClicks(caja("txtalias"), QStringLiteral("OTRO ALIAS"));
    const QString tecleado = panel();

    // No: nothing stored, the typed values stay and are still pending.
    MsgBox::nextAnswer(vb::vbNo);
    pulsar(boton("cmdAceptar"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("La cuenta ya existe. ¿Desea Actualizarla?"));
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Actualizacion de cuentas"));
    EXPECT_EQ(mensajes()[0].buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    EXPECT_EQ(panel(), tecleado);
    EXPECT_TRUE(v->Modificado());
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM cuentas_ordenantes WHERE IdCuenta = ? AND AliasCuenta = ?"),
                      {cuenta, QStringLiteral("OTRO ALIAS")}),
              0);

    // Yes: stored.
    MsgBox::nextAnswer(vb::vbYes);
    // Nothing is typed again: the values kept after the No are the ones stored now. The same count
    // that gave 0 must now give 1.
    pulsar(boton("cmdAceptar"));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM cuentas_ordenantes WHERE IdCuenta = ? AND AliasCuenta = ?"),
                      {cuenta, QStringLiteral("OTRO ALIAS")}),
              1);
    EXPECT_FALSE(v->Modificado());
}

TEST_F(CuentasEmpresaTest, ANewNumberForTheSelectedAccountReplacesIt)
{
    // Another user also uses the second account.
    const QStringList cuentas = cuentasEmpresa();
    // A link of a user who is not the one at the window. It shows whether a change of number also
    // reaches the links of others.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) "
                                      "VALUES (99, ?, ?)"),
                       {gstrIdOrdenante, cuentas[1]});
    abrir();
    pulsarFila(2);
    // Typed over the selected row without pressing Alta, which is what makes it a change of that
    // account and not a new one; the company still has two accounts at the end.
    teclear(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332"));
    // The IBAN on show belongs to the old number and would be refused beside the new one, so it is
    // emptied.
    caja("txtIBAN")->clear();
    pulsar(boton("cmdAceptar"));
    EXPECT_TRUE(mensajes().isEmpty());
    const QStringList ahora = cuentasEmpresa();
    EXPECT_FALSE(ahora.contains(cuentas[1]));
    EXPECT_TRUE(ahora.contains(cuentas[0]));
    ASSERT_EQ(ahora.size(), 2);
    // Picks the account that is not the untouched one. The list is sorted by number, so the new
    // one may stand at either place.
    const QString nueva = ahora.contains(cuentas[0]) ? (ahora[0] == cuentas[0] ? ahora[1] : ahora[0]) : QString();
    EXPECT_EQ(nueva.left(8), QStringLiteral("21000418"));
    // No link may point to the old number, the one of user 99 included.
    EXPECT_EQ(enlaces(cuentas[1]), 0);
    EXPECT_TRUE(enlazada(nueva));
}

TEST_F(CuentasEmpresaTest, DeleteRemovesTheSelectedRowsAccountAndKeepsTheLastOne)
{
    const QStringList cuentas = cuentasEmpresa();
    abrir();
    // Row 2 is selected before the panel is overtyped. Grid and panel then name different
    // accounts, and the row must decide which one is deleted.
    pulsarFila(2);
    // The panel changed by hand names no account of the company.
    teclear(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332"));

    // Cancel: nothing.
    MsgBox::nextAnswer(vb::vbCancel);
    pulsar(boton("cmdBajaCuentas"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("Se eliminará la asociacion de dicha cuenta a otros usuarios.\r\n"
                                                 "¿Desea eliminar la cuenta del ordenante?."));
    EXPECT_EQ(mensajes()[0].buttons, (QList<int>{vb::vbOK, vb::vbCancel}));
    EXPECT_EQ(cuentasEmpresa(), cuentas);

    // OK: the selected row's account goes, with its links.
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCuentas"));
    EXPECT_EQ(cuentasEmpresa(), QStringList{cuentas[0]});
    EXPECT_EQ(enlaces(cuentas[1]), 0);
    EXPECT_EQ(grid()->MaxRows(), 1);
    // The row left after the reload fills the panel, replacing the number typed by hand.
    EXPECT_EQ(caja("txtCuenta")->text(), cuentas[0].right(10));

    // The last account stays, and nothing more is asked.
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCuentas"));
    // Exactly one message: the rule of the last account is applied before the question, so the
    // queued answer serves the refusal itself.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text,
              QStringLiteral("No se permite eliminar. Un ordenante debe tener, como minimo una cuenta"));
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Eliminar Cuenta"));
    EXPECT_EQ(cuentasEmpresa(), QStringList{cuentas[0]});
}

TEST_F(CuentasEmpresaTest, DeletingAnAccountAlreadyGoneSaysSo)
{
    const QStringList cuentas = cuentasEmpresa();
    // A third account keeps the last-account rule out of the way: three less the one deleted
    // elsewhere leaves two. It has no link to the user, so the linked view does not list it and
    // row 2 is still cuentas[1].
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante) VALUES ('21000418450200051332', ?)"),
                       {gstrIdOrdenante});
    abrir();
    pulsarFila(2);
    // Another workstation deletes it meanwhile.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdCuenta = ?"), {cuentas[1]});
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE IdCuenta = ?"), {cuentas[1]});
    // Two answers, one for the question and one for the notice that the account is gone.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCuentas"));
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_EQ(mensajes()[1].text, QStringLiteral("La cuenta seleccionada ya no existe: no se ha eliminado ninguna cuenta."));
    EXPECT_EQ(mensajes()[1].title, QStringLiteral("Eliminar Cuenta"));
    // Two accounts remain, so no other one was deleted in place of the missing one.
    EXPECT_EQ(cuentasEmpresa().size(), 2);
}

TEST_F(CuentasEmpresaTest, LinksAndUnlinksOfTheUser)
{
    const QStringList cuentas = cuentasEmpresa();
    abrir();
    // Linking an account he already has says so and reloads nothing.
    pulsar(hijo<QRadioButton>("OptCueTodos"));
    // One answer for the question, one for the notice that follows it.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAsociar"));
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("¿Desea asociar el usuario actual a la cuenta seleccionada?"));
    EXPECT_EQ(mensajes()[1].text, QStringLiteral("La Empresa seleccionada, ya está asociada."));

    // Unlinking all in the user's view leaves an empty grid and panel.
    pulsar(hijo<QRadioButton>("OptCUeAsoc"));
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdDesasocTodos"));
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("¿Desea eliminar la Asociación de la empresa?"));
    EXPECT_EQ(grid()->MaxRows(), 0);
    EXPECT_EQ(panel(), QStringLiteral("||||||"));
    // With an empty list none of the link buttons has anything to work on in this view, and Baja
    // goes off with them.
    EXPECT_EQ(botones(), (QList<bool>{S, S, N, N, N, N, N}));
    EXPECT_FALSE(enlazada(cuentas[0]));
    EXPECT_FALSE(enlazada(cuentas[1]));

    // Linking all adds the missing links.
    pulsar(hijo<QRadioButton>("OptCueTodos"));
    // One link is put back directly in the table, so linking all meets one that exists and one
    // that is missing. It must add the second without failing on the first.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) "
                                      "VALUES (?, ?, ?)"),
                       {glngIdUsuario, gstrIdOrdenante, cuentas[0]});
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAsocTodos"));
    EXPECT_TRUE(enlazada(cuentas[0]));
    EXPECT_TRUE(enlazada(cuentas[1]));

    // Unlinking the selected one.
    pulsar(hijo<QRadioButton>("OptCUeAsoc"));
    // Row 2 is cuentas[1] again now that both links exist, so the first account must keep its
    // link.
    pulsarFila(2);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdDesasociar"));
    EXPECT_TRUE(enlazada(cuentas[0]));
    EXPECT_FALSE(enlazada(cuentas[1]));
    EXPECT_EQ(grid()->MaxRows(), 1);
}

TEST_F(CuentasEmpresaTest, ALetterInTheEntityIsDroppedButMakesClosingAsk)
{
    abrir();
    const QString antes = caja("txtEntidad")->text();
    QTest::keyClicks(caja("txtEntidad"), QStringLiteral("x"));
    EXPECT_EQ(caja("txtEntidad")->text(), antes);
    // The mark follows the key press and not the text: the box reads the same as before, yet the
    // window counts as changed.
    EXPECT_TRUE(v->Modificado());
    MsgBox::nextAnswer(vb::vbNo);
    pulsar(boton("cmdCancelar"));
    EXPECT_TRUE(v->isVisible());
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Mantenimiento de Empresas"));
    // With the counter at -1 the same button closes the window although changes are pending. No
    // answer is queued, because no question is expected.
    glngContadorInactividad = -1;
    pulsar(boton("cmdCancelar"));
    EXPECT_FALSE(v->isVisible());
    // The counter is global and outlives the window, so it goes back to 0 for the tests that
    // follow.
    glngContadorInactividad = 0;
}

TEST_F(CuentasEmpresaTest, EscClosesTheWindowFromAnyControlAndAsksOnlyWhenSomethingWasTyped)
{
    // A new window for each control, since the key closes it. Boxes, grid, option and button may
    // each handle keys in their own way, and none of them may keep Esc to itself.
    for (const char* nombre : {"txtIBAN", "txtEntidad", "txtOficina", "txtDC", "txtCuenta", "txtalias", "txtDescCta",
                               "sprCuenta", "OptCueTodos", "cmdAceptar"}) {
        SCOPED_TRACE(nombre);
        abrir();
        v->activateWindow();
        QWidget* control = hijo<QWidget>(nombre);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(v->isVisible());
    }
    // One check for all the passes of the loop: merely moving the focus must not count as a
    // change.
    EXPECT_TRUE(mensajes().isEmpty());

    // Something typed: Esc asks first, and only Yes closes.
    abrir();
    // The expected text is worked out before typing, as the new letters are added after the alias
    // on show.
    const QString alias = caja("txtalias")->text() + QStringLiteral(" Nueva");
    QTest::keyClicks(caja("txtalias"), QStringLiteral(" Nueva"));
    MsgBox::nextAnswer(vb::vbNo);
    QTest::keyClick(caja("txtalias"), Qt::Key_Escape);
    EXPECT_TRUE(v->isVisible());
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
    EXPECT_EQ(caja("txtalias")->text(), alias) << "what was typed stays";
    MsgBox::nextAnswer(vb::vbYes);
    QTest::keyClick(caja("txtalias"), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
}

TEST_F(CuentasEmpresaTest, TheMainWindowsCommandOpensIt)
{
    todosLosComandos();
    VentanasMasterdata::instalar();
    cargar();
    EXPECT_TRUE(w->Boton(QStringLiteral("ORDENANTES"))->isEnabled());
    bool abierta = false;
    // The function given here receives the dialog when the command opens it, and its return value
    // stands for the user's answer. The checks on the open window therefore have to be made inside
    // it.
    Ventanas::alAbrir(QStringLiteral("frmMantenimientoOrdenantes"), [&](QDialog& d) {
        abierta = true;
        EXPECT_EQ(d.findChild<fpSpread*>(QStringLiteral("sprCuenta"))->MaxRows(), 2);
        return int(QDialog::Rejected);
    });
    w->tbrBarra_ButtonClick(QStringLiteral("ORDENANTES"));
    // Without this flag a command that opened nothing would pass, as the checks inside the
    // function would never run.
    EXPECT_TRUE(abierta);
}

TEST_F(CuentasEmpresaTest, AFailedDeleteOrRenumberLeavesEveryRowAsItWas)
{
    const QStringList cuentas = cuentasEmpresa();
    const qint64 enlacesAntes = enlaces(cuentas[1]);
    // With no links to begin with, finding the same number afterwards would prove nothing.
    ASSERT_GT(enlacesAntes, 0);
    // The account row itself cannot go: the links, deleted first, must come back.
    gdbDatos->ejecutar(QStringLiteral("CREATE TEMP TRIGGER sin_bajas BEFORE DELETE ON cuentas_ordenantes "
                                      "BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    abrir();
    pulsarFila(2);
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdBajaCuentas"));
    ASSERT_EQ(mensajes().size(), 2);
    // The database's own reason has to reach the user inside the message.
    EXPECT_TRUE(mensajes()[1].text.contains(QStringLiteral("bloqueada"))) << mensajes()[1].text.toStdString();
    EXPECT_EQ(cuentasEmpresa(), cuentas);
    EXPECT_EQ(enlaces(cuentas[1]), enlacesAntes);

    // A new number for the account: the new row and its links go too.
    MsgBox::reset();
    pulsarFila(2);
    // A change of number also has to delete the old account row, so the same trigger stops it,
    // this time after other rows may have been written.
    teclear(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332"));
    caja("txtIBAN")->clear();
    // One answer only: a change of number asks nothing beforehand, so the error is the sole
    // message.
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(boton("cmdAceptar"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].text.startsWith(QStringLiteral("Error en Actualización:\r\n")));
    EXPECT_EQ(cuentasEmpresa(), cuentas);
    EXPECT_EQ(enlaces(cuentas[1]), enlacesAntes);
    // The typed account begins with 21000418, so a count of 0 shows that no link to the new number
    // outlived the failure.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Cuentas_ordenantes_Usuarios WHERE IdCuenta LIKE '21000418%'")),
              0);
    // The failed save leaves the changes pending, so closing would still ask.
    EXPECT_TRUE(v->Modificado());
    // A temporary trigger lasts as long as the connection and would go on blocking deletions until
    // then.
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER sin_bajas"));
}
