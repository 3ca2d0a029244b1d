/*
 * Checks how CTalonesCtrl moves a cheque between its entry window and the database, in both
 * directions. For saving, teclear fills the controls of a VentanaTalon, ConstruirColTalon turns
 * them into a keyed record and GrabarTalon writes customer, account, cheque and reference lines
 * together or not at all. For showing, rows are stored first and MostrarTalon fills the controls
 * from them. The controller reaches the controls through the window pointer it is given, so object
 * names and widget types are the contract between the two. lblCodTalon carries the cheque id and
 * decides between inserting and updating.
 */
#include "CTalonesCtrl.h"
#include "DigitosControl.h"
#include "DocumentosRemesasFixture.h"
#include "ReintentoClave.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

/// A stand-in for the cheque-entry window holding exactly the named controls.
class VentanaTalon : public QWidget {
public:
    // Creates every control as a named child and leaves the window in its initial state: no cheque
    // id, no due date, no option checked and remittance type ZVT. The window is never shown, which
    // matters when a test asks about visibility.
    VentanaTalon()
    {
        for (const char* n : {"lblCodTalon", "lblRemesa", "lblIBAN", "lblPagueseA", "lblLetImporte", "lblDescBanco"})
            nuevo<QLabel>(n);
        for (const char* n : {"txtEntidad", "txtOficina", "txtDC", "txtNumCuenta", "txtClaveCli", "txtNombreCli",
                              "txtReferenciaCli", "txtTelefonoCli", "txtMovilCli", "txtEmailCli", "txtChkCodDoc",
                              "txtNumDoc", "txtChkDocumento", "txtNumImporte", "txtNumFactura", "txtConceptoFactura",
                              "txtImporteFactura"})
            nuevo<QLineEdit>(n);
        // Editable, so that poner can type a code that is not in the list, which here has no
        // entries, and texto can read it back through currentText.
        nuevo<QComboBox>("cboCodDoc")->setEditable(true);
        QDateEdit* fecha = nuevo<QDateEdit>("dtpFecha");
        // Qt shows the special text whenever the date equals the minimum, so 1 January 1900 stands
        // for "no date" and the picker looks blank. The minimum has to be set before the date is
        // moved to it.
        fecha->setMinimumDate(QDate(1900, 1, 1));
        fecha->setSpecialValueText(QStringLiteral(" "));
        fecha->setDate(fecha->minimumDate());
        nuevo<QWidget>("picTapaFecha");
        // Radio buttons with the same parent exclude each other, so checking one of these two
        // unchecks the other.
        nuevo<QRadioButton>("optAlPortador");
        nuevo<QRadioButton>("optOtros");
        nuevo<QPushButton>("CmdVerDoc");
        // The remittance type travels as a dynamic property of the window, not as a control; tests
        // change it to see how the type affects a cheque without an account.
        setProperty("mstrTipoRemesa", QStringLiteral("ZVT"));
    }

    template <typename T = QLineEdit>
    T* c(const char* nombre) const
    {
        // Gives null when no child has that name or when the child is of another type. The callers
        // below rely on this to find out what kind of control a name belongs to.
        return findChild<T*>(QString::fromLatin1(nombre));
    }
    // Tries label, then line edit, and takes anything else for a combo box. A misspelt name
    // therefore ends in a null pointer at the last line, not in a failed expectation.
    QString texto(const char* nombre) const
    {
        if (auto* l = c<QLabel>(nombre))
            return l->text();
        if (auto* e = c<QLineEdit>(nombre))
            return e->text();
        return c<QComboBox>(nombre)->currentText();
    }
    // Picks the control type in the same order as texto, so both act on the same widget for a
    // given name.
    void poner(const char* nombre, const QString& t) const
    {
        if (auto* l = c<QLabel>(nombre))
            l->setText(t);
        else if (auto* e = c<QLineEdit>(nombre))
            e->setText(t);
        else
            c<QComboBox>(nombre)->setEditText(t);
    }

private:
    template <typename T>
    T* nuevo(const char* nombre)
    {
        // The window becomes the parent, which makes findChild see the control and deletes it
        // together with the window. The object name is the key for every later lookup.
        T* w = new T(this);
        w->setObjectName(QString::fromLatin1(nombre));
        return w;
    }
};

