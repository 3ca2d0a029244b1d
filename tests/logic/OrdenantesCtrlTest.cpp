/*
 * Checks how COrdenantesCtrl saves, lists, renumbers and deletes companies, their bank accounts
 * and the users' rights on those accounts. The tests fill bare windows whose controls the
 * controller finds by object name, call it, and then compare the database tables, the controls and
 * the message boxes with what is expected. The tests start with the company B1 and a run user, set
 * up by the fixture. Where a box is expected its answer is queued before the call, and the record
 * of boxes is reset wherever earlier ones would spoil a comparison.
 */
#include "COrdenantesCtrl.h"
#include "DigitosControl.h"
#include "LogicaFixture.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kEmpresas = QStringLiteral("Mantenimiento de Empresas");
const QString kNoValida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");

/// An account with its right check digits.
QString cuenta(const QString& entidad, const QString& oficina, const QString& numero)
{
    // Gives 4 + 4 + 2 + 10 = 20 digits. The check digits sit at offset 8, which is why the tests
    // take them back out with mid(8, 2).
    return entidad + oficina + Globals::strDigitosControl(entidad + oficina, numero) + numero;
}

// The leading digits of these accounts fix the order of the sorted results: kOtroBanco2 (0182)
// comes first, then kOtroBanco (2100), then kPropio123 (9163).
const QString kOtroBanco = cuenta(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332"));
const QString kOtroBanco2 = cuenta(QStringLiteral("0182"), QStringLiteral("0001"), QStringLiteral("0000000009"));
// Entity 9163 is the one whose numbers are held against the prefix list. This number begins with
// 123, so the list "123~" admits it and "456~" does not.
const QString kPropio123 = cuenta(QStringLiteral("9163"), QStringLiteral("0001"), QStringLiteral("1230000000"));

/// The company window frmAñadirEmpresa.
struct FichaEmpresa {
    // Has to stay the first member: the initialisers below run in the order of declaration and
    // call agregar on it. The controls are its children and are deleted with it.
    VentanaPrueba w;
    QLineEdit* cif = w.agregar<QLineEdit>("txtCIF");
    QLineEdit* nombre = w.agregar<QLineEdit>("txtNombre");
    QLineEdit* plaza = w.agregar<QLineEdit>("txtPlaza");
    QLineEdit* localidad = w.agregar<QLineEdit>("txtLocalidad");
    QLineEdit* numero = w.agregar<QLineEdit>("txtNumero");
    QLineEdit* representante = w.agregar<QLineEdit>("txtRepresentante");
    QLineEdit* domicilio = w.agregar<QLineEdit>("txtDomicilio");
    QCheckBox* importado = w.agregar<QCheckBox>("ChkImportado");
};

/// The company-account window frmMantenimientoOrdenantes.
struct VentanaCuentas {
    VentanaPrueba w;
    QLabel* id = w.agregar<QLabel>("lblIdOrdenante");
    QLabel* nombre = w.agregar<QLabel>("lblNombre");
    QCheckBox* importado = w.agregar<QCheckBox>("ChkImportado");
    QLineEdit* iban = w.agregar<QLineEdit>("txtIBAN");
    QLineEdit* entidad = w.agregar<QLineEdit>("txtEntidad");
    QLineEdit* oficina = w.agregar<QLineEdit>("txtOficina");
    QLineEdit* dc = w.agregar<QLineEdit>("txtDC");
    QLineEdit* numero = w.agregar<QLineEdit>("txtCuenta");
    QLineEdit* alias = w.agregar<QLineEdit>("txtalias");
    QLineEdit* desc = w.agregar<QLineEdit>("txtDescCta");
    QPushButton* alta = w.agregar<QPushButton>("cmdAltaCuentas");
    fpSpread* grid = w.agregar<fpSpread>("sprCuenta");

    // Cuts a 20-digit account into its four boxes and overwrites the other three as well, so an
    // IBAN typed for an earlier step does not linger: with the default it is cleared.
    void teclear(const QString& c, const QString& ib = QString(), const QString& al = QStringLiteral("alias"),
                 const QString& de = QStringLiteral("desc"))
    {
        entidad->setText(c.mid(0, 4));
        oficina->setText(c.mid(4, 4));
        dc->setText(c.mid(8, 2));
        numero->setText(c.mid(10));
        iban->setText(ib);
        alias->setText(al);
        desc->setText(de);
    }
};

} // namespace

