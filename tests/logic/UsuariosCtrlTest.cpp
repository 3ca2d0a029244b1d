/*
 * Exercises CUsuariosCtrl through logon, rights, the user form, password changes, administration
 * and the lists, combo and trees that show users. A test adds rows with the fixture's usuario(),
 * empresa() and sql(), calls the controller, then checks its answer, the stored columns and the
 * recorded message boxes. The run user is the global glngIdUsuario, which an accepted logon writes
 * as well as the tests, so it has to be right before a call that needs rights. The leave to change
 * a password is also kept outside the controller object, and SetUp drops it. Answers to message
 * boxes are queued before the call that shows them.
 */
#include "CUsuariosCtrl.h"
#include "CodificarPassword.h"
#include "Configuracion.h"
#include "LogicaFixture.h"
#include "PasswordHash.h"
#include "TreeView.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

// These texts are compared whole with the recorded boxes, so a change of wording in the
// controller, down to the full stop of the title, fails the tests.
const QString kTitulo = QStringLiteral("Mantenimiento de Usuarios.");
const QString kComprobar = QStringLiteral("Compruebe que la contraseña introducida sea correcta.");
const QString kBarra = QStringLiteral("Caracter '|' Inválido. Indique la password de nuevo");

/// The user form frmMantUsuarios with its contract.
struct FichaUsuario {
    // Has to stay the first member: the initialisers below call w.agregar, and members are
    // initialised in the order of their declaration.
    VentanaPrueba w;
    QLineEdit* usuario = w.agregar<QLineEdit>("txtUsuario");
    QLineEdit* password = w.agregar<QLineEdit>("txtPassword");
    QLineEdit* confirmar = w.agregar<QLineEdit>("txtConfirmar");
    QLineEdit* descripcion = w.agregar<QLineEdit>("txtDescripcion");
    QCheckBox* activo = w.agregar<QCheckBox>("chkActivo");
    QCheckBox* administra = w.agregar<QCheckBox>("chkAdministra");

    // The id travels as a property of the window. With 0 UpdateUsuario adds a user; with another
    // value it changes the user of that id, whatever code the form shows.
    explicit FichaUsuario(qint32 id = 0) { w.setProperty("mlngUsuario", id); }
    // Writes both password boxes too, so an empty pw and conf stand for a password the clerk did
    // not touch.
    void rellenar(const QString& codigo, const QString& pw, const QString& conf, bool act = true, bool adm = false)
    {
        usuario->setText(codigo);
        password->setText(pw);
        confirmar->setText(conf);
        // The outer blanks show whether a save trims the name. For " pepe " the box holds "
        // Nombre de  pepe  " and the stored name must be "Nombre de  pepe": trimmed outside, the
        // double blank inside kept.
        descripcion->setText(QStringLiteral("  Nombre de ") + codigo + QStringLiteral(" "));
        activo->setChecked(act);
        administra->setChecked(adm);
    }
};

} // namespace

class UsuariosCtrl : public LogicaFixture {
protected:
    void SetUp() override
    {
        LogicaFixture::SetUp();
        // The leave is static, so a new ctrl does not drop it. One left by an earlier test could
        // let UpdatePswUser pass where a refusal is expected.
        CUsuariosCtrl::OlvidarCambioPendiente();
    }
    // Reads the column past the controller, so a test can tell a hash from an older encoding, or
    // type the stored value as if it were a password.
    static QString pasword(const QString& codigo)
    {
        return valor(QStringLiteral("SELECT Pasword FROM Usuarios WHERE CodUsuario = ?"), {codigo}).toString();
    }
    // Reads the stored rights past getPermisos, so a save is checked by what it wrote.
    static QString permisos(const QString& codigo)
    {
        return valor(QStringLiteral("SELECT Permisos FROM Usuarios WHERE CodUsuario = ?"), {codigo}).toString();
    }
    CUsuariosCtrl ctrl;
};