// Twenty digits that split into bank 2100, branch 0418, check digits 45 and account number
// 0200051332. Typing and showing tests both use these cuts of 4, 4, 2 and 10.
const QString kCuenta = QStringLiteral("21000418450200051332");

// Common ground for the saving and showing tests: fixed language and date format, remittance 1
// already stored, and a controller that is new for each test.
class FichaBase : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        // Language, date format and separator are globals, so they are set for each test instead
        // of relying on what an earlier one left behind.
        gintIdioma = 1;
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        // teclear types this id in lblRemesa, so it has to exist before a test saves a cheque.
        remesa(1);
    }

    /// A document typed in the window: customer C01, account kCuenta.
    void teclear(VentanaTalon& v, const QString& codigo = QStringLiteral("4200")) const
    {
        v.poner("lblRemesa", QStringLiteral("1"));
        v.poner("txtEntidad", kCuenta.mid(0, 4));
        v.poner("txtOficina", kCuenta.mid(4, 4));
        v.poner("txtDC", kCuenta.mid(8, 2));
        v.poner("txtNumCuenta", kCuenta.mid(10));
        v.poner("lblIBAN", QStringLiteral("ES79"));
        v.poner("txtClaveCli", QStringLiteral("C01"));
        // The outer spaces and the apostrophe are deliberate: the customer must be stored trimmed
        // and with the quote intact.
        v.poner("txtNombreCli", QStringLiteral(" JUAN O'BRIEN "));
        v.poner("txtTelefonoCli", QStringLiteral("912345678"));
        v.poner("cboCodDoc", codigo);
        v.poner("txtChkCodDoc", QStringLiteral("0"));
        v.poner("txtNumDoc", QStringLiteral("1234567"));
        v.poner("txtChkDocumento", QStringLiteral("3"));
        // Thousands point and decimal comma, as a user would type it; it must reach the database
        // as 123450 cents.
        v.poner("txtNumImporte", QStringLiteral("1.234,50"));
        v.c<QDateEdit>("dtpFecha")->setDate(QDate(2026, 4, 1));
    }

    // A column name cannot be a bound parameter, so it is joined into the statement, while the id
    // is bound.
    static QVariant columna(const QString& col, qint64 idTalon)
    {
        return valor(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM Talones WHERE IdTalon = ?"), {idTalon});
    }

    CTalonesCtrl ctrl;
};

} // namespace

class TalonesCtrlGrabarTest : public FichaBase {};

TEST_F(TalonesCtrlGrabarTest, NewDocumentIsInsertedWithItsCustomerAccountAndIban)
{
    VentanaTalon v;
    teclear(v);
    ASSERT_TRUE(ctrl.GrabarTalon(&v));
    // On success GrabarTalon writes the new id back into the label, so saving the same window
    // again would update that cheque.
    const qint64 id = v.texto("lblCodTalon").toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'C01'")).toString(),
              QStringLiteral("JUAN O'BRIEN"));
    const QVariant idCuenta = valor(QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCliente = 'C01' "
                                                   "AND Cuenta = ?"),
                                    {kCuenta});
    ASSERT_TRUE(idCuenta.isValid());
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {idCuenta}).toString(),
              QStringLiteral("ES79"));
    // Account and cheque are created in the same save, so the account has to be written first for
    // the cheque to carry its id.
    EXPECT_EQ(columna(QStringLiteral("IdCuentaCliente"), id), idCuenta);
    EXPECT_EQ(columna(QStringLiteral("IdRemesa"), id).toLongLong(), 1);
    EXPECT_EQ(columna(QStringLiteral("Importe"), id).toLongLong(), 123450);
    EXPECT_EQ(columna(QStringLiteral("FecVto"), id).toString(), QStringLiteral("2026-04-01"));
    EXPECT_EQ(columna(QStringLiteral("Estado"), id).toInt(), 1);
    EXPECT_EQ(columna(QStringLiteral("NumDoc"), id).toString(), QStringLiteral("1234567"));
    // A successful save shows no message box.
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(TalonesCtrlGrabarTest, StoredDocumentIsUpdatedAndBecomesValid)
{
    for (int estado : {2, 3}) {
        SCOPED_TRACE(estado);
        // Each round reuses id 40 and expects a single row, so the cheque of the previous round
        // has to go first.
        sql(QStringLiteral("DELETE FROM Talones"));
        talon(40, 1, QVariant(), 500, estado);
        VentanaTalon v;
        teclear(v);
        // An id in the label turns the save into an update: the row count stays at 1, the amount
        // changes from 500 to 123450, and state 2 or 3 goes back to 1.
        v.poner("lblCodTalon", QStringLiteral("40"));
        ASSERT_TRUE(ctrl.GrabarTalon(&v));
        EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
        EXPECT_EQ(columna(QStringLiteral("Estado"), 40).toInt(), 1);
        EXPECT_EQ(columna(QStringLiteral("Importe"), 40).toLongLong(), 123450);
        EXPECT_EQ(v.texto("lblCodTalon"), QStringLiteral("40"));
    }
}