class OrdenantesCtrl : public LogicaFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it already write to the test
        // database. The company is then named both in the window's label and in the global, so the
        // two agree.
        LogicaFixture::SetUp();
        empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
        v.id->setText(QStringLiteral("B1"));
        gstrIdOrdenante = QStringLiteral("B1");
        // With the rights 0001 this user may delete a company; CompanyDeleteGuards switches to
        // 0010 to see that refused.
        yo = usuarioDeLaSesion(QStringLiteral("0001"));
    }
    // Writes the row straight to the table, past the controller's checks: ActuaCuenta would refuse
    // the IBAN ES00. The fixed values a0, d0 and ES00 also show later whether a row was left
    // untouched.
    static void cuentaEmpresa(const QString& c, const QString& ordenante = QStringLiteral("B1"))
    {
        sql(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, AliasCuenta, DescCuenta, IBAN) "
                           "VALUES (?, ?, 'a0', 'd0', 'ES00')"),
            {c, ordenante});
    }
    static void derecho(qint32 usuario, const QString& c, const QString& ordenante = QStringLiteral("B1"))
    {
        sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES (?, ?, ?)"),
            {usuario, ordenante, c});
    }
    // Reads the accounts of all companies as "account|alias|description|IBAN", in order of
    // account, so expected lists have to be written in that order.
    static QStringList cuentas()
    {
        return leer(gdbDatos->consulta(QStringLiteral("SELECT IdCuenta, AliasCuenta, DescCuenta, IBAN FROM cuentas_ordenantes "
                                                      "ORDER BY IdCuenta")));
    }
    // Ordered by account first and user second. The company is not in the row, so the same account
    // held by two companies gives two equal entries for one user.
    static QStringList derechos()
    {
        return leer(gdbDatos->consulta(QStringLiteral("SELECT IdUsuario, IdCuenta FROM Cuentas_ordenantes_Usuarios "
                                                      "ORDER BY IdCuenta, IdUsuario")));
    }
    QString d(qint32 usuario, const QString& c) const { return QString::number(usuario) + QLatin1Char('|') + c; }

    COrdenantesCtrl ctrl;
    VentanaCuentas v;
    qint32 yo = 0;
};