// The cases run in order on the same rows, and a logon may rewrite the stored password: after
// their cases cur and leg hold a hash. A new case for one of these codes sees what the earlier one
// left.
TEST_F(UsuariosCtrl, LogonDecidesWhoMayGoOn)
{
    using R = CUsuariosCtrl::ResultadoLogon;
    // Serves twice: as the second argument of the legacy encoding and as the password that sends
    // an administrator to choose another.
    const QString porDefecto = Tools::strPasswordAdministrador();
    const qint32 ana = usuario(QStringLiteral("ana"), hashBarato(QStringLiteral("Clave9ñ")), QStringLiteral("0011"));
    const qint32 cur = usuario(QStringLiteral("cur"), Tools::strCodificarPassword(QStringLiteral("abc123")), QStringLiteral("0001"));
    usuario(QStringLiteral("leg"), Tools::strCodificarPasswordAnt(QStringLiteral("Abc9!"), porDefecto), QStringLiteral("0000"));
    usuario(QStringLiteral("inac"), hashBarato(QStringLiteral("x1")), QStringLiteral("0010"), 0);
    // QVariant().toInt() gives 0, so the row goes in as inactive; it is the UPDATE below that
    // makes the state Null.
    usuario(QStringLiteral("nulo"), QVariant(), QStringLiteral("0010"), QVariant().toInt());
    sql(QStringLiteral("UPDATE Usuarios SET Activo = NULL WHERE CodUsuario = 'nulo'"));
    usuario(QStringLiteral("sinpw"), QVariant(), QStringLiteral("0010"));
    usuario(QStringLiteral("admin"), hashBarato(porDefecto), QStringLiteral("1111"));
    // Has the same rights as admin but a password of his own, so the two cases differ only in
    // whether the default password is still in use.
    const qint32 jefe = usuario(QStringLiteral("jefe"), hashBarato(QStringLiteral("Jefe#2026")), QStringLiteral("1111"));

    struct Caso {
        const char* nombre;
        QString codigo;
        QString password;
        R esperado;
        qint32 usuarioDeLaSesion; // 0: unchanged
    };
    // pasword("ana") is read while the table is built, before any logon. It is the stored hash
    // itself, and typing it must not let anyone in.
    const Caso casos[] = {
        {"current hash", QStringLiteral("ana"), QStringLiteral("Clave9ñ"), R::Aceptado, ana},
        {"wrong password", QStringLiteral("ana"), QStringLiteral("clave9ñ"), R::Rechazado, 0},
        {"the stored value typed", QStringLiteral("ana"), pasword(QStringLiteral("ana")), R::Rechazado, 0},
        {"current encoding, upgraded", QStringLiteral("cur"), QStringLiteral("abc123"), R::Aceptado, cur},
        {"legacy encoding that lost characters", QStringLiteral("leg"), QStringLiteral("Abc9!"), R::CambiarPassword, 0},
        {"inactive", QStringLiteral("inac"), QStringLiteral("x1"), R::Inactivo, 0},
        {"state Null counts as inactive", QStringLiteral("nulo"), QString(), R::Inactivo, 0},
        {"no stored password", QStringLiteral("sinpw"), QString(), R::CambiarPassword, 0},
        {"a password where none is stored", QStringLiteral("sinpw"), QStringLiteral("x"), R::Rechazado, 0},
        {"administrator's default password", QStringLiteral("admin"), porDefecto, R::CambiarPassword, 0},
        {"administrator", QStringLiteral("jefe"), QStringLiteral("Jefe#2026"), R::Aceptado, jefe},
        {"unknown code", QStringLiteral("nadie"), QStringLiteral("x"), R::Rechazado, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The value -7 marks an untouched global. Ana's first case must replace it with her id; a
        // refusal, an inactive user or a password to change must leave -7 behind.
        glngIdUsuario = -7;
        EXPECT_EQ(ctrl.Logon(c.codigo, c.password), c.esperado);
        EXPECT_EQ(glngIdUsuario, c.usuarioDeLaSesion != 0 ? c.usuarioDeLaSesion : -7);
    }
    // Both encodings were replaced during the loop. For leg this happened although the logon ended
    // in CambiarPassword and not in Aceptado.
    EXPECT_TRUE(PasswordHash::isHash(pasword(QStringLiteral("cur")))) << "an old value becomes a hash";
    EXPECT_TRUE(PasswordHash::isHash(pasword(QStringLiteral("leg"))));
    EXPECT_TRUE(ctrl.blnAdministrador(jefe));
    EXPECT_TRUE(ctrl.BlnPermisoAdministrador(jefe));
    // Logon tells its outcome by the result alone; none of the twelve cases puts up a box.
    EXPECT_TRUE(shown().isEmpty());
}

// A true answer does not always mean a session: blnLogonOldCtrl accepts leg and still leaves the
// global at -7, while blnLogonCtrl writes ana's id.
TEST_F(UsuariosCtrl, LogonMembersSetTheRunUserOnlyWhenAccepted)
{
    usuario(QStringLiteral("ana"), hashBarato(QStringLiteral("Clave9ñ")), QStringLiteral("0011"));
    usuario(QStringLiteral("inac"), hashBarato(QStringLiteral("x1")), QStringLiteral("0010"), 0);
    // Encoded once for leg and leg2, so that only the state can explain why one is accepted and
    // the other refused.
    const QString legado = Tools::strCodificarPasswordAnt(QStringLiteral("Abc9!"), Tools::strPasswordAdministrador());
    usuario(QStringLiteral("leg"), legado, QStringLiteral("0000"));
    usuario(QStringLiteral("leg2"), legado, QStringLiteral("0000"), 0);

    glngIdUsuario = -7;
    // A named string, so that the check after the call can show the typed password unchanged.
    const QString tecleada = QStringLiteral("x1");
    EXPECT_FALSE(ctrl.blnLogonCtrl(QStringLiteral("inac"), tecleada)) << "an inactive user is refused";
    EXPECT_EQ(tecleada, QStringLiteral("x1"));
    EXPECT_EQ(glngIdUsuario, -7);
    EXPECT_FALSE(ctrl.blnLogonOldCtrl(QStringLiteral("leg2"), QStringLiteral("Abc9!")));
    EXPECT_TRUE(ctrl.blnLogonOldCtrl(QStringLiteral("leg"), QStringLiteral("Abc9!")));
    EXPECT_EQ(glngIdUsuario, -7) << "the legacy logon leads to a new password first";
    EXPECT_TRUE(ctrl.blnLogonCtrl(QStringLiteral("ana"), QStringLiteral("Clave9ñ")));
    // The code was stored as "ana"; looking up "ANA" also checks that letter case does not matter.
    EXPECT_EQ(glngIdUsuario, ctrl.getIdUsuario(QStringLiteral("ANA")));
}

// The rows stay in the table while the loop runs, and the checks after it count and look up over
// the six users together.
TEST_F(UsuariosCtrl, RightsOfOneUser)
{
    struct Caso {
        const char* permisos;
        bool sistema;
        bool administra;
    };
    // The cases fit a reading of the first character for a system administrator and of the last
    // for the right to administer. "0001" gives only the second right, "1101" both, and the lone
    // "1" is first and last at once and so gives both. The empty string gives neither.
    const Caso casos[] = {{"1111", true, true}, {"1101", true, true}, {"0001", false, true},
                          {"0010", false, false}, {"1", true, true},   {"", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.permisos);
        // The rights make the code unique: "0001" becomes u0001, found below as "U0001", and the
        // empty string becomes plain "u".
        const qint32 id = usuario(QStringLiteral("u") + QString::fromLatin1(c.permisos), QVariant(),
                                  QString::fromLatin1(c.permisos), -1, QStringLiteral("Nombre"));
        EXPECT_EQ(ctrl.getPermisos(id), QString::fromLatin1(c.permisos));
        EXPECT_EQ(ctrl.blnAdministrador(id), c.sistema);
        EXPECT_EQ(ctrl.BlnPermisoAdministrador(id), c.administra);
        EXPECT_TRUE(ctrl.blnActivo(id));
        EXPECT_EQ(ctrl.strGetNombre(id), QStringLiteral("Nombre"));
        // This member takes the id as text, unlike strGetNombre above, and must find the same
        // name.
        EXPECT_EQ(ctrl.getDescUsuario(QString::number(id)), QStringLiteral("Nombre"));
    }
    // An id without a row gives empty text or false, not a failure, so callers need no check
    // beforehand.
    EXPECT_EQ(ctrl.getPermisos(999), QString());
    EXPECT_FALSE(ctrl.blnAdministrador(999));
    EXPECT_FALSE(ctrl.BlnPermisoAdministrador(999));
    EXPECT_FALSE(ctrl.blnActivo(999));
    EXPECT_EQ(ctrl.strGetNombre(999), QString());
    // Counts 1111, 1101 and 1, the three with the system right. 0001 may administer too but is not
    // counted; with it the result would be 4.
    EXPECT_EQ(ctrl.Count_Admin(), 3);
    EXPECT_EQ(ctrl.getIdUsuario(QStringLiteral("nadie")), 0);
    EXPECT_FALSE(ctrl.ExisteUsuario(QStringLiteral("nadie")));
    EXPECT_TRUE(ctrl.ExisteUsuario(QStringLiteral("U0001")));
}

TEST_F(UsuariosCtrl, FormNeverShowsAStoredPassword)
{
    // Neither stored value is a hash: ana's is the older encoding and admin's the default password
    // as typed. The boxes must stay empty for both.
    const qint32 ana = usuario(QStringLiteral("ana"), Tools::strCodificarPassword(QStringLiteral("Secreta1")),
                               QStringLiteral("0011"), 0, QStringLiteral("Ana Pérez"));
    const qint32 admin = usuario(QStringLiteral("admin"), Tools::strPasswordAdministrador(), QStringLiteral("1111"));

    FichaUsuario f;
    // Text left in the boxes beforehand shows that loading empties them; boxes empty from the
    // start would prove nothing.
    f.password->setText(QStringLiteral("resto"));
    f.confirmar->setText(QStringLiteral("resto"));
    ctrl.CargarFormulario(&f.w, ana);
    EXPECT_EQ(f.usuario->text(), QStringLiteral("ana"));
    EXPECT_EQ(f.password->text(), QString());
    EXPECT_EQ(f.confirmar->text(), QString());
    EXPECT_EQ(f.descripcion->text(), QStringLiteral("Ana Pérez"));
    EXPECT_EQ(f.activo->checkState(), Qt::Unchecked);
    // Ana's rights "0011" end in 1, which ticks the box although she is inactive.
    EXPECT_EQ(f.administra->checkState(), Qt::Checked);
    EXPECT_TRUE(f.activo->isEnabled());

    // The same window is loaded again, so the boxes that were open for ana must now be locked for
    // a user with 1111.
    ctrl.CargarFormulario(&f.w, admin);
    EXPECT_EQ(f.password->text(), QString()) << "not even the administrator's default password";
    EXPECT_FALSE(f.activo->isEnabled());
    EXPECT_FALSE(f.administra->isEnabled());

    FichaUsuario g;
    g.usuario->setText(QStringLiteral("tal cual"));
    // No user has this id: the load leaves the form as it was and does not clear it.
    ctrl.CargarFormulario(&g.w, 999);
    EXPECT_EQ(g.usuario->text(), QStringLiteral("tal cual"));
}

TEST_F(UsuariosCtrl, SaveChecksThePasswordsFirst)
{
    // The run user may administer, so a save refused below is refused for its passwords and not
    // for lack of rights.
    usuarioDeLaSesion(QStringLiteral("0001"));
    struct Caso {
        const char* nombre;
        QString password;
        QString confirmar;
        QString mensaje;
    };
    // The order of the checks shows in the third case: "a|b" against "a|c" has a bar but is
    // reported as different, so the comparison comes first. In the last case the blanks trim to
    // nothing, the two boxes agree, and the save is still refused because a new user needs a
    // password.
    const Caso casos[] = {
        {"other letter case", QStringLiteral("Clave"), QStringLiteral("clave"), kComprobar},
        {"bar in both", QStringLiteral("a|b"), QStringLiteral("a|b"), kBarra},
        {"bar and different", QStringLiteral("a|b"), QStringLiteral("a|c"), kComprobar},
        {"new user without password", QString(), QStringLiteral("   "), kComprobar},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clears the boxes of the case before, since mensajes() is compared with a list of exactly
        // one. The answer is queued after it for the box this case shows.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        FichaUsuario f;
        f.rellenar(QStringLiteral("nuevo"), c.password, c.confirmar);
        EXPECT_FALSE(ctrl.UpdateUsuario(&f.w));
        EXPECT_EQ(mensajes(), QStringList{info(kTitulo, c.mensaje)});
        EXPECT_FALSE(ctrl.ExisteUsuario(QStringLiteral("nuevo")));
    }
}

// One story on shared rows: pepe is created, luis beside him, pepe becomes jose under the same id,
// and jose then tries to take luis's code. The steps depend on the ones before them.
TEST_F(UsuariosCtrl, SaveStoresTheUserByItsId)
{
    usuarioDeLaSesion(QStringLiteral("0001"));
    FichaUsuario alta;
    // The passwords differ only by outer blanks, so this save passes only if both are trimmed
    // before they are compared. The code is trimmed too, as the lookups of "pepe" show.
    alta.rellenar(QStringLiteral(" pepe "), QStringLiteral(" Pw1 "), QStringLiteral("Pw1"), true, true);
    EXPECT_TRUE(ctrl.UpdateUsuario(&alta.w));
    EXPECT_EQ(permisos(QStringLiteral("pepe")), QStringLiteral("0011"));
    // This logon also makes pepe the run user. His rights 0011 end in 1, so the save of luis below
    // is still allowed.
    EXPECT_EQ(ctrl.Logon(QStringLiteral("pepe"), QStringLiteral("Pw1")), CUsuariosCtrl::ResultadoLogon::Aceptado)
        << "stored trimmed";
    const qint32 pepe = ctrl.getIdUsuario(QStringLiteral("pepe"));
    EXPECT_EQ(ctrl.strGetNombre(pepe), QStringLiteral("Nombre de  pepe"));

    FichaUsuario otro;
    otro.rellenar(QStringLiteral("luis"), QStringLiteral("x"), QStringLiteral("x"), false, false);
    // The half-ticked state is neither on nor off and must be stored as inactive.
    otro.activo->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(ctrl.UpdateUsuario(&otro.w));
    EXPECT_EQ(permisos(QStringLiteral("luis")), QStringLiteral("0010"));
    EXPECT_FALSE(ctrl.blnActivo(ctrl.getIdUsuario(QStringLiteral("luis"))));

    // Renamed by id, the password boxes left empty: the password stays.
    glngIdUsuario = ctrl.getIdUsuario(QStringLiteral("sesion0001"));
    // The run user is put back to sesion0001 first, because the logon above left pepe there, and
    // this save takes away pepe's own right to administer.
    FichaUsuario cambio(pepe);
    cambio.rellenar(QStringLiteral("jose"), QString(), QString(), true, false);
    EXPECT_TRUE(ctrl.UpdateUsuario(&cambio.w));
    // The old id under the new code proves a change of the row; a new row would have another id
    // and leave "pepe" in place.
    EXPECT_EQ(ctrl.getIdUsuario(QStringLiteral("jose")), pepe);
    EXPECT_FALSE(ctrl.ExisteUsuario(QStringLiteral("pepe")));
    EXPECT_EQ(permisos(QStringLiteral("jose")), QStringLiteral("0010"));
    glngIdUsuario = ctrl.getIdUsuario(QStringLiteral("sesion0001"));
    // The old password still opens the session under the new code, so the empty boxes wrote
    // nothing over it.
    EXPECT_EQ(ctrl.Logon(QStringLiteral("jose"), QStringLiteral("Pw1")), CUsuariosCtrl::ResultadoLogon::Aceptado);

    // A code that another user holds is refused.
    glngIdUsuario = ctrl.getIdUsuario(QStringLiteral("sesion0001"));
    // The run user had to be restored here: the logon just above made jose the run user, and with
    // 0010 he may not administer, so the save would end in PermissionDenied before the code could
    // be found taken.
    FichaUsuario choque(pepe);
    // Capitals on purpose: "LUIS" clashes with the stored "luis", since codes are compared without
    // regard to case.
    choque.rellenar(QStringLiteral("LUIS"), QString(), QString());
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(ctrl.UpdateUsuario(&choque.w));
    EXPECT_EQ(mensajes(), QStringList{info(kTitulo, QStringLiteral("Ya existe un Usuario con el mismo Nombre."))});
    EXPECT_EQ(ctrl.getIdUsuario(QStringLiteral("jose")), pepe);

    // A system administrator keeps his rights whatever the box shows.
    const qint32 admin = usuario(QStringLiteral("admin"), hashBarato(QStringLiteral("a")), QStringLiteral("1111"));
    // The box says no administration, which would give another user 0010; for rights 1111 the save
    // must not touch them.
    FichaUsuario fichaAdmin(admin);
    fichaAdmin.rellenar(QStringLiteral("admin"), QString(), QString(), true, false);
    EXPECT_TRUE(ctrl.UpdateUsuario(&fichaAdmin.w));
    EXPECT_EQ(permisos(QStringLiteral("admin")), QStringLiteral("1111"));
}

TEST_F(UsuariosCtrl, PasswordChangeNeedsANewPasswordAndTheRightToChangeIt)
{
    usuario(QStringLiteral("sinpw"), QVariant(), QStringLiteral("0010"));
    usuario(QStringLiteral("otro"), hashBarato(QStringLiteral("o")), QStringLiteral("0010"));

    // One answer for each of the four refused calls below.
    for (int i = 0; i < 4; ++i)
        MsgBox::nextAnswer(vb::vbOK);
    // The four calls show the order of the checks. A blank code is reported although the passwords
    // differ too; then different passwords, then the bar, and last a password that is empty once
    // trimmed. They come before the check of rights, since nobody is logged on and still a box
    // appears, not a failure.
    EXPECT_FALSE(ctrl.UpdatePswUser(QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral("a|"), QStringLiteral("a|")));
    EXPECT_FALSE(ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral(" "), QString()));
    EXPECT_EQ(mensajes(), (QStringList{info(kTitulo, QStringLiteral("Error en el usuario. ")), info(kTitulo, kComprobar),
                                       info(kTitulo, kBarra), info(kTitulo, kComprobar)}));

    // Nobody logged on and no logon asked for it: refused.
    const Failure f = fallaCon([&] { ctrl.UpdatePswUser(QStringLiteral("otro"), QStringLiteral("n"), QStringLiteral("n")); });
    // Unlike the wrong input above, lack of rights raises a failure, which fallaCon catches and
    // returns; no box is shown.
    EXPECT_EQ(f.number(), ErrNum::PermissionDenied);
    EXPECT_EQ(f.source(), QStringLiteral("CUsuariosCtrl.UpdatePswUser"));

    // The logon sends the user without a password to choose one; a cancelled
    // change or a later attempt takes that leave back.
    ASSERT_EQ(ctrl.Logon(QStringLiteral("sinpw"), QString()), CUsuariosCtrl::ResultadoLogon::CambiarPassword);
    // Drops the leave that the logon has just given, so the same call must now be refused.
    CUsuariosCtrl::OlvidarCambioPendiente();
    EXPECT_EQ(fallaCon([&] { ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral("n"), QStringLiteral("n")); }).number(),
              ErrNum::PermissionDenied);
    ASSERT_EQ(ctrl.Logon(QStringLiteral("sinpw"), QString()), CUsuariosCtrl::ResultadoLogon::CambiarPassword);
    // Any later logon attempt ends the leave, even a rejected one for another code; sinpw has to
    // log on again before he can choose.
    EXPECT_EQ(ctrl.Logon(QStringLiteral("otro"), QStringLiteral("mal")), CUsuariosCtrl::ResultadoLogon::Rechazado);
    EXPECT_EQ(fallaCon([&] { ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral("n"), QStringLiteral("n")); }).number(),
              ErrNum::PermissionDenied);
    ASSERT_EQ(ctrl.Logon(QStringLiteral("sinpw"), QString()), CUsuariosCtrl::ResultadoLogon::CambiarPassword);
    // The blanks around the new password are trimmed before the comparison and before it is
    // stored, so "Nueva1" opens the session below.
    EXPECT_TRUE(ctrl.UpdatePswUser(QStringLiteral("sinpw"), QStringLiteral(" Nueva1 "), QStringLiteral("Nueva1")));
    EXPECT_EQ(permisos(QStringLiteral("sinpw")), QStringLiteral("0010"));
    EXPECT_EQ(ctrl.Logon(QStringLiteral("sinpw"), QStringLiteral("Nueva1")), CUsuariosCtrl::ResultadoLogon::Aceptado);
    // The empty password that led to the change no longer works once one is stored.
    EXPECT_EQ(ctrl.Logon(QStringLiteral("sinpw"), QString()), CUsuariosCtrl::ResultadoLogon::Rechazado);
}