TEST_F(TalonesCtrlGrabarTest, DueDateAndBearerFollowTheCodeFamily)
{
    // One row per code family. With code 8200 the bearer option gives N, and with 9000 the other
    // option gives S. A cheque, 4200, with no date chosen gets 16/03/2026, the day its case name
    // calls today.
    struct Caso {
        const char* nombre;
        QString codigo;
        bool conFecha;
        const char* opcion; // checked option button, or nullptr
        QString fechaVto;
        QString cobroTimbre;
    } casos[] = {
        {"pagare_al_portador", QStringLiteral("8200"), true, "optAlPortador", QStringLiteral("01/04/2026"), QStringLiteral("N")},
        {"pagare_90_otros", QStringLiteral("9000"), true, "optOtros", QStringLiteral("01/04/2026"), QStringLiteral("S")},
        {"pagare_sin_opcion", QStringLiteral("9100"), true, nullptr, QStringLiteral("01/04/2026"), QString("")},
        {"letra_77_ignora_opciones", QStringLiteral("7700"), true, "optAlPortador", QStringLiteral("01/04/2026"), QString("")},
        {"pagare_sin_fecha", QStringLiteral("8300"), false, "optOtros", QString(""), QStringLiteral("S")},
        {"cheque_sin_fecha_es_hoy", QStringLiteral("4200"), false, "optOtros", QStringLiteral("16/03/2026"), QString("")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        VentanaTalon v;
        teclear(v, c.codigo);
        // Moving the picker to its minimum is how the window expresses that no due date was
        // entered.
        if (!c.conFecha)
            v.c<QDateEdit>("dtpFecha")->setDate(QDate(1900, 1, 1));
        if (c.opcion)
            v.c<QRadioButton>(c.opcion)->setChecked(true);
        // Only the record is built here, nothing is saved, so the cases need no clean-up between
        // them.
        const Coleccion col = ctrl.ConstruirColTalon(&v);
        EXPECT_EQ(col.text(QStringLiteral("FechaVto")), c.fechaVto);
        EXPECT_EQ(col.text(QStringLiteral("CobroTimbre")), c.cobroTimbre);
        EXPECT_EQ(col.text(QStringLiteral("CodDoc")), c.codigo);
    }
}

TEST_F(TalonesCtrlGrabarTest, RecordKeysAndAmountForms)
{
    VentanaTalon v;
    teclear(v);
    // The id is read as a number and cut to its whole part: "12,7" becomes 12.
    v.poner("lblCodTalon", QStringLiteral("12,7"));
    Coleccion col = ctrl.ConstruirColTalon(&v);
    EXPECT_EQ(col.keys(), (QStringList{"IdTalon", "IdRemesa", "IdCtaCliente", "CodDoc", "ChkCodDoc", "FechaVto",
                                       "CobroTimbre", "Importe", "RefTal", "NumDoc", "ChkNumDoc", "Estado"}));
    EXPECT_EQ(col.Item(QStringLiteral("IdTalon")).toDouble(), 12.0);
    // The record keeps the amount as text, without the thousands point but with the decimal comma;
    // the conversion to cents comes later, in the save.
    EXPECT_EQ(col.text(QStringLiteral("Importe")), QStringLiteral("1234,50"));
    EXPECT_EQ(col.Item(QStringLiteral("Estado")).toInt(), 1);
    // No account row of this customer: the link is Null, not 0.
    EXPECT_TRUE(col.Item(QStringLiteral("IdCtaCliente")).isNull());

    v.poner("txtNumImporte", QString());
    v.poner("lblCodTalon", QStringLiteral("0"));
    col = ctrl.ConstruirColTalon(&v);
    EXPECT_EQ(col.text(QStringLiteral("Importe")), QString(""));
    EXPECT_EQ(col.Item(QStringLiteral("IdTalon")).toInt(), 0);
}

TEST_F(TalonesCtrlGrabarTest, AccountLinkUsesTheTrimmedCustomerCode)
{
    // Stored under C01 without spaces, while the window holds "  C01 ". An untrimmed comparison
    // would miss account 70, and the save would then add a second account row.
    cuenta(70, kCuenta, QStringLiteral("C01"));
    VentanaTalon v;
    teclear(v);
    v.poner("txtClaveCli", QStringLiteral("  C01 "));
    EXPECT_EQ(ctrl.ConstruirColTalon(&v).Item(QStringLiteral("IdCtaCliente")).toDouble(), 70.0);
    ASSERT_TRUE(ctrl.GrabarTalon(&v));
    EXPECT_EQ(columna(QStringLiteral("IdCuentaCliente"), v.texto("lblCodTalon").toLongLong()).toLongLong(), 70);
    EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente")), 1);
}

// An account number may be stored once per customer. When nobody holds it a row is added, giving
// 1; when only C02 holds it C01 gets a row of its own, giving 2; when C01 already holds it that
// row is reused, giving 1. In each case exactly one row of C01 ends with the typed IBAN.
TEST_F(TalonesCtrlGrabarTest, AccountRowsByWhoHoldsTheAccount)
{
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        qint64 filasDespues;
    } casos[] = {
        {"nadie", [] {}, 1},
        {"otro_cliente", [] { cuenta(80, kCuenta, QStringLiteral("C02")); }, 2},
        {"el_mismo", [] { cuenta(80, kCuenta, QStringLiteral("C01")); }, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Two cases insert an account with id 80 and the counts are exact, so the rows of the
        // previous case are removed before preparar runs.
        sql(QStringLiteral("DELETE FROM Cuentas_Cliente"));
        c.preparar();
        VentanaTalon v;
        teclear(v);
        ASSERT_TRUE(ctrl.GrabarTalon(&v));
        EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("Cuenta = ?"), {kCuenta}), c.filasDespues);
        EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("IdCliente = 'C01' AND IBAN = 'ES79'")), 1);
    }
}