TEST_F(OrdenantesCtrl, CompanySaveChecksMandatoryFieldsAndTaxId)
{
    struct Caso {
        const char* nombre;
        QString cif;
        QString nombreEmpresa;
        QString mensaje;
    };
    // The wrong ids are one step from good ones. 12345678 modulo 23 is 14, which calls for the
    // letter Z, not A. For B1234567 the odd places give 2 + 6 + 1 + 5 = 14 and the even ones 2 + 4
    // + 6 = 12; the sum 26 needs 4 to reach 30, so the control digit is 4, not 5.
    const Caso casos[] = {
        {"blank tax id", QStringLiteral("   "), QStringLiteral("X"), QStringLiteral("Debe introducir el Id de Empresa ")},
        {"blank name", QStringLiteral("12345678Z"), QStringLiteral(" "), QStringLiteral("Debe introducir el Nombre de Empresa ")},
        {"wrong NIF", QStringLiteral("12345678A"), QStringLiteral("X"), QStringLiteral("El NIF/CIF introducido no es correcto.")},
        {"wrong CIF", QStringLiteral("B12345675"), QStringLiteral("X"), QStringLiteral("El NIF/CIF introducido no es correcto.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        FichaEmpresa f;
        f.cif->setText(c.cif);
        f.nombre->setText(c.nombreEmpresa);
        // Focus starts on the name box so that finding it on the tax id box afterwards proves the
        // call moved it. The window need not be shown: focusWidget reports the child that last
        // took setFocus.
        f.nombre->setFocus();
        EXPECT_FALSE(ctrl.Updateordenante(&f.w));
        EXPECT_EQ(mensajes(), QStringList{info(kEmpresas, c.mensaje)});
        EXPECT_EQ(f.cif->text(), c.cif) << "the box keeps its text";
        // The one row is B1 from the set-up, so nothing was added.
        EXPECT_EQ(filas(QStringLiteral("Ordenantes")), 1);
        if (c.mensaje.startsWith(QLatin1String("Debe"))) {
            EXPECT_EQ(f.w.focusWidget(), f.cif);
        }
    }
}

TEST_F(OrdenantesCtrl, CompanySaveStoresTheKeyTrimmedInUpperCaseWithItsBag)
{
    const std::pair<const char*, QString> ids[] = {{"NIF", QStringLiteral(" 12345678z ")},
                                                   {"CIF", QStringLiteral("b12345674")}};
    for (const auto& [nombre, id] : ids) {
        SCOPED_TRACE(nombre);
        FichaEmpresa f;
        f.cif->setText(id);
        // The apostrophe would end a quoted SQL literal early, so it has to come back intact. The
        // outer blanks are dropped on saving.
        f.nombre->setText(QStringLiteral(" O'Brien SL "));
        f.plaza->setText(QStringLiteral(" Madrid"));
        EXPECT_TRUE(ctrl.Updateordenante(&f.w));
        // The box is put in upper case but keeps its blanks, " 12345678Z ", while the key stored
        // below is trimmed as well.
        EXPECT_EQ(f.cif->text(), id.toUpper());
        const QString clave = id.trimmed().toUpper();
        // A box left empty is stored as null, not as an empty text, as Localidad shows; loading it
        // back further down gives an empty box again.
        EXPECT_EQ(leer(gdbDatos->consulta(QStringLiteral("SELECT Idordenante, Nombre, Plaza, Localidad, Importada "
                                                         "FROM Ordenantes WHERE Idordenante = ?"),
                                          {clave})),
                  QStringList{clave + QStringLiteral("|O'Brien SL|Madrid|<null>|0")});
        // Saving a new company also creates one remesa of type SR for it. That row alone does not
        // stop the company from being deleted, as company L in CompanyDeleteGuards shows.
        EXPECT_EQ(filas(QStringLiteral("Remesas"), QStringLiteral("IdOrdenante = ? AND IdTipo = 'SR'"), {clave}), 1);

        FichaEmpresa carga;
        ctrl.LoadDatosordenante(&carga.w, clave);
        EXPECT_EQ(carga.cif->text(), clave);
        EXPECT_EQ(carga.nombre->text(), QStringLiteral("O'Brien SL"));
        EXPECT_EQ(carga.localidad->text(), QString());
        EXPECT_EQ(carga.importado->checkState(), Qt::Unchecked);
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(OrdenantesCtrl, CompanyDeleteGuards)
{
    // R has an ordinary remesa, T has a talon in its SR remesa, and A has both. L has just the SR
    // remesa, plus an account and a right on it, so it is the one that may go.
    empresa(QStringLiteral("R"), QStringLiteral("Con remesa"));
    remesa(10, QStringLiteral("R"));
    remesa(11, QStringLiteral("R"), QStringLiteral("SR"));
    empresa(QStringLiteral("T"), QStringLiteral("Con talones"));
    remesa(20, QStringLiteral("T"), QStringLiteral("SR"));
    sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (1, 20, 1)"));
    empresa(QStringLiteral("A"), QStringLiteral("Ambas"));
    remesa(30, QStringLiteral("A"));
    remesa(31, QStringLiteral("A"), QStringLiteral("SR"));
    sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (2, 31, 1)"));
    empresa(QStringLiteral("L"), QStringLiteral("Libre"));
    remesa(40, QStringLiteral("L"), QStringLiteral("SR"));
    cuentaEmpresa(kOtroBanco, QStringLiteral("L"));
    derecho(yo, kOtroBanco, QStringLiteral("L"));

    const QString remesas = QStringLiteral("No se puede eliminar la Empresa porque tiene Remesas Asociadas");
    const QString talones = QStringLiteral("No se puede eliminar la Empresa porque tiene Talones Asociados");
    // A would qualify for either message and gets the one about remesas, so that reason takes
    // precedence over the talones.
    const std::pair<QString, QString> refusals[] = {
        {QStringLiteral("R"), remesas}, {QStringLiteral("T"), talones}, {QStringLiteral("A"), remesas}};
    for (const auto& [id, mensaje] : refusals) {
        SCOPED_TRACE(id.toStdString());
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        EXPECT_FALSE(ctrl.Deleteordenante(id));
        EXPECT_EQ(mensajes(), QStringList{info(QStringLiteral("Eliminar Empresa"), mensaje)});
        EXPECT_EQ(filas(QStringLiteral("Ordenantes"), QStringLiteral("Idordenante = ?"), {id}), 1);
    }
    MsgBox::reset();
    EXPECT_TRUE(ctrl.Deleteordenante(QStringLiteral("L")));
    EXPECT_TRUE(shown().isEmpty());
    // What hangs from the company goes with it: its SR remesa and the users' rights on its
    // accounts.
    EXPECT_EQ(filas(QStringLiteral("Ordenantes"), QStringLiteral("Idordenante = 'L'")), 0);
    EXPECT_EQ(filas(QStringLiteral("Remesas"), QStringLiteral("IdOrdenante = 'L'")), 0);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_ordenantes_Usuarios"), QStringLiteral("Idordenante = 'L'")), 0);

    // Replaces the run user, since the controller's answer depends on who is running. Lack of
    // rights raises a Failure instead of showing a box, and B1 stays although it has no remesas or
    // talones to protect it.
    usuarioDeLaSesion(QStringLiteral("0010"));
    const Failure f = fallaCon([&] { ctrl.Deleteordenante(QStringLiteral("B1")); });
    EXPECT_EQ(f.number(), ErrNum::PermissionDenied);
    EXPECT_EQ(f.source(), QStringLiteral("CordenantesCtrl.Deleteordenante"));
    EXPECT_EQ(filas(QStringLiteral("Ordenantes"), QStringLiteral("Idordenante = 'B1'")), 1);
}

TEST_F(OrdenantesCtrl, CombosCarryIdsAndListsFollowTheRights)
{
    empresa(QStringLiteral("B2"), QStringLiteral("Dos"));
    // A company with a null name tells the readers apart: the combo leaves it out, while the row
    // lists keep it with an empty name.
    sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre, Importada) VALUES ('B3', NULL, 1)"));
    for (const char* id : {"B1", "B2", "B3"})
        sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)"),
            {QString::fromLatin1(id), yo});
    QComboBox combo;
    ctrl.Carga_combo_ordenantes(&combo, yo);
    ASSERT_EQ(combo.count(), 2) << "the company without a name is left out";
    // The combo shows a text and carries the id as data. Looking the text up again has to lead to
    // that same id.
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_EQ(ctrl.GetIDordenante(combo.itemText(i)), combo.itemData(i).toString());
    EXPECT_EQ(ctrl.GetDescOrdenante(QStringLiteral("B3")), QString());
    EXPECT_EQ(ctrl.GetDescOrdenante(QStringLiteral("B2")), QStringLiteral("Dos"));
    EXPECT_EQ(ctrl.GetIDordenante(QStringLiteral("Nadie")), QString());

    const auto todas = ctrl.FilasEmpresas(false);
    ASSERT_EQ(todas.size(), 3);
    EXPECT_EQ(todas[0].id, QStringLiteral("B1"));
    EXPECT_EQ(todas[2].nombre, QString());
    // The flag limits the list to companies the user has rights on. He has them on all three here,
    // so both calls agree; the difference shows once the rights are deleted below.
    EXPECT_EQ(ctrl.FilasEmpresas(true).size(), 3);

    // The grid gets the same rows, locked, with (1, 1) active; a second
    // load replaces the rows instead of adding to them.
    fpSpread grid;
    grid.setMaxCols(2);
    for (int vez = 0; vez < 2; ++vez)
        ctrl.LoadSpreadordenantesUsuario(&grid, false);
    ASSERT_EQ(grid.MaxRows(), 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(grid.GetText(1, r), todas[r - 1].id);
        EXPECT_EQ(grid.GetText(2, r), todas[r - 1].nombre);
        // Lock() answers for the cell chosen by setRow and setCol, so both have to be set before
        // it is read.
        grid.setRow(r);
        grid.setCol(2);
        EXPECT_TRUE(grid.Lock());
    }
    EXPECT_EQ(grid.ActiveRow(), 1);
    EXPECT_EQ(grid.ActiveCol(), 1);
    // Without rights the limited list is empty, and loading it has to clear the three rows already
    // in the grid.
    sql(QStringLiteral("DELETE FROM Ordenantes_Usuarios"));
    ctrl.LoadSpreadordenantesUsuario(&grid, true);
    EXPECT_EQ(grid.MaxRows(), 0);

    cuentaEmpresa(kOtroBanco);
    cuentaEmpresa(kOtroBanco2);
    derecho(yo, kOtroBanco);
    QComboBox cuentasCombo;
    ctrl.Carga_combo_cuentas_ordenantes(&cuentasCombo);
    ASSERT_EQ(cuentasCombo.count(), 1);
    // The text groups the digits 4, 4, 2 and 10 with middle dots for reading, whereas the item
    // data keeps the 20 digits in one piece, as the table does.
    EXPECT_EQ(cuentasCombo.itemText(0), QStringLiteral("2100·0418·") + kOtroBanco.mid(8, 2) + QStringLiteral("·0200051332"));
    EXPECT_EQ(cuentasCombo.itemData(0).toString(), kOtroBanco);
    // With true the list holds the accounts the user has a right on, here one; with false it holds
    // both accounts of the company.
    const auto mias = ctrl.FilasCuentas(QStringLiteral("B1"), true);
    ASSERT_EQ(mias.size(), 1);
    EXPECT_EQ(mias[0].ordenante, QStringLiteral("B1"));
    const auto suyas = ctrl.FilasCuentas(QStringLiteral("B1"), false);
    ASSERT_EQ(suyas.size(), 2);
    EXPECT_EQ(suyas[0].cuenta.left(4), QStringLiteral("0182")) << "by account";

    EXPECT_FALSE(ctrl.LoadDatosordenanteMant(&v.w, QStringLiteral("B3")));
    EXPECT_EQ(v.id->text(), QStringLiteral("B3"));
    EXPECT_EQ(v.nombre->text(), QString());
    EXPECT_EQ(v.importado->checkState(), Qt::Checked);
    // A marker in the label shows that loading an unknown company leaves the window as it was.
    v.id->setText(QStringLiteral("igual"));
    ctrl.LoadDatosordenanteMant(&v.w, QStringLiteral("NADA"));
    EXPECT_EQ(v.id->text(), QStringLiteral("igual"));

    ctrl.Load_datos_Cuenta(kOtroBanco, QStringLiteral("B1"), &v.w);
    EXPECT_EQ(v.entidad->text() + v.oficina->text() + v.dc->text() + v.numero->text(), kOtroBanco);
    EXPECT_EQ(v.iban->text(), QStringLiteral("ES00"));
    EXPECT_EQ(v.alias->text(), QStringLiteral("a0"));
}

TEST_F(OrdenantesCtrl, AccountChecksRefuseBeforeAnythingIsStored)
{
    struct Caso {
        const char* nombre;
        QString e, o, dc, n;
        QString iban;
        QString lista;
        QString mensaje;
        bool focoEnIban;
    };
    // The right check digits, so that in the case using them the prefix alone is at fault.
    const QString propioDC = kPropio123.mid(8, 2);
    // The order of the checks shows in the second case: its digits and its prefix are both wrong,
    // and the message is the one about the digits. Twenty zeros add up to the check digits 00, so
    // that account is turned down although its arithmetic fits.
    const Caso casos[] = {
        {"wrong check digits", "2100", "0418", "00", "0200051332", "", "", kNoValida, false},
        {"wrong check digits before the prefix", "9163", "0001", "99", "4560000000", "", "123~", kNoValida, false},
        {"short number", "2100", "0418", "00", "12", "", "", kNoValida, false},
        {"letters", "ABCD", "0418", "00", "0200051332", "", "", kNoValida, false},
        {"twenty zeros", "0000", "0000", "00", "0000000000", "", "", kNoValida, false},
        {"own bank, prefix not listed", "9163", "0001", propioDC, "1230000000", "", "456~",
         QStringLiteral("La cuenta introducida es incorrecta"), false},
        {"wrong IBAN", "2100", "0418", kOtroBanco.mid(8, 2), "0200051332", "ES00", "", QStringLiteral("Código IBAN no válido"), true},
        // The right IBAN in lower case is upper-cased and taken; a wrong one is not.
        {"wrong IBAN in lower case", "2100", "0418", kOtroBanco.mid(8, 2), "0200051332", "es00", "",
         QStringLiteral("Código IBAN no válido"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        v.entidad->setText(c.e);
        v.oficina->setText(c.o);
        v.dc->setText(c.dc);
        v.numero->setText(c.n);
        v.iban->setText(c.iban);
        // Focus starts on a box that no case expects, so the check below sees a real move: to the
        // IBAN for a wrong IBAN, otherwise to the entity.
        v.alias->setFocus();
        // The last argument is the account of the row being edited; empty, as here, it means the
        // panel holds a new account.
        EXPECT_FALSE(ctrl.ActuaCuenta(&v.w, c.lista, QString()));
        EXPECT_EQ(mensajes(), QStringList{info(kEmpresas, c.mensaje)});
        EXPECT_EQ(v.w.focusWidget(), c.focoEnIban ? v.iban : v.entidad);
    }
    EXPECT_TRUE(cuentas().isEmpty());
}

TEST_F(OrdenantesCtrl, AccountSaveAsksBeforeUpdatingAndCarriesRightsOver)
{
    // New accounts: another bank with a list, a listed own-bank prefix, the right IBAN.
    v.teclear(kOtroBanco, Globals::strDigitosIBAN(kOtroBanco));
    // The list does not admit 020, the start of this number, yet the account is taken: prefixes
    // matter just for entity 9163.
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QStringLiteral("456~"), QString()));
    v.teclear(kPropio123);
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QStringLiteral("456~123~"), QString()));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(cuentas(), (QStringList{kOtroBanco + QStringLiteral("|alias|desc|") + Globals::strDigitosIBAN(kOtroBanco),
                                      kPropio123 + QStringLiteral("|alias|desc|")}));
    // The user who saves a new account gets the right on it in the same call.
    EXPECT_EQ(derechos(), (QStringList{d(yo, kOtroBanco), d(yo, kPropio123)}));

    // Typed again as new: No stores nothing and says so; Yes updates it.
    const QString pregunta = QStringLiteral("Actualizacion de cuentas|La cuenta ya existe. ¿Desea Actualizarla?|")
                             + QString::number(vb::vbYesNo | vb::vbQuestion);
    v.teclear(kOtroBanco, QString(), QStringLiteral("nuevo"));
    MsgBox::nextAnswer(vb::vbNo);
    EXPECT_FALSE(ctrl.ActuaCuenta(&v.w, QString(), QString()));
    // The question is the only box; the refusal itself shows in the false returned and in the
    // unchanged row.
    EXPECT_EQ(mensajes(), QStringList{pregunta});
    EXPECT_EQ(cuentas().first(), kOtroBanco + QStringLiteral("|alias|desc|") + Globals::strDigitosIBAN(kOtroBanco));
    MsgBox::nextAnswer(vb::vbYes);
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString(), QString()));
    // The update writes all the boxes, so the empty IBAN box has cleared the IBAN stored before.
    EXPECT_EQ(cuentas().first(), kOtroBanco + QStringLiteral("|nuevo|desc|"));

    // Renumbering a grid row: every user's right goes with the account.
    const qint32 otro = usuario(QStringLiteral("otro"), QVariant(), QStringLiteral("0010"));
    derecho(otro, kPropio123);
    // The run user loses his right on the old account while another user keeps one. After the
    // renumbering both have a right on the new account: the other's was carried over, and the run
    // user's was written by the save.
    sql(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ? AND IdCuenta = ?"), {yo, kPropio123});
    v.teclear(kOtroBanco2, QString(), QStringLiteral("renumerada"));
    // The old account arrives as the grid shows it, with middle dots. The call further down passes
    // hyphens instead, and the account is still recognised.
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString(), QStringLiteral("9163·0001·") + kPropio123.mid(8, 2) + QStringLiteral("·1230000000")));
    EXPECT_EQ(cuentas(), (QStringList{kOtroBanco2 + QStringLiteral("|renumerada|desc|"), kOtroBanco + QStringLiteral("|nuevo|desc|")}));
    EXPECT_EQ(derechos(), (QStringList{d(yo, kOtroBanco2), d(otro, kOtroBanco2), d(yo, kOtroBanco)}));

    // A grid row changed to another account the company has: that one is updated as asked.
    MsgBox::reset();
    v.teclear(kOtroBanco, QString(), QStringLiteral("encima"));
    MsgBox::nextAnswer(vb::vbYes);
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString(), QStringLiteral("0182-0001-") + kOtroBanco2.mid(8, 2) + QStringLiteral("-0000000009")));
    EXPECT_EQ(mensajes(), QStringList{pregunta});
    // The row the edit started from stays as it was. The account typed over it takes the new
    // alias, and the two are not merged.
    EXPECT_EQ(cuentas(), (QStringList{kOtroBanco2 + QStringLiteral("|renumerada|desc|"), kOtroBanco + QStringLiteral("|encima|desc|")}));

    // With the add button off the panel is a new account, whatever row is active.
    v.alta->setEnabled(false);
    v.teclear(kPropio123);
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString(), QStringLiteral("0182·0001·") + kOtroBanco2.mid(8, 2) + QStringLiteral("·0000000009")));
    // Taken as an edit of the row passed in, this would have left two accounts; three prove it was
    // added.
    EXPECT_EQ(cuentas().size(), 3);
}