TEST_F(UsuariosCtrl, AdministrationNeedsTheRunUserToAdminister)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    const qint32 luis = usuario(QStringLiteral("luis"), hashBarato(QStringLiteral("l")), QStringLiteral("0010"));
    // The text beside each action is the source its failure must carry, compared letter by letter,
    // so "Updateusuario" keeps its small u although the method is UpdateUsuario.
    const std::pair<const char*, std::function<void()>> acciones[] = {
        {"CUsuariosCtrl.EliminarUsuario", [&] { ctrl.EliminarUsuario(luis); }},
        {"CUsuariosCtrl.CambiaEstado", [&] { ctrl.CambiaEstado(luis, false); }},
        {"CUsuariosCtrl.AsociarUsuario_Empresa", [&] { ctrl.AsociarUsuario_Empresa(luis, QStringLiteral("B1")); }},
        {"CUsuariosCtrl.DesasociarUsuario_Empresa", [&] { ctrl.DesasociarUsuario_Empresa(luis, QStringLiteral("B1")); }},
        {"CUsuariosCtrl.Updateusuario", [&] {
             FichaUsuario f(luis);
             // Asks for the right to administer. Had it been written, luis's rights would be 0011;
             // the check after the loops still finds 0010.
             f.rellenar(QStringLiteral("luis"), QString(), QString(), true, true);
             ctrl.UpdateUsuario(&f.w);
         }},
    };
    // The empty string stands for nobody logged on, with id 0. "1110" has the first right but not
    // the last, and that is not enough for these actions.
    for (const char* permisos : {"", "0010", "1110"}) {
        glngIdUsuario = *permisos ? usuarioDeLaSesion(QString::fromLatin1(permisos)) : 0;
        for (const auto& [fuente, accion] : acciones) {
            SCOPED_TRACE(std::string(permisos) + " " + fuente);
            const Failure f = fallaCon(accion);
            EXPECT_EQ(f.number(), ErrNum::PermissionDenied);
            EXPECT_EQ(f.source(), QString::fromLatin1(fuente));
        }
    }
    // After fifteen refusals, three run users by five actions, luis must still exist, be active
    // and have his old rights.
    EXPECT_TRUE(ctrl.ExisteUsuario(QStringLiteral("luis")));
    EXPECT_TRUE(ctrl.blnActivo(luis));
    EXPECT_EQ(permisos(QStringLiteral("luis")), QStringLiteral("0010"));

    usuarioDeLaSesion(QStringLiteral("0001"));
    // The answer is false even though the link is made, so it says nothing of success; the row
    // count and blnEmpresaAsociadaAUsuario do. The second call writes "b1" and must add no second
    // row.
    EXPECT_FALSE(ctrl.AsociarUsuario_Empresa(luis, QStringLiteral("B1")));
    EXPECT_FALSE(ctrl.AsociarUsuario_Empresa(luis, QStringLiteral("b1")));
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("IdUsuario = ?"), {luis}), 1);
    EXPECT_TRUE(ctrl.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), luis));
    // User 0 or an empty company code answers false without a failure.
    EXPECT_FALSE(ctrl.AsociarUsuario_Empresa(0, QStringLiteral("B1")));
    EXPECT_FALSE(ctrl.AsociarUsuario_Empresa(luis, QString()));
    EXPECT_TRUE(ctrl.CambiaEstado(luis, false));
    EXPECT_FALSE(ctrl.blnActivo(luis));
    // As with the linking, false comes back although the link is removed.
    EXPECT_FALSE(ctrl.DesasociarUsuario_Empresa(luis, QStringLiteral("B1")));
    EXPECT_FALSE(ctrl.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), luis));
    EXPECT_TRUE(ctrl.EliminarUsuario(luis));
    EXPECT_FALSE(ctrl.ExisteUsuario(QStringLiteral("luis")));
}