TEST_F(TalonesCtrlGrabarTest, SaveThatWritesNothingReportsFailureAndLeavesNothing)
{
    VentanaTalon v;
    teclear(v);
    // Makes every permitted attempt at a key for the new cheque collide, so the insert gives up as
    // if other users kept taking the number.
    ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.InsertTalon"), ReintentoClave::MaxIntentos);
    // The answer has to be queued before the save, because the message box appears inside
    // GrabarTalon.
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(ctrl.GrabarTalon(&v));
    EXPECT_EQ(v.texto("lblCodTalon"), QString(""));
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
    // Customer and account belong to the same transaction as the cheque, so neither may remain
    // when the cheque cannot be written.
    EXPECT_EQ(cuantas(QStringLiteral("Clientes")), 0);
    EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente")), 0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().title, QStringLiteral("Grabar Talones"));
    EXPECT_EQ(shown().first().text,
              QStringLiteral("El Talon no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción"));
    EXPECT_EQ(shown().first().style, vb::vbOKOnly | vb::vbInformation);

    // A document that is not one of the company's is not written either.
    remesa(9, QStringLiteral("B02"));
    // Cheque 90 exists, but its remittance belongs to B02. The save returns false, adds no
    // customer and leaves the stored amount at 1000 instead of the typed 123450.
    talon(90, 9);
    v.poner("lblCodTalon", QStringLiteral("90"));
    EXPECT_FALSE(ctrl.GrabarTalon(&v));
    EXPECT_EQ(cuantas(QStringLiteral("Clientes")), 0);
    EXPECT_EQ(columna(QStringLiteral("Importe"), 90).toLongLong(), 1000);
}