TEST_F(OrdenantesCtrl, AccountGridAndTheSaveThatReadsItsActiveRow)
{
    cuentaEmpresa(kOtroBanco);
    cuentaEmpresa(kOtroBanco2);
    derecho(yo, kOtroBanco);
    v.grid->setMaxCols(2);
    // Goes from two rows to one and back to two, so a reload that kept old rows would show in the
    // count. Ending on false also leaves both accounts in the grid for the renumbering below.
    for (const bool asoc : {false, true, false}) {
        SCOPED_TRACE(asoc);
        const auto filas = ctrl.FilasCuentas(QStringLiteral("B1"), asoc);
        ctrl.LoadsprCuentas(v.grid, QStringLiteral("B1"), asoc);
        ASSERT_EQ(v.grid->MaxRows(), int(filas.size()));
        for (int r = 1; r <= v.grid->MaxRows(); ++r) {
            EXPECT_EQ(v.grid->GetText(1, r), filas[r - 1].cuenta);
            EXPECT_EQ(v.grid->GetText(2, r), filas[r - 1].ordenante);
            v.grid->setRow(r);
            v.grid->setCol(2);
            EXPECT_TRUE(v.grid->Lock());
        }
        EXPECT_EQ(v.grid->ActiveRow(), 1);
        EXPECT_EQ(v.grid->ActiveCol(), 1);
    }
    ASSERT_EQ(v.grid->GetText(1, 2).left(4), QStringLiteral("2100"));

    // The active row is the account being edited: row 2 is renumbered.
    v.grid->SetActiveCell(1, 2);
    v.teclear(kPropio123, QString(), QStringLiteral("renumerada"));
    // Without a third argument the old account is read from the active row of the window's grid,
    // so SetActiveCell has to come first.
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString()));
    // Row 1 still has its seeded values and the count is still two, so the account in row 2 was
    // changed in place.
    EXPECT_EQ(cuentas(), (QStringList{kOtroBanco2 + QStringLiteral("|a0|d0|ES00"), kPropio123 + QStringLiteral("|renumerada|desc|")}));

    // No active row: the panel is a new account.
    ctrl.LoadsprCuentas(v.grid, QStringLiteral("NADA"), false);
    EXPECT_EQ(v.grid->MaxRows(), 0);
    EXPECT_EQ(v.grid->ActiveRow(), 0);
    // The renumbering above freed this account, so it can be added again without the question
    // about an existing one.
    v.teclear(kOtroBanco);
    EXPECT_TRUE(ctrl.ActuaCuenta(&v.w, QString()));
    EXPECT_EQ(cuentas().size(), 3);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(OrdenantesCtrl, AccountDeleteKeepsTheLastOne)
{
    cuentaEmpresa(kOtroBanco);
    derecho(yo, kOtroBanco);
    v.teclear(kOtroBanco);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(ctrl.DeleteCuenta(&v.w));
    EXPECT_EQ(mensajes(), QStringList{info(QStringLiteral("Eliminar Cuenta"),
                                           QStringLiteral("No se ha podido eliminar la Cuenta.\r\nAl menos debe haber una "
                                                          "cuenta asociada a la empresa "))});
    MsgBox::reset();
    // An account the company does not have gives false without a box, even while a single account
    // is left. The box is kept for a real attempt on the last one.
    v.teclear(kOtroBanco2);
    EXPECT_FALSE(ctrl.DeleteCuenta(&v.w));
    EXPECT_TRUE(shown().isEmpty());
    cuentaEmpresa(kOtroBanco2);
    v.teclear(kOtroBanco);
    // With a second account in place the same deletion goes through, and the user's right on the
    // account goes with it.
    EXPECT_TRUE(ctrl.DeleteCuenta(&v.w));
    EXPECT_EQ(cuentas().size(), 1);
    EXPECT_TRUE(derechos().isEmpty());
}

