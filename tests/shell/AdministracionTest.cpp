/*
 * Drives the administration windows for users and companies as a clerk would, finding widgets by
 * name, and then checks both the screen and the database. A window opened by a button is served by
 * a handler registered with Ventanas::alAbrir, and a message box takes the next answer queued with
 * MsgBox::nextAnswer, so both must be set up before the click that needs them. The two fixtures
 * insert further users and companies straight into the tables, and an open list shows such rows
 * only after it is read again.
 */
#include "ShellFixture.h"

#include "CUsuariosCtrl.h"
#include "PasswordHash.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmAnadirEmpresa.h"
#include "frmEmpresas.h"
#include "frmMantUsuarios.h"
#include "frmUsuarios.h"

#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace {

// Finds a child by type and object name. EXPECT records a missing child but does not stop the
// test, and the null pointer is still returned, so the name and type given here must match a
// widget of the window.
template <typename T>
T* hijo(QWidget& w, const char* nombre)
{
    T* c = w.findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

// Sends a mouse press and release, so a disabled button does nothing. Whatever window or message
// the click opens has been dealt with by its queued handler or answer when this returns.
void pulsar(QWidget& w, const char* nombre)
{
    QTest::mouseClick(hijo<QPushButton>(w, nombre), Qt::LeftButton);
}

/// The row of the grid whose column `col` reads `texto`; 0 when none.
int fila(fpSpread* grid, int col, const QString& texto)
{
    // Data rows count from 1 because row 0 holds the headers, which leaves 0 free to mean not
    // found. With duplicates the first row wins.
    for (int r = 1; r <= grid->MaxRows(); ++r)
        if (grid->GetText(col, r) == texto)
            return r;
    return 0;
}

// Replaces the whole selection with these rows. setRow names the row that setSelModeSelected then
// acts on, so the two calls must keep this order.
void seleccionar(fpSpread* grid, const QList<int>& filas)
{
    grid->ClearSelection();
    for (int r : filas) {
        grid->setRow(r);
        grid->setSelModeSelected(true);
    }
}

} // namespace

// Fixture for the user windows: it creates users behind the windows' back and counts their links
// to companies.
class Administracion : public ShellTest {
protected:
    // Inserts the user with no link to any company and reads the new id back by its code. Active
    // is stored as -1 and inactive as 0, so the default makes an active user.
    qint32 usuario(const QString& codigo, const QString& permisos, int activo = -1)
    {
        gobjConexion->Execute(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Pasword, Nombre, Permisos, Activo) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {codigo, PasswordHash::hash(QStringLiteral("x"), 1000), QStringLiteral("Nombre ") + codigo,
                               permisos, activo});
        return CUsuariosCtrl().getIdUsuario(codigo);
    }
    // Counts the user's links over all companies, so a result of 1 also proves that no second link
    // was added.
    static int enlaces(qint32 id)
    {
        return valor(QStringLiteral("SELECT COUNT(*) AS v FROM Ordenantes_Usuarios WHERE IdUsuario = ?"), {id}).toInt();
    }
    // The company is set before show() so that the label and the first list are built for it.
    void abrirUsuarios(frmUsuarios& w)
    {
        w.strEmpresaElegida = kIdOrdenante;
        w.strDescEmpresaElegida = kNombreOrdenante;
        w.show();
    }
};