TEST_F(TalonesCtrlGrabarTest, ReferenceLinesAreSavedWithTheDocumentAllOrNone)
{
    VentanaTalon v;
    teclear(v);
    const QList<LineaReferencia> lineas{{QStringLiteral("F1"), QStringLiteral("Uno"), QStringLiteral("10,5")},
                                        {QStringLiteral("F2"), QString(""), QStringLiteral("1.000,00")}};
    ASSERT_TRUE(ctrl.GrabarTalon(&v, &lineas));
    const qint64 id = v.texto("lblCodTalon").toLongLong();
    EXPECT_EQ(cuantas(QStringLiteral("Multireferencia"), QStringLiteral("IdTalon = ?"), {id}), 2);
    // Position follows the order of the list, starting at 1, so position 2 is F2 and its 1.000,00
    // is stored as 100000 cents.
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Multireferencia WHERE IdTalon = ? AND Posicion = 2"), {id})
                  .toLongLong(),
              100000);

    VentanaTalon otra;
    teclear(otra);
    // C01 was already stored by the first save, so a customer not seen before is needed to prove
    // that the failed save leaves none behind.
    otra.poner("txtClaveCli", QStringLiteral("C05"));
    const QList<LineaReferencia> mala{{QStringLiteral("F1"), QStringLiteral("Uno"), QStringLiteral("diez")}};
    // "diez" is not a number, so converting the line raises TypeMismatch. The error reaches the
    // caller, unlike the key collision, which is reported by a message and a false return. The one
    // cheque counted afterwards is that of the first save.
    const Failure f = fallaCon([&] { ctrl.GrabarTalon(&otra, &mala); });
    EXPECT_EQ(f.source(), QStringLiteral("CTalonesCtrl.GrabarTalon"));
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    EXPECT_EQ(cuantas(QStringLiteral("Clientes"), QStringLiteral("IdCliente = 'C05'")), 0);
    EXPECT_EQ(otra.texto("lblCodTalon"), QString(""));
}

TEST_F(TalonesCtrlGrabarTest, BuilderFailuresCarryTheirSources)
{
    QWidget vacia;
    // The window has no controls at all, so building the record fails. The source is compared
    // exactly, outer spaces and spelling included. Through GrabarTalon the same window gives the
    // source of GrabarTalon, not that of the builder.
    EXPECT_EQ(fallaCon([&] { ctrl.ConstruirColTalon(&vacia); }).source(), QStringLiteral(" CTalonesCtrl.ContruirColTalon "));
    EXPECT_EQ(fallaCon([&] { ctrl.GrabarTalon(&vacia); }).source(), QStringLiteral("CTalonesCtrl.GrabarTalon"));
}