TEST_F(OrdenantesCtrl, OwnBankPrefixes)
{
    struct Caso {
        const char* nombre;
        QString entidad, numero, lista;
        bool esperado;
    };
    // The first three digits of the number, with a tilde added, are looked for in the list:
    // 1230000000 gives "123~", which "007~123~" contains, and 1240000000 gives "124~", which it
    // does not. An empty number leaves just "~", which a filled list contains. The entity with a
    // trailing blank counts as another bank, so the list is not applied.
    const Caso casos[] = {
        {"no list", "9163", "9990000000", "", true},
        {"another bank", "2100", "9990000000", "123~", true},
        {"listed", "9163", "1230000000", "007~123~", true},
        {"not listed", "9163", "1240000000", "007~123~", false},
        {"final tilde matches an empty number", "9163", "", "123~", true},
        {"entity compared exactly", "9163 ", "9990000000", "123~", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ctrl.Comprobar_cuenta_zelvarone(c.entidad, c.numero, c.lista), c.esperado);
    }
}

TEST_F(OrdenantesCtrl, PrefixFileParsing)
{
    TempFolder t;
    // Section headers, remarks and blank lines give nothing. A value is what follows the first
    // equals sign, trimmed and filled with zeros on the left to three characters: 12 becomes 012,
    // an empty value 000, and 7=8 already has three.
    gstrFicheroCuentasValidas = t.write(QStringLiteral("cuentas.ini"),
                                        "[CUENTAS VALIDAS]\r\n; remark\r\n\r\nUno=12\r\nDos = 345 \r\nTres=\r\nCuatro=7=8\r\n");
    EXPECT_EQ(ctrl.Rellenar_strcuentas(), QStringLiteral("012~345~000~7=8~"));
    // The list's own separator in a line would split one prefix into others:
    // such a line gives none.
    gstrFicheroCuentasValidas = t.write(QStringLiteral("tilde.ini"),
                                        "Uno=12\r\nDos=4~5\r\nTres=~\r\nCuatro=9~\r\nCinco=678\r\n");
    EXPECT_EQ(ctrl.Rellenar_strcuentas(), QStringLiteral("012~678~"));
    gstrFicheroCuentasValidas = t.write(QStringLiteral("vacio.ini"), "[CUENTAS]\r\n");
    // A file without values gives an empty list, and with an empty list Comprobar_cuenta_zelvarone
    // accepts any own-bank number.
    EXPECT_EQ(ctrl.Rellenar_strcuentas(), QString());
    EXPECT_TRUE(shown().isEmpty());

    // Four characters do not fit a prefix of three. The call fails instead of cutting the value
    // short.
    gstrFicheroCuentasValidas = t.write(QStringLiteral("largo.ini"), "A=1234\r\n");
    const Failure f = fallaCon([&] { ctrl.Rellenar_strcuentas(); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);

    // A blank path and a path to a missing file are treated alike: one box, then an empty list.
    for (const QString& sinFichero : {QStringLiteral("  "), t.file(QStringLiteral("no-existe.ini"))}) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        gstrFicheroCuentasValidas = sinFichero;
        EXPECT_EQ(ctrl.Rellenar_strcuentas(), QString());
        EXPECT_EQ(mensajes(), QStringList{info(QStringLiteral("Validación de cuenta"),
                                               QStringLiteral("No se ha definido un ini para la comprobación de cuentas Validas"))});
    }
}