TEST_F(Administracion, TheUserListFollowsItsOptionAndSetsTheButtons)
{
    frmUsuarios w;
    abrirUsuarios(w);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gestión de Usuarios"));
    EXPECT_EQ(hijo<QLabel>(w, "lblEmpresa")->text(), QStringLiteral("Empresa : ") + kNombreOrdenante);
    EXPECT_EQ(grid->GetText(2, 0), QStringLiteral("Usuario"));
    EXPECT_EQ(grid->GetText(3, 0), QStringLiteral("Descripción de usuario"));
    // The window opens on the company's users: one row, although the table also holds ADMIN, who
    // is not linked.
    ASSERT_EQ(grid->MaxRows(), 1);
    EXPECT_EQ(grid->GetText(2, 1), kCodUsuario);

    struct Estado {
        const char* nombre;
        const char* opcion;
        QString empresa;
        int filas;
        bool asociar, desasociar, baja, modificar;
    };
    // Two users exist and one of them is linked, hence 2 rows under the first option and 1 under
    // the second. Linking is offered only from the full list and unlinking only from the company's
    // list; with no rows, all four buttons that need a user are off.
    const Estado estados[] = {
        {"all users", "OptOrdTodos", kIdOrdenante, 2, true, false, true, true},
        {"the company's users", "OptOrdAsoc", kIdOrdenante, 1, false, true, true, true},
        {"a company without users", "OptOrdAsoc", QStringLiteral("NADA"), 0, false, false, false, false},
    };
    for (const Estado& e : estados) {
        SCOPED_TRACE(e.nombre);
        // The click rereads the list for the company set here, so the field must change first. The
        // last two cases click the same option, so a click has to reload the list even when the
        // option is already checked.
        w.strEmpresaElegida = e.empresa;
        QTest::mouseClick(hijo<QRadioButton>(w, e.opcion), Qt::LeftButton);
        EXPECT_EQ(grid->MaxRows(), e.filas);
        EXPECT_EQ(hijo<QPushButton>(w, "cmdAsociar")->isEnabled(), e.asociar);
        EXPECT_EQ(hijo<QPushButton>(w, "cmdDesasociar")->isEnabled(), e.desasociar);
        EXPECT_EQ(hijo<QPushButton>(w, "cmdBaja")->isEnabled(), e.baja);
        EXPECT_EQ(hijo<QPushButton>(w, "cmdModificar")->isEnabled(), e.modificar);
        // Adding needs no row, so its button stays enabled for the empty list too.
        EXPECT_TRUE(hijo<QPushButton>(w, "cmdAlta")->isEnabled());
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Administracion, ANewUserIsCheckedSavedTrimmedAndLinkedToTheCompany)
{
    frmUsuarios w;
    abrirUsuarios(w);
    Ventanas::alAbrir(QStringLiteral("frmMantUsuarios"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Alta de Usuarios"));
        auto* codigo = hijo<QLineEdit>(d, "txtUsuario");
        auto* nombre = hijo<QLineEdit>(d, "txtDescripcion");
        struct Rechazo {
            QString codigo, nombre, texto, titulo;
        };
        // Each case breaks one rule and must leave the dialog open. The third shows that a code is
        // compared without its outer blanks and regardless of case: " prueba " collides with the
        // fixture's user. That message also carries a different title from the other two.
        const Rechazo rechazos[] = {
            {QStringLiteral("  "), QStringLiteral("Ana"), QStringLiteral("Debe Introducir el Usuario"),
             QStringLiteral("Mantenimiento de Usuarios.")},
            {QStringLiteral("ANA"), QStringLiteral(" "), QStringLiteral("Debe Introducir la Descripción del Usuario"),
             QStringLiteral("Mantenimiento de Usuarios.")},
            {QStringLiteral(" prueba "), QStringLiteral("Ana"), QStringLiteral("Ya existe un Usuario con el mismo Nombre."),
             QStringLiteral("Gestión de Usuarios.")},
        };
        for (const Rechazo& r : rechazos) {
            codigo->setText(r.codigo);
            nombre->setText(r.nombre);
            MsgBox::nextAnswer(vb::vbOK);
            pulsar(d, "cmdAceptar");
            EXPECT_EQ(ultimo().text, r.texto);
            EXPECT_EQ(ultimo().title, r.titulo);
            EXPECT_TRUE(d.isVisible());
        }
        codigo->clear();
        // Typed key by key so that the filter on entered characters takes part. " O'NUEVO "
        // becomes " ONUEVO " with its blanks still in place; they are cut only on saving.
        QTest::keyClicks(codigo, QStringLiteral(" O'NUEVO "));
        EXPECT_EQ(codigo->text(), QStringLiteral(" ONUEVO ")) << "no apostrophe is ever entered";
        hijo<QLineEdit>(d, "txtPassword")->setText(QStringLiteral("Clave1"));
        hijo<QLineEdit>(d, "txtConfirmar")->setText(QStringLiteral("Clave1"));
        nombre->setText(QStringLiteral("Nuevo usuario"));
        hijo<QCheckBox>(d, "chkActivo")->setChecked(true);
        // Enter in the description box accepts the dialog, so cmdAceptar is not clicked for the
        // successful save.
        QTest::keyClick(nombre, Qt::Key_Return);
        return d.result();
    });
    pulsar(w, "cmdAlta");
    // The code is looked up without blanks. getIdUsuario gives 0 when no user has it, so a code
    // stored with its blanks would fail here.
    const qint32 id = CUsuariosCtrl().getIdUsuario(QStringLiteral("ONUEVO"));
    ASSERT_NE(id, 0) << "saved trimmed";
    EXPECT_EQ(enlaces(id), 1);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    EXPECT_NE(fila(grid, 2, QStringLiteral("ONUEVO")), 0) << "the list is refreshed";
    // The handler left chkAdministra alone, so this is the permission string a new user gets by
    // default.
    EXPECT_EQ(valor(QStringLiteral("SELECT Permisos AS v FROM Usuarios WHERE IdUsuario = ?"), {id}).toString(),
              QStringLiteral("0010"));
}

TEST_F(Administracion, ModifyingShowsNoPasswordAndKeepsOneLink)
{
    frmUsuarios w;
    abrirUsuarios(w);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    // Modificar works on the active row, so the row is made active before the click.
    grid->SetActiveCell(2, 1);
    Ventanas::alAbrir(QStringLiteral("frmMantUsuarios"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modificar datos de Usuario"));
        EXPECT_EQ(hijo<QLineEdit>(d, "txtUsuario")->text(), kCodUsuario);
        // The password box opens empty, so saving it empty has to mean unchanged; the Logon with
        // the old password at the end proves that.
        EXPECT_TRUE(hijo<QLineEdit>(d, "txtPassword")->text().isEmpty());
        EXPECT_TRUE(hijo<QCheckBox>(d, "chkAdministra")->isChecked());
        hijo<QLineEdit>(d, "txtDescripcion")->setText(QStringLiteral("Otro nombre"));
        pulsar(d, "cmdAceptar");
        return d.result();
    });
    pulsar(w, "cmdModificar");
    EXPECT_EQ(grid->GetText(3, 1), QStringLiteral("Otro nombre"));
    // The user was already linked to this company, and saving the change must not insert a second
    // link.
    EXPECT_EQ(enlaces(kIdUsuario), 1);
    EXPECT_EQ(CUsuariosCtrl().Logon(kCodUsuario, kPassword), CUsuariosCtrl::ResultadoLogon::Aceptado)
        << "empty boxes keep the password";
}

TEST_F(Administracion, DeletingNeverRemovesTheLastSystemAdministrator)
{
    // UNO is no administrator and can be deleted, so it shows what happens to the rest of a
    // selection when one user in it is refused.
    const qint32 uno = usuario(QStringLiteral("UNO"), QStringLiteral("0000"));
    frmUsuarios w;
    abrirUsuarios(w);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdTodos"), Qt::LeftButton);
    const QString admin = QStringLiteral("ADMIN");

    // Cancel deletes nothing.
    seleccionar(grid, {fila(grid, 2, admin), fila(grid, 2, QStringLiteral("UNO"))});
    // One answer is enough: after Cancel no further message follows, and the three rows are still
    // ADMIN, the fixture's user and UNO.
    MsgBox::nextAnswer(vb::vbCancel);
    pulsar(w, "cmdBaja");
    EXPECT_EQ(ultimo().text, QStringLiteral("¿Desea borrar los usuarios seleccionados?"));
    EXPECT_EQ(ultimo().title, QStringLiteral("Gestión de Usuarios."));
    EXPECT_EQ(grid->MaxRows(), 3);

    // Two answers for two boxes: OK to the question, then OK to the refusal about ADMIN. The
    // refusal holds back that one user; UNO, selected with it, is deleted together with its links.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(w, "cmdBaja");
    EXPECT_EQ(ultimo().text, QStringLiteral("No se permite borrar el usuario Administrador del sistema."));
    EXPECT_EQ(CUsuariosCtrl().getIdUsuario(QStringLiteral("UNO")), 0);
    EXPECT_EQ(enlaces(uno), 0);
    EXPECT_NE(fila(grid, 2, admin), 0);

    // Two administrators: the first goes, the second is the last one left.
    usuario(QStringLiteral("JEFE"), QStringLiteral("1111"));
    // JEFE was inserted while the window was open, so the option is clicked again to reread the
    // list before its row can be found.
    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdTodos"), Qt::LeftButton);
    seleccionar(grid, {fila(grid, 2, admin), fila(grid, 2, QStringLiteral("JEFE"))});
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    const auto antes = shown().size();
    pulsar(w, "cmdBaja");
    // The two new messages are the question and a single refusal. Two refusals would mean that
    // neither administrator was deleted, and none would mean that both were.
    EXPECT_EQ(shown().size(), antes + 2);
    EXPECT_EQ(CUsuariosCtrl().Count_Admin(), 1);
}

TEST_F(Administracion, LinksAndTheActiveSwitch)
{
    const qint32 uno = usuario(QStringLiteral("UNO"), QStringLiteral("0000"));
    frmUsuarios w;
    abrirUsuarios(w);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdTodos"), Qt::LeftButton);
    seleccionar(grid, {fila(grid, 2, QStringLiteral("UNO"))});
    pulsar(w, "cmdAsociar");
    EXPECT_EQ(enlaces(uno), 1);
    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdAsoc"), Qt::LeftButton);
    // The two rows are the fixture's user and UNO, who has just been linked.
    ASSERT_EQ(grid->MaxRows(), 2);
    seleccionar(grid, {fila(grid, 2, QStringLiteral("UNO"))});
    pulsar(w, "cmdDesasociar");
    EXPECT_EQ(enlaces(uno), 0);
    EXPECT_EQ(CUsuariosCtrl().getIdUsuario(QStringLiteral("UNO")), uno) << "unlinked, not deleted";

    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdTodos"), Qt::LeftButton);
    const int r = fila(grid, 2, QStringLiteral("UNO"));
    grid->SetActiveCell(2, r);
    // The signal is emitted by hand, without a mouse, so SetActiveCell has to put the active cell
    // where a real double click would have left it.
    emit grid->DblClick(2, r);
    EXPECT_TRUE(CUsuariosCtrl().blnActivo(uno)) << "only column 1 acts";
    grid->SetActiveCell(1, r);
    emit grid->DblClick(1, r);
    EXPECT_FALSE(CUsuariosCtrl().blnActivo(uno));
    // Switching a user on or off must keep the list on the same row.
    EXPECT_EQ(grid->ActiveRow(), r);
    // TypePictPicture reads the cell named by setRow and setCol, so both are set first. After the
    // switch the picture of UNO's row is number 1 and column 7 holds 0.
    grid->setRow(r);
    grid->setCol(1);
    EXPECT_EQ(grid->TypePictPicture(), 1);
    EXPECT_EQ(grid->GetText(7, r), QStringLiteral("0"));

    // ADMIN is the exception: the same double click in column 1 leaves it active, and without a
    // message. Its row is looked up again afterwards, so the check does not depend on the list
    // keeping its order.
    const int a = fila(grid, 2, QStringLiteral("ADMIN"));
    grid->SetActiveCell(1, a);
    emit grid->DblClick(1, a);
    EXPECT_EQ(grid->GetText(7, fila(grid, 2, QStringLiteral("ADMIN"))), QStringLiteral("-1"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Administracion, TheListShowsItsActiveRowSelectedAndALinkShowsTheCompanysUsersWithTheLinkedOnes)
{
    usuario(QStringLiteral("UNO"), QStringLiteral("0000"));
    frmUsuarios w;
    abrirUsuarios(w);
    auto* grid = hijo<fpSpread>(w, "sprUsuarios");
    ASSERT_EQ(grid->MaxRows(), 1);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{1}) << "the row Modificar works on is highlighted";

    QTest::mouseClick(hijo<QRadioButton>(w, "OptOrdTodos"), Qt::LeftButton);
    ASSERT_EQ(grid->MaxRows(), 3);
    EXPECT_EQ(grid->SelectedRows().size(), 1);
    const int r = fila(grid, 2, QStringLiteral("UNO"));
    // The grid's model counts rows from 0, so grid row r is model row r - 1. Clicking the middle
    // of the cell goes through the grid's own mouse handling, unlike seleccionar, which sets the
    // selection from code.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(r - 1, 1)).center());
    EXPECT_EQ(grid->SelectedRows(), QList<int>{r});
    pulsar(w, "cmdAsociar");
    EXPECT_TRUE(hijo<QRadioButton>(w, "OptOrdAsoc")->isChecked()) << "the company's users now on show";
    ASSERT_EQ(grid->MaxRows(), 2);
    // The click on cmdAsociar has switched to the company's list, which has 2 rows instead of 3.
    // UNO may stand elsewhere in it, so r cannot be reused.
    const int enlazado = fila(grid, 2, QStringLiteral("UNO"));
    ASSERT_GT(enlazado, 0);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{enlazado}) << "the user just linked is highlighted";
    EXPECT_EQ(grid->ActiveRow(), enlazado);
    // The button follows the option now checked: in the company's list there is nobody left to
    // link.
    EXPECT_FALSE(hijo<QPushButton>(w, "cmdAsociar")->isEnabled());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Administracion, EnterOnEitherCheckBoxRunsAceptarOnceAsInTheBoxes)
{
    frmUsuarios w;
    abrirUsuarios(w);
    struct Caso {
        const char* control;
        const char* codigo;
        bool activo;
    };
    // The text box in the last case is the model that both check boxes must follow. Only the first
    // case ends with the user active, so the other two also show that Enter itself does not tick
    // chkActivo.
    const Caso casos[] = {{"chkActivo", "ACTIVO", true}, {"chkAdministra", "ADMINISTRA", false},
                          {"txtDescripcion", "CAJA", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.control);
        // The record of messages keeps growing from one case to the next, so each case counts from
        // its own start.
        const auto antes = shown().size();
        Ventanas::alAbrir(QStringLiteral("frmMantUsuarios"), [&](QDialog& d) {
            QTest::keyClicks(hijo<QLineEdit>(d, "txtUsuario"), QString::fromLatin1(c.codigo));
            QTest::keyClicks(hijo<QLineEdit>(d, "txtPassword"), QStringLiteral("Clave1"));
            QTest::keyClicks(hijo<QLineEdit>(d, "txtConfirmar"), QStringLiteral("Clave1"));
            // Enter without a name: its one message, the window stays.
            QWidget* control = hijo<QWidget>(d, c.control);
            control->setFocus();
            MsgBox::nextAnswer(vb::vbOK);
            QTest::keyClick(control, Qt::Key_Return);
            // Exactly one more message: if Enter ran Aceptar twice, a second box would push the
            // count past antes + 1.
            EXPECT_EQ(shown().size(), antes + 1);
            EXPECT_EQ(ultimo().text, QStringLiteral("Debe Introducir la Descripción del Usuario"));
            EXPECT_TRUE(d.isVisible());
            QTest::keyClicks(hijo<QLineEdit>(d, "txtDescripcion"), QStringLiteral("Con Intro"));
            if (c.activo) {
                // Space is the key that ticks the box. The Enter that follows must save without
                // changing it again, or the stored state would not match the case.
                control->setFocus();
                QTest::keyClick(control, Qt::Key_Space);
            }
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        pulsar(w, "cmdAlta");
        // Windows served by a handler are recorded next to the message boxes, but only after the
        // handler returns. That is why the count was antes + 1 inside it and is antes + 2 here,
        // with the dialog's result as the last answer.
        EXPECT_EQ(shown().size(), antes + 2) << "one message and the window";
        EXPECT_EQ(shown().last().answer, QDialog::Accepted);
        const qint32 id = CUsuariosCtrl().getIdUsuario(QString::fromLatin1(c.codigo));
        ASSERT_NE(id, 0) << "saved";
        EXPECT_EQ(CUsuariosCtrl().blnActivo(id), c.activo);
        EXPECT_EQ(enlaces(id), 1);
    }
}

// Fixture for the company list and the dialog that adds or modifies a company.
class Empresas : public ShellTest {
protected:
    // The company gets an id and a name but no link to any user. The list shows it all the same,
    // provided it is inserted before abrir().
    void empresa(const QString& id, const QString& nombre)
    {
        gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, ?)"), {id, nombre});
    }
    // True for exactly one row, so an id stored twice would fail as well as a missing one.
    static bool existe(const QString& id)
    {
        return valor(QStringLiteral("SELECT COUNT(*) AS v FROM Ordenantes WHERE Idordenante = ?"), {id}).toInt() == 1;
    }
    void abrir(frmEmpresas& w)
    {
        // New companies are linked to this user, so it is set before the window can be used.
        w.mlngIdAdministrador = kIdUsuario;
        w.show();
    }
};

TEST_F(Empresas, TheListIsSortedOnTheIdAndAHeaderClickSortsThatColumn)
{
    // The name is chosen so that the two sorts differ: A02 comes first by id, but ZETA comes last
    // by name.
    empresa(QStringLiteral("A02"), QStringLiteral("ZETA"));
    frmEmpresas w;
    abrir(w);
    auto* grid = hijo<fpSpread>(w, "sprEmpresas");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Asociar Empresas"));
    ASSERT_EQ(grid->MaxRows(), 2);
    EXPECT_EQ(grid->GetText(1, 1), QStringLiteral("A02"));
    EXPECT_EQ(grid->GetText(1, 0), QStringLiteral("Clave/C.I.F - ASC"));
    EXPECT_EQ(grid->ActiveRow(), 1);
    grid->setRow(1);
    EXPECT_TRUE(grid->SelModeSelected());
    // A header click is Click with row 0. The sort mark must move to the new column and leave the
    // old header bare.
    emit grid->Click(2, 0);
    EXPECT_EQ(grid->GetText(2, 0), QStringLiteral("Descripción - ASC"));
    EXPECT_EQ(grid->GetText(1, 0), QStringLiteral("Clave/C.I.F"));
    EXPECT_EQ(grid->GetText(2, 1), kNombreOrdenante);
}

TEST_F(Empresas, ANewCompanyIsCheckedStoredUpperCaseAndLinkedToTheUserWhoAdministers)
{
    frmEmpresas w;
    abrir(w);
    Ventanas::alAbrir(QStringLiteral("frmAñadirEmpresa"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Añadir Empresa"));
        auto* cif = hijo<QLineEdit>(d, "txtCIF");
        auto* nombre = hijo<QLineEdit>(d, "txtNombre");
        struct Rechazo {
            QString cif, nombre, texto;
        };
        // B12345674 is valid: the even digits 2, 4 and 6 add up to 12, the odd ones doubled with
        // their digits summed give 2 + 6 + 1 + 5 = 14, and 26 needs 4 to reach 30. B12345675
        // therefore fails. b01 is far too short for a CIF, yet the reply is that it exists, so the
        // lookup ignores case and comes before the validity check.
        const Rechazo rechazos[] = {
            {QStringLiteral(" "), QStringLiteral("X"), QStringLiteral("Debe introducir un CIF para la empresa")},
            {QStringLiteral("B12345675"), QStringLiteral("X"), QStringLiteral("El CIF introducido no es valido")},
            {QStringLiteral("b01"), QStringLiteral("X"),
             QStringLiteral("No se puede dar de alta la empresa\r\nExiste una empresa con el mismo CIF/NIF en la Base "
                            "de datos")},
            {QStringLiteral("b12345674"), QStringLiteral(" "), QStringLiteral("Debe introducir un nombre para la empresa")},
        };
        for (const Rechazo& r : rechazos) {
            cif->setText(r.cif);
            nombre->setText(r.nombre);
            MsgBox::nextAnswer(vb::vbOK);
            pulsar(d, "cmdxAceptarEleccion");
            EXPECT_EQ(ultimo().text, r.texto);
            EXPECT_EQ(ultimo().title, QStringLiteral("Empresas"));
            EXPECT_EQ(ultimo().icon, vb::vbInformation);
            EXPECT_TRUE(d.isVisible());
        }
        // Typed key by key so that the filter on entered characters takes part; the letter is
        // dropped and both digits stay.
        QTest::keyClicks(hijo<QLineEdit>(d, "txtNumero"), QStringLiteral("1a2"));
        EXPECT_EQ(hijo<QLineEdit>(d, "txtNumero")->text(), QStringLiteral("12")) << "digits only";
        // The CIF box still holds b12345674 from the last refusal, so the name is all that is
        // missing.
        nombre->setText(QStringLiteral("Nueva, S.L."));
        pulsar(d, "cmdxAceptarEleccion");
        return d.result();
    });
    pulsar(w, "cmdNueva");
    EXPECT_TRUE(existe(QStringLiteral("B12345674")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Idordenante AS v FROM Ordenantes WHERE Nombre = 'Nueva, S.L.'")).toString(),
              QStringLiteral("B12345674"));
    EXPECT_TRUE(CUsuariosCtrl().blnEmpresaAsociadaAUsuario(QStringLiteral("B12345674"), kIdUsuario));
    EXPECT_EQ(hijo<fpSpread>(w, "sprEmpresas")->MaxRows(), 2);
}

TEST_F(Empresas, EnterInAnyBoxOfTheNewCompanyRunsAceptarAndTheDialogCentresOnItsParent)
{
    frmEmpresas w;
    abrir(w);
    QPoint centro;
    Ventanas::alAbrir(QStringLiteral("frmAñadirEmpresa"), [&](QDialog& d) {
        // Taken while the dialog is open, because its position is compared with the parent's only
        // after it has closed.
        centro = d.frameGeometry().center();
        auto* cif = hijo<QLineEdit>(d, "txtCIF");
        cif->setFocus();
        QTest::keyClicks(cif, QStringLiteral("b12345674"));
        MsgBox::nextAnswer(vb::vbOK);
        QTest::keyClick(cif, Qt::Key_Return);
        // An empty queue shows that a message box took the answer. The next check tests for an
        // empty record before it calls last(), which needs at least one entry.
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "Enter ran Aceptar";
        EXPECT_TRUE(!shown().isEmpty()
                    && shown().last().text == QStringLiteral("Debe introducir un nombre para la empresa"));
        EXPECT_TRUE(d.isVisible());
        auto* nombre = hijo<QLineEdit>(d, "txtNombre");
        QTest::keyClicks(nombre, QStringLiteral("Por Teclado, S.L."));
        // Key_Enter is the key on the numeric pad and Key_Return the main one; both must run
        // Aceptar.
        QTest::keyClick(nombre, Qt::Key_Enter);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    pulsar(w, "cmdNueva");
    EXPECT_TRUE(existe(QStringLiteral("B12345674")));
    // manhattanLength adds the distances across and down, so 4 and 4 pixels still pass while 5 and
    // 4 do not.
    EXPECT_LE((centro - w.frameGeometry().center()).manhattanLength(), 8);
}

TEST_F(Empresas, ABlankAroundAnIdGoesByTheIdAsStored)
{
    empresa(QStringLiteral("1234567L"), QStringLiteral("VIEJA"));
    // Both fields are filled because datos joins them with the name in SQL, where a single NULL
    // would turn the whole result into NULL.
    gobjConexion->Execute(QStringLiteral("UPDATE Ordenantes SET Plaza = 'MADRID', NombreRepresentante = 'ANA' "
                                         "WHERE Idordenante = '1234567L'"));
    const auto datos = [] {
        return valor(QStringLiteral("SELECT Nombre || '|' || Plaza || '|' || NombreRepresentante AS v "
                                    "FROM Ordenantes WHERE Idordenante = '1234567L'"))
            .toString();
    };
    // valor returns a single value, so the ids come joined in one string and are split here. The
    // inner query sorts them so that two readings can be compared as whole lists.
    const auto enlaces = [] {
        return valor(QStringLiteral("SELECT group_concat(Idordenante, ',') AS v FROM (SELECT Idordenante FROM "
                                    "Ordenantes_Usuarios WHERE IdUsuario = ? ORDER BY Idordenante)"),
                     {kIdUsuario})
            .toString()
            .split(QLatin1Char(','));
    };
    const QStringList enlacesAntes = enlaces();
    frmEmpresas w;
    abrir(w);
    // An existing company typed with a blank before or after it is refused
    // and keeps its data; nobody is linked to the typed text.
    for (const QString& tecleado : {QStringLiteral(" 1234567L"), QStringLiteral("1234567l ")}) {
        Ventanas::alAbrir(QStringLiteral("frmAñadirEmpresa"), [&](QDialog& d) {
            hijo<QLineEdit>(d, "txtCIF")->setText(tecleado);
            hijo<QLineEdit>(d, "txtNombre")->setText(QStringLiteral("NUEVA"));
            MsgBox::nextAnswer(vb::vbOK);
            pulsar(d, "cmdxAceptarEleccion");
            EXPECT_EQ(ultimo().text, QStringLiteral("No se puede dar de alta la empresa\r\nExiste una empresa con el "
                                                    "mismo CIF/NIF en la Base de datos"))
                << tecleado.toStdString();
            EXPECT_TRUE(d.isVisible()) << tecleado.toStdString();
            // The dialog was never accepted, so its result is still Rejected and frmEmpresas takes
            // the visit as cancelled.
            return d.result();
        });
        pulsar(w, "cmdNueva");
        EXPECT_EQ(datos(), QStringLiteral("VIEJA|MADRID|ANA")) << tecleado.toStdString();
        EXPECT_EQ(enlaces(), enlacesAntes) << tecleado.toStdString();
    }
    // A new company typed with blanks is stored and linked under its stored id.
    Ventanas::alAbrir(QStringLiteral("frmAñadirEmpresa"), [&](QDialog& d) {
        // The number is a valid NIF: 7654321 divided by 23 leaves 13, which stands for the letter
        // J. The leading blank and the small letter must both be gone from the stored id and from
        // the link.
        hijo<QLineEdit>(d, "txtCIF")->setText(QStringLiteral(" 7654321j"));
        hijo<QLineEdit>(d, "txtNombre")->setText(QStringLiteral("NUEVA"));
        pulsar(d, "cmdxAceptarEleccion");
        return d.result();
    });
    pulsar(w, "cmdNueva");
    EXPECT_TRUE(existe(QStringLiteral("7654321J")));
    EXPECT_TRUE(enlaces().contains(QStringLiteral("7654321J")));
    EXPECT_EQ(enlaces().size(), enlacesAntes.size() + 1);
}

TEST_F(Empresas, ModifyingAnImportedCompanyLocksItsIdAndName)
{
    // The mark is set before the window opens, so the dialog finds an imported company when it
    // decides which boxes to lock.
    gobjConexion->Execute(QStringLiteral("UPDATE Ordenantes SET Importada = -1 WHERE Idordenante = ?"), {kIdOrdenante});
    frmEmpresas w;
    abrir(w);
    Ventanas::alAbrir(QStringLiteral("frmAñadirEmpresa"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modificar Empresa"));
        EXPECT_EQ(hijo<QLineEdit>(d, "txtCIF")->text(), kIdOrdenante);
        EXPECT_TRUE(hijo<QLineEdit>(d, "txtCIF")->isReadOnly());
        EXPECT_TRUE(hijo<QLineEdit>(d, "txtNombre")->isReadOnly());
        EXPECT_TRUE(hijo<QCheckBox>(d, "ChkImportado")->isChecked());
        hijo<QLineEdit>(d, "txtPlaza")->setText(QStringLiteral("Plaza Mayor"));
        return d.result();
    });
    // No row is chosen first: the only company is already the active row when the list opens.
    pulsar(w, "cmdModificar");
    EXPECT_EQ(valor(QStringLiteral("SELECT Plaza AS v FROM Ordenantes WHERE Idordenante = ?"), {kIdOrdenante}),
              QVariant()) << "cancelled: nothing stored";
}

TEST_F(Empresas, DeletingAsksAndKeepsACompanyWithRemittances)
{
    empresa(QStringLiteral("A02"), QStringLiteral("OTRA"));
    // The remittance belongs to the fixture's company alone, so A02 can be deleted and the other
    // cannot.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo, Importe) "
                                         "VALUES (50, ?, 'R', 'ZVT', 0)"),
                          {kIdOrdenante});
    frmEmpresas w;
    abrir(w);
    auto* grid = hijo<fpSpread>(w, "sprEmpresas");
    // The list opens with its first row selected, so the selection has to be cleared to reach the
    // message about choosing a company.
    grid->ClearSelection();
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(w, "cmdEliminar");
    EXPECT_EQ(ultimo().text, QStringLiteral("Debe seleccionar las empresas a eliminar"));

    seleccionar(grid, {1, 2});
    // One answer is enough: No ends the matter, and both companies stay.
    MsgBox::nextAnswer(vb::vbNo);
    pulsar(w, "cmdEliminar");
    EXPECT_EQ(ultimo().text, QStringLiteral("¿Desea eliminar las Empresas Seleccionadas?"));
    EXPECT_EQ(ultimo().buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    EXPECT_TRUE(existe(QStringLiteral("A02")));

    seleccionar(grid, {1, 2});
    // Yes to the question, then OK to the refusal. Row 1 is A02, which goes; row 2 has the
    // remittance and stays. The refusal does not bring A02 back.
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(w, "cmdEliminar");
    EXPECT_EQ(ultimo().text, QStringLiteral("No se puede eliminar la Empresa porque tiene Remesas Asociadas"));
    EXPECT_EQ(ultimo().title, QStringLiteral("Eliminar Empresa"));
    EXPECT_FALSE(existe(QStringLiteral("A02")));
    EXPECT_TRUE(existe(kIdOrdenante));
    ASSERT_EQ(grid->MaxRows(), 1);
    EXPECT_EQ(grid->ActiveRow(), 1);
}

TEST_F(Empresas, AceptarOpensTheUsersOfEachSelectedCompanyInTurn)
{
    empresa(QStringLiteral("A02"), QStringLiteral(" OTRA "));
    frmEmpresas w;
    abrir(w);
    seleccionar(hijo<fpSpread>(w, "sprEmpresas"), {1, 2});
    QStringList vistas;
    // Registered twice, one handler for each of the two windows expected.
    for (int i = 0; i < 2; ++i)
        Ventanas::alAbrir(QStringLiteral("frmUsuarios"), [&](QDialog& d) {
            vistas << hijo<QLabel>(d, "lblEmpresa")->text();
            // Rejecting one company's window must not stop the round: the next company's window
            // still opens.
            d.reject();
            return d.result();
        });
    pulsar(w, "cmdAceptar");
    // The windows come in list order, A02 first, and the label shows " OTRA " without its outer
    // blanks.
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("Empresa : OTRA"), QStringLiteral("Empresa : ") + kNombreOrdenante}));
}

TEST_F(Empresas, EnterInTheListRunsAceptarOnTheActiveCompany)
{
    empresa(QStringLiteral("A02"), QStringLiteral(" OTRA "));
    frmEmpresas w;
    abrir(w);
    // Keyboard focus exists only in an active window, so the test waits for activation before it
    // asks which widget has it.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* grid = hijo<fpSpread>(w, "sprEmpresas");
    ASSERT_EQ(QApplication::focusWidget(), grid) << "the list has the focus on opening";
    QStringList vistas;
    Ventanas::alAbrir(QStringLiteral("frmUsuarios"), [&](QDialog& d) {
        vistas << hijo<QLabel>(d, "lblEmpresa")->text();
        d.reject();
        return d.result();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    // Row 1 is active on opening, so A02 is the one company whose users are shown.
    EXPECT_EQ(vistas, QStringList{QStringLiteral("Empresa : OTRA")});
    EXPECT_TRUE(w.isVisible());
}

// A button the clerk tabbed to runs itself on Enter, not the default one.
TEST_F(Empresas, EnterOnAFocusedButtonRunsThatButton)
{
    frmEmpresas w;
    abrir(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Going on to the users would open their window, which no handler expects.
    auto* cancelar = hijo<QPushButton>(w, "cmdCancelar");
    cancelar->setFocus();
    QTest::keyClick(cancelar, Qt::Key_Return);
    // Rejected is also the result of a dialog that has not been closed yet, so it takes the hidden
    // window as well to show that Cancel ran.
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}

namespace {

/// The visible pixels of a button's picture that carry colour: a disabled
/// picture is drawn grey, so one without any reads as greyed out.
int pixelesDeColor(QPushButton* boton)
{
    // QIcon::Normal asks for the picture of an enabled button at the size the button draws it, and
    // ARGB32 makes the channels directly readable as 0 to 255.
    const QImage imagen
        = boton->icon().pixmap(boton->iconSize(), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    int cuenta = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            // The spread between the strongest and the weakest channel, which is 0 for any grey. A
            // red of (200, 60, 60) gives 140 and counts; a near grey of (130, 130, 120) gives 10
            // and does not.
            const int croma = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            // The pixel must also be at least half opaque, so faint edges do not count as colour.
            if (qAlpha(p) >= 128 && croma >= 48)
                ++cuenta;
        }
    return cuenta;
}

} // namespace

// The tool buttons are enabled, and their pictures must not read as greyed:
// each carries colour, which a disabled one never has.
TEST_F(Empresas, TheEnabledToolButtonsDoNotLookDisabled)
{
    frmEmpresas w;
    abrir(w);
    for (const char* nombre : {"cmdNueva", "cmdModificar", "cmdEliminar"}) {
        auto* boton = hijo<QPushButton>(w, nombre);
        EXPECT_TRUE(boton->isEnabled()) << nombre;
        // A dozen coloured pixels are required, so one or two stray ones do not pass for a
        // coloured picture.
        EXPECT_GE(pixelesDeColor(boton), 12) << nombre;
    }
}