// Covers the way from database to window. Bank names are stored up front because the description
// label is looked up from the first four digits of the account: 2100 is the bank of kCuenta and
// 9163 the one shown for some cheques without an account.
class TalonesCtrlMostrarTest : public FichaBase {
protected:
    void SetUp() override
    {
        FichaBase::SetUp();
        sql(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES ('2100', 'CAIXABANK'), ('9163', 'BANCO PROPIO')"));
    }
    /// Fills every box with a mark, to see which ones a call leaves alone.
    static void marcar(VentanaTalon& v)
    {
        // findChildren searches at every depth, so it also reaches the line edits inside the
        // editable combo box and the date picker, not just the boxes created by name.
        for (QLineEdit* e : v.findChildren<QLineEdit*>())
            e->setText(QStringLiteral("antes"));
    }
};

TEST_F(TalonesCtrlMostrarTest, UnknownDocumentTouchesNothing)
{
    VentanaTalon v;
    marcar(v);
    // An unknown id returns 0, the same as a cheque that is found, so the result does not tell the
    // two apart; only the untouched controls do.
    EXPECT_EQ(ctrl.MostrarTalon(&v, 77), 0);
    for (QLineEdit* e : v.findChildren<QLineEdit*>())
        EXPECT_EQ(e->text(), QStringLiteral("antes")) << e->objectName().toStdString();
    EXPECT_EQ(v.texto("lblCodTalon"), QString(""));
}

TEST_F(TalonesCtrlMostrarTest, StoredDocumentFillsEveryControl)
{
    sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) "
                       "VALUES ('C01', 'JUAN', 'R1', '911', '611', 'j@x.es')"));
    cuenta(5, kCuenta, QStringLiteral("C01"));
    talon(30, 1, 5, 123450, 1, QStringLiteral("7654321"), QStringLiteral("2026-04-01"), QStringLiteral("8200"));
    sql(QStringLiteral("UPDATE Talones SET IndCobroTimbre = 'S' WHERE IdTalon = 30"));
    // Inserted out of order and with gaps on purpose: the lines must come back by position, 2, 5
    // and 9, and the line full of NULLs must still take its place in the list.
    sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES "
                       "(30, 5, 'F5', 'Quinta', 50), (30, 2, 'F2', 'Segunda', 120000), (30, 9, NULL, NULL, NULL)"));
    // An image row with a file name is what enables CmdVerDoc.
    sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (30, 'X.TIF')"));

    VentanaTalon v;
    QList<LineaReferencia> lineas;
    EXPECT_EQ(ctrl.MostrarTalon(&v, 30, &lineas), 0);
    EXPECT_EQ(v.texto("lblCodTalon"), QStringLiteral("30"));
    EXPECT_EQ(v.texto("txtEntidad"), QStringLiteral("2100"));
    EXPECT_EQ(v.texto("txtOficina"), QStringLiteral("0418"));
    EXPECT_EQ(v.texto("txtDC"), QStringLiteral("45"));
    EXPECT_EQ(v.texto("txtNumCuenta"), QStringLiteral("0200051332"));
    EXPECT_EQ(v.texto("txtNumImporte"), QStringLiteral("1.234,50"));
    EXPECT_EQ(v.texto("lblPagueseA"), QStringLiteral("EMPRESA UNO"));
    EXPECT_EQ(v.texto("lblLetImporte"), QStringLiteral("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CÉNTIMOS"));
    EXPECT_EQ(v.texto("lblDescBanco"), QStringLiteral("CAIXABANK"));
    EXPECT_EQ(v.texto("txtNumDoc"), QStringLiteral("7654321"));
    EXPECT_EQ(v.texto("txtChkDocumento"), QStringLiteral("2"));
    EXPECT_EQ(v.texto("cboCodDoc"), QStringLiteral("8200"));
    EXPECT_EQ(v.texto("txtChkCodDoc"), QStringLiteral("1"));
    EXPECT_EQ(v.c<QDateEdit>("dtpFecha")->date(), QDate(2026, 4, 1));
    // isHidden is used because the window is never shown: isVisible would be false whatever the
    // call did. The cover must be hidden when the cheque has a due date.
    EXPECT_TRUE(v.c<QWidget>("picTapaFecha")->isHidden());
    // The stored S selects this option, and code 8200 leaves the choice open to the user, so it is
    // also enabled.
    EXPECT_TRUE(v.c<QRadioButton>("optOtros")->isChecked());
    EXPECT_TRUE(v.c<QRadioButton>("optOtros")->isEnabled());
    // The first line by position fills the boxes; all lines go to the grid.
    EXPECT_EQ(v.texto("txtNumFactura"), QStringLiteral("F2"));
    EXPECT_EQ(v.texto("txtConceptoFactura"), QStringLiteral("Segunda"));
    EXPECT_EQ(v.texto("txtImporteFactura"), QStringLiteral("1.200,00"));
    EXPECT_EQ(lineas, (QList<LineaReferencia>{{QStringLiteral("F2"), QStringLiteral("Segunda"), QStringLiteral("1.200,00")},
                                              {QStringLiteral("F5"), QStringLiteral("Quinta"), QStringLiteral("0,50")},
                                              {QString(), QString(), QString()}}));
    EXPECT_EQ(v.texto("txtClaveCli"), QStringLiteral("C01"));
    EXPECT_EQ(v.texto("txtNombreCli"), QStringLiteral("JUAN"));
    EXPECT_EQ(v.texto("txtReferenciaCli"), QStringLiteral("R1"));
    EXPECT_EQ(v.texto("txtTelefonoCli"), QStringLiteral("911"));
    EXPECT_EQ(v.texto("txtMovilCli"), QStringLiteral("611"));
    EXPECT_EQ(v.texto("txtEmailCli"), QStringLiteral("j@x.es"));
    EXPECT_TRUE(v.c<QPushButton>("CmdVerDoc")->isEnabled());
}