TEST_F(OrdenantesCtrl, RightsOnCompanyAccounts)
{
    empresa(QStringLiteral("B2"), QStringLiteral("Dos"));
    EXPECT_FALSE(ctrl.UpdateAsociacion(yo, QStringLiteral("B1"))) << "a company without accounts";
    EXPECT_EQ(ctrl.Count_Cuentas_ordenante(QStringLiteral("B1")), 0);
    cuentaEmpresa(kOtroBanco);
    cuentaEmpresa(kOtroBanco2);
    // The same account under a second company, to show that rights are kept by company and account
    // together.
    cuentaEmpresa(kOtroBanco, QStringLiteral("B2"));
    EXPECT_EQ(ctrl.Count_Cuentas_ordenante(QStringLiteral("B1")), 2);

    derecho(yo, kOtroBanco); // the highest account
    // The result speaks for the last account written, not for the whole call. Accounts are taken
    // in ascending order, so 0182 is written first and 2100, whose right was already there,
    // decides the false.
    EXPECT_FALSE(ctrl.UpdateAsociacion(yo, QStringLiteral("B1"))) << "the last account's right existed";
    EXPECT_TRUE(ctrl.ExisteAsociacionUsuarioCuenta(yo, QStringLiteral("B1"), kOtroBanco2)) << "the others are written";
    EXPECT_FALSE(ctrl.UpdateAsociacion(yo, QStringLiteral("B1"), kOtroBanco2));
    EXPECT_TRUE(ctrl.UpdateAsociacion(yo, QStringLiteral("B2"), kOtroBanco));
    EXPECT_TRUE(ctrl.DeleteAsociacion(yo, QStringLiteral("B1")));
    // The entry left is the right on the account under B2; B1's right on the same number is gone.
    EXPECT_EQ(derechos(), QStringList{d(yo, kOtroBanco)}) << "only that company's rights go";
    EXPECT_TRUE(ctrl.DeleteAsociacion(yo, QStringLiteral("B1"), kOtroBanco)) << "nothing to remove";
    EXPECT_TRUE(ctrl.UpdateAsociacion(yo, QStringLiteral("B1")));
    // Two rights under B1, both new this time and hence the true, plus the one under B2.
    EXPECT_EQ(derechos().size(), 3);
}