TEST_F(UsuariosCtrl, ListsComboAndAccountTree)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    // Zoe goes in first, and a plain comparison of characters would put "Á" after "Z". Only an
    // order by name with Spanish rules lists Ábel first.
    const qint32 zoe = usuario(QStringLiteral("zoe"), QVariant(), QStringLiteral("0011"), -1, QStringLiteral("Zoe"));
    const qint32 abel = usuario(QStringLiteral("abel"), QVariant(), QStringLiteral("0010"), 0, QStringLiteral("Ábel"));
    sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B1', ?)"), {zoe});

    const auto todas = ctrl.FilasUsuarios();
    ASSERT_EQ(todas.size(), 2);
    EXPECT_EQ(todas[0].codigo, QStringLiteral("abel")) << "by name, Spanish order";
    // The picture follows the state: 1 for the inactive abel, 2 for the active zoe.
    EXPECT_EQ(todas[0].imagen, 1);
    EXPECT_EQ(todas[0].activo, QStringLiteral("0"));
    EXPECT_EQ(todas[0].id, abel);
    EXPECT_EQ(todas[1].imagen, 2);
    EXPECT_EQ(todas[1].activo, QStringLiteral("-1"));
    EXPECT_EQ(todas[1].permisos, QStringLiteral("0011"));
    EXPECT_EQ(todas[1].nombre, QStringLiteral("Zoe"));
    const auto deB1 = ctrl.FilasUsuarios(QStringLiteral("B1"));
    ASSERT_EQ(deB1.size(), 1);
    EXPECT_EQ(deB1[0].id, zoe);
    EXPECT_TRUE(ctrl.FilasUsuarios(QStringLiteral("NADA")).isEmpty());

    // The grid: the same rows in the seven columns (5 left empty), pictures
    // by state, the whole grid locked; a reload replaces the rows.
    fpSpread grid;
    grid.setMaxCols(7);
    ctrl.loadSpreadUsuarios(&grid);
    ctrl.loadSpreadUsuarios(&grid);
    ASSERT_EQ(grid.MaxRows(), 2);
    for (int r = 1; r <= 2; ++r) {
        // Grid rows count from 1 and the list from 0; row 0 of the grid is its header.
        const auto& f = todas[r - 1];
        // The picture and the lock are read from the cell chosen by setCol and setRow, while
        // GetText takes its own column and row.
        grid.setCol(1);
        grid.setRow(r);
        EXPECT_EQ(grid.TypePictPicture(), f.imagen);
        EXPECT_TRUE(grid.Lock());
        EXPECT_EQ(grid.GetText(2, r), f.codigo);
        EXPECT_EQ(grid.GetText(3, r), f.nombre);
        EXPECT_EQ(grid.GetText(4, r), QString::number(f.id));
        EXPECT_EQ(grid.GetText(5, r), QString());
        EXPECT_EQ(grid.GetText(6, r), f.permisos);
        EXPECT_EQ(grid.GetText(7, r), f.activo);
    }
    ctrl.loadSpreadUsuarios(&grid, QStringLiteral("B1"));
    ASSERT_EQ(grid.MaxRows(), 1);
    EXPECT_EQ(grid.GetText(4, 1), QString::number(zoe));

    QComboBox combo;
    // The old entry must go: a load that only added would give three entries and leave "viejo"
    // first.
    combo.addItem(QStringLiteral("viejo"));
    ctrl.CargarCombo(&combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("abel"));
    EXPECT_EQ(combo.currentIndex(), 0);

    EXPECT_TRUE(ctrl.NodosCuentasUsuario(zoe, QStringLiteral("Zoe")).size() == 1) << "the root alone";
    // Inserted with the 2100 account first, while the tree must show the 0182 one as Hijo1: the
    // nodes are ordered by account and numbered in that order.
    sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES "
                       "(?, 'B1', '21000418450200051332'), (?, 'B1', '01820000000000000001')"),
        {zoe, zoe});
    const auto nodos = ctrl.NodosCuentasUsuario(zoe, QStringLiteral("Zoe"));
    ASSERT_EQ(nodos.size(), 3);
    EXPECT_EQ(nodos[0].clave, QStringLiteral("raiz"));
    EXPECT_EQ(nodos[0].texto, QStringLiteral("Zoe"));
    EXPECT_EQ(nodos[0].imagen, 1);
    EXPECT_EQ(nodos[1].clave, QStringLiteral("Hijo1"));
    EXPECT_EQ(nodos[1].padre, QStringLiteral("raiz"));
    // The twenty digits are cut into groups of 4, 4, 2 and 10, so 01820000000000000001 reads as
    // shown here.
    EXPECT_EQ(nodos[1].texto, QStringLiteral("0182·0000·00·0000000001"));
    EXPECT_EQ(nodos[2].clave, QStringLiteral("Hijo2"));
    EXPECT_EQ(nodos[2].imagen, 2);
}