TEST_F(TalonesCtrlMostrarTest, DocumentWithoutAccountByRemittanceType)
{
    // Without an account there are no digits to show, but for remittance types ZVT and ZVN the
    // call still puts 9163 in the bank box and looks up its name.
    struct Caso {
        QString tipo;
        QString entidad;
        QString banco;
    } casos[] = {
        {QStringLiteral("ZVT"), QStringLiteral("9163"), QStringLiteral("BANCO PROPIO")},
        {QStringLiteral("ZVN"), QStringLiteral("9163"), QStringLiteral("BANCO PROPIO")},
        {QStringLiteral("OET"), QString(""), QString("")},
        {QStringLiteral("OEN"), QString(""), QString("")},
        {QStringLiteral("SR"), QString(""), QString("")},
    };
    talon(31, 1, QVariant(), 1000, 1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo.toStdString());
        VentanaTalon v;
        // With every box marked beforehand, a box that the call rewrites can be told from one it
        // leaves alone.
        marcar(v);
        v.setProperty("mstrTipoRemesa", c.tipo);
        ctrl.MostrarTalon(&v, 31);
        EXPECT_EQ(v.texto("txtEntidad"), c.entidad);
        EXPECT_EQ(v.texto("txtOficina"), QString(""));
        EXPECT_EQ(v.texto("txtDC"), QString(""));
        EXPECT_EQ(v.texto("txtNumCuenta"), QString(""));
        EXPECT_EQ(v.texto("lblDescBanco"), c.banco);
        // No account, no customer: the panel and the reference boxes stay.
        EXPECT_EQ(v.texto("txtClaveCli"), QStringLiteral("antes"));
        EXPECT_EQ(v.texto("txtNumFactura"), QStringLiteral("antes"));
    }
}

TEST_F(TalonesCtrlMostrarTest, MissingAmountAndDueDate)
{
    talon(32, 1, QVariant(), 0, 1, QStringLiteral("1234567"), QVariant(), QStringLiteral("4200"));
    // The helper stores 0 first; setting NULL afterwards makes this a cheque without an amount
    // rather than one of zero.
    sql(QStringLiteral("UPDATE Talones SET Importe = NULL WHERE IdTalon = 32"));
    sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (32, NULL)"));
    VentanaTalon v;
    // Enabled first, so that finding it disabled afterwards is the work of the call: an image row
    // without a file name does not count as an image.
    v.c<QPushButton>("CmdVerDoc")->setEnabled(true);
    ctrl.MostrarTalon(&v, 32);
    EXPECT_EQ(v.texto("txtNumImporte"), QString(""));
    EXPECT_EQ(v.texto("lblLetImporte"), QString(""));
    EXPECT_FALSE(v.c<QWidget>("picTapaFecha")->isHidden());
    // Without a stored due date the picker gets 16 March 2026, the same day a cheque saved without
    // a date receives, and the cover stays over it.
    EXPECT_EQ(v.c<QDateEdit>("dtpFecha")->date(), QDate(2026, 3, 16));
    EXPECT_FALSE(v.c<QPushButton>("CmdVerDoc")->isEnabled());
}

TEST_F(TalonesCtrlMostrarTest, OptionsAndPickerByCode)
{
    // All four cases store the indicator N. Code 8200 checks the bearer option and leaves it
    // editable, 9000 checks it but locks it, and 4200 neither checks nor enables it. Without a
    // code both options are enabled and none is checked, even though N is stored.
    struct Caso {
        const char* nombre;
        QVariant codigo;
        bool alPortador;      // stored "N"
        bool opcionesActivas; // after the call
        bool marcada;         // optAlPortador checked after the call
    } casos[] = {
        {"pagare_82", QStringLiteral("8200"), true, true, true},
        {"pagare_90", QStringLiteral("9000"), true, false, true},
        {"cheque", QStringLiteral("4200"), true, false, false},
        {"sin_codigo", QVariant(), true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql(QStringLiteral("DELETE FROM Talones"));
        talon(33, 1);
        sql(QStringLiteral("UPDATE Talones SET CodDoc = ?, IndCobroTimbre = 'N' WHERE IdTalon = 33"), {c.codigo});
        VentanaTalon v;
        // Starts disabled so that the case without a code proves the call enables it; with a code
        // it has to be disabled at the end.
        v.c<QDateEdit>("dtpFecha")->setEnabled(false);
        if (!c.codigo.isValid()) {
            // Without this the options would already be enabled, and the expectation for this case
            // would hold even if the call did nothing.
            v.c<QRadioButton>("optAlPortador")->setEnabled(false);
            v.c<QRadioButton>("optOtros")->setEnabled(false);
        }
        ctrl.MostrarTalon(&v, 33);
        EXPECT_EQ(v.c<QRadioButton>("optAlPortador")->isEnabled(), c.opcionesActivas);
        EXPECT_EQ(v.c<QRadioButton>("optOtros")->isEnabled(), c.opcionesActivas);
        EXPECT_EQ(v.c<QRadioButton>("optAlPortador")->isChecked(), c.marcada);
        EXPECT_EQ(v.c<QDateEdit>("dtpFecha")->isEnabled(), !c.codigo.isValid());
        EXPECT_EQ(v.c<QDateEdit>("dtpFecha")->date(), QDate(2026, 4, 1));
        if (!c.codigo.isValid()) {
            EXPECT_EQ(v.texto("cboCodDoc"), QString(""));
        }
    }
}

TEST_F(TalonesCtrlMostrarTest, ACompanyNoteIsShownAsBearerWhateverItsStoredIndicator)
{
    // Code 90 has no choice: its disabled options must not leave the document unsavable.
    for (const char* timbre : {"", "N"}) {
        SCOPED_TRACE(timbre);
        // Both rounds store id 33, so the earlier cheque is removed first.
        sql(QStringLiteral("DELETE FROM Talones"));
        talon(33, 1);
        sql(QStringLiteral("UPDATE Talones SET CodDoc = '9000', IndCobroTimbre = ? WHERE IdTalon = 33"),
            {QString::fromLatin1(timbre)});
        VentanaTalon v;
        ctrl.MostrarTalon(&v, 33);
        // The bearer option must be checked by the call itself: it is disabled for code 90, so the
        // user could not check it afterwards.
        EXPECT_TRUE(v.c<QRadioButton>("optAlPortador")->isChecked());
        EXPECT_FALSE(v.c<QRadioButton>("optOtros")->isChecked());
        EXPECT_FALSE(v.c<QRadioButton>("optAlPortador")->isEnabled());
    }
}