TEST_F(UsuariosCtrl, AccountTreeIsAddedAfterWhatTheTreeHolds)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    const qint32 zoe = usuario(QStringLiteral("zoe"), QVariant(), QStringLiteral("0011"), -1, QStringLiteral("Zoe"));
    sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES "
                       "(?, 'B1', '21000418450200051332'), (?, 'B1', '01820000000000000001')"),
        {zoe, zoe});
    const auto nodos = ctrl.NodosCuentasUsuario(zoe, QStringLiteral("Zoe"));
    ASSERT_EQ(nodos.size(), 3);

    TreeView tree;
    // A node that was there before the load; it must stay in first place, which gives four nodes
    // in all with the three of zoe.
    tree.Add(QString(), TreeView::Relationship::Last, QStringLiteral("antes"), QStringLiteral("Antes"), 1);
    ctrl.loadTreeViewordenantes(&tree, zoe, QStringLiteral("Zoe"));
    ASSERT_EQ(tree.Count(), 1 + int(nodos.size()));
    EXPECT_EQ(tree.Key(tree.NodeAt(1)), QStringLiteral("antes")) << "the tree is not cleared";
    for (int i = 0; i < int(nodos.size()); ++i) {
        SCOPED_TRACE(i);
        // NodeAt counts from 1 and node 1 is "antes", so nodos[0] stands at 2.
        const QTreeWidgetItem* node = tree.NodeAt(i + 2);
        EXPECT_EQ(tree.Key(node), nodos[i].clave);
        EXPECT_EQ(node->text(0), nodos[i].texto);
        EXPECT_EQ(tree.Image(node), nodos[i].imagen);
        // For the root parent() is null, and the key of a null node must match the root's own
        // padre.
        EXPECT_EQ(tree.Key(node->parent()), nodos[i].padre);
    }
    // Loading again without clearing repeats the keys, which the tree refuses.
    EXPECT_EQ(fallaCon([&] { ctrl.loadTreeViewordenantes(&tree, zoe, QStringLiteral("Zoe")); }).number(),
              TreeView::kErrClaveRepetida);
}
