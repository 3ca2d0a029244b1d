/*
 * Drives the remittance dialog through its real widgets with mouse clicks and keystrokes, then
 * checks the state of the boxes, the messages shown and the rows in Remesas. A test loads the main
 * window with cargar(), queues a handler for the dialog and opens it either by the toolbar or
 * directly through the hook. The handler does the work while the dialog is open, and the database
 * is read back once it has closed. Answers to message boxes are queued with MsgBox::nextAnswer
 * before the click or key that raises them, in the order the boxes appear.
 */
#include "../shell/frmZVIFixture.h"

#include "FrmMantenimientoRemesas.h"
#include "InstalarMasterdata.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

/// The remittance header dialog behind the main window's new and modify, on
/// the demo company; the document window is a recording stand-in.
class RemesaFichaTest : public frmZVIFixture {
protected:
    // The base fixture goes first, then the dialogs are installed and the document window is
    // replaced. The hook is registered on the class, not on a window object, so it is set again
    // for every test and the captured this is the current fixture.
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        VentanasMasterdata::instalar();
        frmZVI::fijarVentanaTalones([this](frmZVI&, double, double) { ++documentosAbiertos; });
    }

    // Uses EXPECT because ASSERT needs a function returning void. A wrong object name is therefore
    // recorded as a failure together with that name, and the null pointer still goes back to the
    // caller.
    template <typename T>
    static T* hijo(QDialog& d, const QString& nombre)
    {
        T* c = d.findChild<T*>(nombre);
        EXPECT_NE(c, nullptr) << nombre.toStdString();
        return c;
    }
    static QLineEdit* caja(QDialog& d, const char* nombre) { return hijo<QLineEdit>(d, QString::fromLatin1(nombre)); }
    // The object name carries the index in parentheses, so 2 finds "OptTipoRemesa(2)". Indexes 0
    // to 3 stand for the types ZVT, ZVN, OET and OEN, in the same order as kEtiquetas.
    static QRadioButton* opcion(QDialog& d, int i)
    {
        return hijo<QRadioButton>(d, QStringLiteral("OptTipoRemesa(%1)").arg(i));
    }
    static QPushButton* aceptar(QDialog& d) { return hijo<QPushButton>(d, QStringLiteral("cmdXAceptar")); }
    using frmZVIFixture::pulsar;
    // Declaring this overload would hide the one of the base class, which nuevaDesde needs for
    // clicking a tree branch; the using-declaration above keeps both visible.
    static void pulsar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    /// The option on, -1 none.
    static int opcionElegida(QDialog& d)
    {
        for (int i = 0; i < 4; ++i)
            if (opcion(d, i)->isChecked())
                return i;
        return -1;
    }
    /// Moves the focus as the clerk's Tab or click would.
    static void enfocar(QWidget* w)
    {
        // The window is activated before the focus is set, because a widget gets the keyboard
        // focus only in the active window. The events are processed after both steps so that the
        // focus-in and focus-out handling, which reformats the amount, has run when the caller
        // reads the text.
        w->window()->activateWindow();
        QApplication::processEvents();
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    /// The message boxes shown, without the windows opened.
    static QList<MsgBox::Shown> mensajes()
    {
        // The boxes accumulate until MsgBox::reset(), so a test that shows several either resets
        // first or compares with the count it took before.
        QList<MsgBox::Shown> m;
        for (const MsgBox::Shown& s : MsgBox::shown())
            if (s.kind == MsgBox::Kind::Message)
                m << s;
        return m;
    }

    static QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        // Gives the first column of the first row, or an invalid QVariant when there is no row. An
        // invalid one converts to 0 or to an empty string, which is why remesaDe returns 0 for a
        // description that is not stored.
        Recordset rs = gdbDatos->consulta(sql, v);
        return rs.Eof() ? QVariant() : rs.value(0);
    }
    static qint64 remesaDe(const QString& descripcion)
    {
        return valor(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE Descripcion = ?"), {descripcion}).toLongLong();
    }
    static qint64 remesas() { return valor(QStringLiteral("SELECT count(*) FROM Remesas")).toLongLong(); }
    /// The id of the demo remittance of a type.
    static qint64 remesaDemo(const char* tipo)
    {
        // Taking the lowest id gives the same row on each run even if the type has several, and
        // the company filter keeps out rows that belong to another one.
        return valor(QStringLiteral("SELECT min(IdRemesa) FROM Remesas WHERE IdTipo = ? AND IdOrdenante = ?"),
                     {QString::fromLatin1(tipo), gstrIdOrdenante})
            .toLongLong();
    }

    /// New of the main window on the branch's remittance list, the dialog
    /// worked by `trabajo`.
    void nuevaDesde(const QString& etiquetaRama, const std::function<void(QDialog&)>& trabajo)
    {
        // The branch must be clicked first, since it decides which type the dialog proposes. The
        // handler is queued before NUEVO because the dialog opens and closes inside that call.
        pulsar(rama(etiquetaRama));
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoRemesas"), [&](QDialog& d) {
            trabajo(d);
            return d.result();
        });
        w->tbrBarra_ButtonClick(QStringLiteral("NUEVO"));
    }
    /// The hook itself, as the main window calls it.
    void abrir(const frmZVI::PeticionRemesa& p, const std::function<void(QDialog&)>& trabajo)
    {
        // Skips the tree and the toolbar, so a test can fill in the request itself, for instance
        // with an id that does not exist or with no type at all.
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoRemesas"), [&](QDialog& d) {
            trabajo(d);
            return d.result();
        });
        VentanasMasterdata::abrirRemesa(*w, p);
    }
    /// Types a description, answers the confirmation and accepts.
    static void grabar(QDialog& d, const QString& descripcion)
    {
        // The keys are added to whatever the box already holds, so this suits an empty
        // description. The Yes has to be queued before the click, as the confirmation is answered
        // while the click is being handled.
        QTest::keyClicks(caja(d, "TxtDescRemesa"), descripcion);
        MsgBox::nextAnswer(vb::vbYes);
        pulsar(aceptar(d));
    }

    int documentosAbiertos = 0;
};

// Indexed by option number. The threshold is appended to form the caption, so option 0 reads
// "Zelvarone <= 30.000 €".
const QString kEtiquetas[] = {QStringLiteral("Zelvarone <="), QStringLiteral("Zelvarone >"),
                              QStringLiteral("Otras Entidades <="), QStringLiteral("Otras Entidades >")};

} // namespace

TEST_F(RemesaFichaTest, NewRemittanceOfEachTypeKeepsTheWindowOpenAndTheTreeShowsIt)
{
    // The amount has three forms: as typed, as shown while the box has the focus and as shown
    // after leaving it. "1234,5" becomes "1234,50" in editing and "1.234,50" outside, and is
    // stored as 123450 cents. Both comma and point are accepted as decimal sign, and an empty box
    // stays empty but is stored as 0.
    struct Caso {
        const QString* rama;
        int opcion;
        const char* tipo;
        const char* tecleado; ///< what the clerk types into the amount box
        const char* enEdicion;
        const char* alSalir;
        qint64 centimos;
    };
    const Caso casos[] = {
        {&gstrZelvMenor, 0, "ZVT", "1234,5", "1234,50", "1.234,50", 123450},
        {&gstrZelvMayor, 1, "ZVN", "98765.43", "98765,43", "98.765,43", 9876543},
        {&gstrOtrasEntMenor, 2, "OET", "7", "7,00", "7,00", 700},
        {&gstrOtrasEntMayor, 3, "OEN", "", "", "", 0},
    };
    cargar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        const QString descripcion = QStringLiteral("NUEVA %1").arg(QString::fromLatin1(c.tipo));
        nuevaDesde(*c.rama, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Mantenimiento de Remesas"));
            EXPECT_EQ(opcionElegida(d), c.opcion);
            EXPECT_EQ(opcion(d, c.opcion)->text(), kEtiquetas[c.opcion] + QStringLiteral(" 30.000 €"));
            EXPECT_TRUE(hijo<QGroupBox>(d, QStringLiteral("FraTipoRemesa"))->isEnabled());
            EXPECT_EQ(hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->date(), Reloj::hoy());
            EXPECT_FALSE(aceptar(d)->isEnabled());

            QLineEdit* importe = caja(d, "txtImporte");
            // Leaving the box for the reference applies the grouped form, and coming back removes
            // the thousands separators again, so both texts are checked on the same typed value.
            enfocar(importe);
            QTest::keyClicks(importe, QString::fromLatin1(c.tecleado));
            enfocar(caja(d, "txtReferencia16"));
            EXPECT_EQ(importe->text(), QString::fromLatin1(c.alSalir));
            enfocar(importe);
            EXPECT_EQ(importe->text(), QString::fromLatin1(c.enEdicion));
            QTest::keyClicks(caja(d, "txtReferencia16"), QStringLiteral("REF16"));
            grabar(d, descripcion);

            // Ready for the next one of the same type.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(caja(d, "TxtDescRemesa")->text(), QString());
            EXPECT_EQ(caja(d, "txtImporte")->text(), QString());
            EXPECT_EQ(caja(d, "txtReferencia16")->text(), QString());
            EXPECT_EQ(opcionElegida(d), c.opcion);
            EXPECT_EQ(hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->date(), Reloj::hoy());
            EXPECT_FALSE(aceptar(d)->isEnabled());
            // Nothing pending: closing asks nothing.
            pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
            EXPECT_FALSE(d.isVisible());
        });
        const qint64 id = remesaDe(descripcion);
        ASSERT_NE(id, 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT IdTipo FROM Remesas WHERE IdRemesa = ?"), {id}).toString(),
                  QString::fromLatin1(c.tipo));
        EXPECT_EQ(valor(QStringLiteral("SELECT IdOrdenante FROM Remesas WHERE IdRemesa = ?"), {id}).toString(),
                  gstrIdOrdenante);
        EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = ?"), {id}).toLongLong(),
                  c.centimos);
        EXPECT_EQ(valor(QStringLiteral("SELECT Referencia16 FROM Remesas WHERE IdRemesa = ?"), {id}).toString(),
                  QStringLiteral("REF16"));
        EXPECT_EQ(valor(QStringLiteral("SELECT Referencia12 FROM Remesas WHERE IdRemesa = ?"), {id}).toString(),
                  QString());
        // The tree shows it under its branch, and the branch stays the one on show.
        QTreeWidgetItem* nodo = arbol()->Node(QLatin1Char('\\') + *c.rama + QLatin1Char('\\') + QString::number(id));
        // The tree key is the path, a backslash and the branch text followed by a backslash and
        // the id, so finding the node proves both that it was added and that it hangs from the
        // right branch.
        ASSERT_NE(nodo, nullptr);
        EXPECT_EQ(nodo->text(0), descripcion);
        // The selection in the tree and the index kept by the main window must agree after the new
        // node is inserted, otherwise the next toolbar action would work from another branch than
        // the one seen.
        EXPECT_EQ(arbol()->SelectedItem(), rama(*c.rama));
        EXPECT_EQ(w->lngNodeSeleccionado, w->IndiceNodo(rama(*c.rama)));
    }
    EXPECT_EQ(documentosAbiertos, 0);
}

TEST_F(RemesaFichaTest, TheDuplicateTestUsesTheChosenTypeWithinTheCompany)
{
    // Another company has a remittance of each type named "AJENA".
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, IdTipo, Descripcion) "
                                      "VALUES (9000, 'OTRA', 'ZVT', 'AJENA')"));
    struct Caso {
        int opcion;
        const char* descripcion;
        bool repetida;
    };
    // The dialog opens from the branch of option 0 in all cases and the option is clicked
    // afterwards. The second case thus shows that the check follows the option clicked, not the
    // branch it came from.
    const Caso casos[] = {
        {0, " zelvarone hasta el umbral ", true}, // same type, blanks and case ignored
        {2, "ZELVARONE HASTA EL UMBRAL", false},  // same text, another type
        {0, "AJENA", false},                      // another company's
        {1, "UNA NUEVA", false},
    };
    cargar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        const qint64 antes = remesas();
        MsgBox::reset();
        nuevaDesde(gstrZelvMenor, [&](QDialog& d) {
            pulsar(opcion(d, c.opcion));
            QTest::keyClicks(caja(d, "TxtDescRemesa"), QString::fromLatin1(c.descripcion));
            MsgBox::nextAnswer(c.repetida ? vb::vbOK : vb::vbYes);
            pulsar(aceptar(d));
            pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
        });
        // A single message in both outcomes shows two things: a duplicate is refused before the
        // confirmation is asked, and the cancel that follows adds no question even though the
        // refused text is still in the box.
        ASSERT_EQ(mensajes().size(), 1);
        if (c.repetida) {
            EXPECT_EQ(mensajes()[0].text, QStringLiteral("Ya existe una Remesa del mismo tipo con la misma descripción"));
            EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
            EXPECT_EQ(mensajes()[0].icon, vb::vbInformation);
            EXPECT_EQ(remesas(), antes);
        } else {
            EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos serán grabados.\r\n¿Desea continuar?"));
            EXPECT_EQ(remesas(), antes + 1);
        }
    }
}

TEST_F(RemesaFichaTest, ValidationRefusesWithTheExactTextsAndKeepsTheWindowOpen)
{
    struct Caso {
        const char* nombre;
        const char* descripcion;
        int diasFecha;
        bool sinTipo;
        const char* texto; ///< nullptr: saved
        const char* descripcionDespues;
    };
    // Today is the boundary of the date rule: -1 day is refused, 0 and 1 are saved. The
    // description left afterwards tells the outcomes apart: a refusal keeps "AYER" for correction,
    // a save empties the box for the next one, and a text of blanks alone is emptied although it
    // was refused.
    const Caso casos[] = {
        {"blancos", "   ", 0, false, "La descripción de la remesa es obligatoria.", ""},
        {"ayer", "AYER", -1, false, "La fecha de proceso de la remesa es anterior a la fecha de hoy.", "AYER"},
        {"sin tipo", "SIN TIPO", 0, true, "Debe elegir el tipo de la remesa.", "SIN TIPO"},
        {"hoy", "HOY", 0, false, nullptr, ""},
        {"mañana", "MAÑANA", 1, false, nullptr, ""},
    };
    cargar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const qint64 antes = remesas();
        MsgBox::reset();
        frmZVI::PeticionRemesa p;
        // With -1 the dialog opens with no option marked, which is what the missing type case
        // needs; opening from a branch would already mark one.
        p.opcionTipo = c.sinTipo ? -1 : 0;
        p.primeraVezTerminada = true;
        abrir(p, [&](QDialog& d) {
            EXPECT_EQ(opcionElegida(d), c.sinTipo ? -1 : 0);
            QTest::keyClicks(caja(d, "TxtDescRemesa"), QString::fromUtf8(c.descripcion));
            hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->setDate(Reloj::hoy().addDays(c.diasFecha));
            MsgBox::nextAnswer(c.texto ? vb::vbOK : vb::vbYes);
            pulsar(aceptar(d));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(caja(d, "TxtDescRemesa")->text(), QString::fromUtf8(c.descripcionDespues));
            // A new one is dropped without a question.
            pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_GE(mensajes().size(), 1);
        if (c.texto) {
            EXPECT_EQ(mensajes().size(), 1);
            EXPECT_EQ(mensajes()[0].text, QString::fromUtf8(c.texto));
            EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
            EXPECT_EQ(mensajes()[0].icon, vb::vbInformation);
            EXPECT_EQ(remesas(), antes);
        } else {
            EXPECT_EQ(remesas(), antes + 1);
        }
    }
}

TEST_F(RemesaFichaTest, ModifyKeepsWhatWasNotChangedAndCloses)
{
    const qint64 id = remesaDemo("ZVT");
    // A column name cannot be bound as a parameter, so it is put into the text while the id is
    // bound. Every call queries again, so the same lambda serves for the values before and after
    // the save.
    const auto fila = [&](const char* columna) {
        return valor(QStringLiteral("SELECT %1 FROM Remesas WHERE IdRemesa = ?").arg(QString::fromLatin1(columna)), {id});
    };
    const QVariant descripcion = fila("Descripcion"), importe = fila("Importe"), emision = fila("FEmision"),
                   alta = fila("FAlta"), ref16 = fila("Referencia16");
    cargar();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = double(id);
    abrir(p, [&](QDialog& d) {
        EXPECT_EQ(caja(d, "TxtDescRemesa")->text(), descripcion.toString());
        EXPECT_EQ(opcionElegida(d), 0);
        EXPECT_FALSE(hijo<QGroupBox>(d, QStringLiteral("FraTipoRemesa"))->isEnabled());
        EXPECT_FALSE(aceptar(d)->isEnabled());
        // Today as process date: the stored one lies in the past.
        hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->setDate(Reloj::hoy());
        // Selecting the text first makes the typed "R12" replace the stored reference instead of
        // being appended to it.
        caja(d, "txtReferencia12")->selectAll();
        QTest::keyClicks(caja(d, "txtReferencia12"), QStringLiteral("R12"));
        EXPECT_TRUE(aceptar(d)->isEnabled());
        MsgBox::nextAnswer(vb::vbYes);
        pulsar(aceptar(d));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(fila("Descripcion"), descripcion);
    EXPECT_EQ(fila("Importe"), importe);
    EXPECT_EQ(fila("FAlta"), alta);
    EXPECT_EQ(fila("Referencia16"), ref16);
    EXPECT_EQ(fila("IdTipo").toString(), QStringLiteral("ZVT"));
    EXPECT_EQ(fila("Referencia12").toString(), QStringLiteral("R12"));
    // The stored date must differ from the old one as well as equal today, which shows that this
    // save wrote it and that the row did not hold it already.
    EXPECT_NE(fila("FEmision"), emision);
    EXPECT_EQ(fila("FEmision").toString(), Reloj::hoy().toString(Qt::ISODate));
}

TEST_F(RemesaFichaTest, ClosingAChangedRemittanceAsksUnlessTheRunIsEnding)
{
    const qint64 id = remesaDemo("ZVN");
    const QVariant ref16 = valor(QStringLiteral("SELECT Referencia16 FROM Remesas WHERE IdRemesa = ?"), {id});
    cargar();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = double(id);
    abrir(p, [&](QDialog& d) {
        QTest::keyClicks(caja(d, "txtReferencia16"), QStringLiteral("X"));
        MsgBox::nextAnswer(vb::vbNo);
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
        EXPECT_TRUE(d.isVisible());
        // An ASSERT in a lambda leaves only the lambda, so the checks after abrir still run if
        // this one fails.
        ASSERT_EQ(mensajes().size(), 1);
        EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
        EXPECT_EQ(mensajes()[0].title, QStringLiteral("Talvenor"));
        EXPECT_EQ(mensajes()[0].icon, vb::vbQuestion);
        EXPECT_EQ(mensajes()[0].buttons, (QList<int>{vb::vbYes, vb::vbNo}));
        // The inactivity shutdown closes it without a word.
        glngContadorInactividad = -1;
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
        EXPECT_FALSE(d.isVisible());
        // The counter is a global shared with the other tests, and left at -1 it would silence
        // their closing questions too.
        glngContadorInactividad = 0;
    });
    // Still one message, so the second close asked nothing; the typed "X" was discarded with it.
    EXPECT_EQ(mensajes().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Referencia16 FROM Remesas WHERE IdRemesa = ?"), {id}), ref16);
}

TEST_F(RemesaFichaTest, BackspaceInAnEmptyBoxIsNoChangeButAnOptionClickIs)
{
    cargar();
    frmZVI::PeticionRemesa p;
    p.primeraVezTerminada = true;
    abrir(p, [&](QDialog& d) {
        EXPECT_EQ(opcionElegida(d), -1);
        // Neither key alters an empty text, so the four boxes must leave Aceptar disabled. The
        // click on an option further down is the first real change.
        for (const char* nombre : {"TxtDescRemesa", "txtReferencia12", "txtReferencia16", "txtImporte"}) {
            QTest::keyClick(caja(d, nombre), Qt::Key_Backspace);
            QTest::keyClick(caja(d, nombre), Qt::Key_Delete);
        }
        EXPECT_FALSE(aceptar(d)->isEnabled());
        pulsar(opcion(d, 3));
        EXPECT_TRUE(aceptar(d)->isEnabled());
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
    });
}

TEST_F(RemesaFichaTest, ALetterInTheAmountIsDroppedButCountsAsAChange)
{
    cargar();
    frmZVI::PeticionRemesa p;
    p.opcionTipo = 0;
    p.primeraVezTerminada = true;
    abrir(p, [&](QDialog& d) {
        QTest::keyClicks(caja(d, "txtImporte"), QStringLiteral("a"));
        EXPECT_EQ(caja(d, "txtImporte")->text(), QString());
        EXPECT_TRUE(aceptar(d)->isEnabled());
        // The amount takes ten whole digits and two decimals. From "12345678901,234" the eleventh
        // digit, 1, and the third decimal, 4, are dropped as they are typed, leaving
        // "1234567890,23".
        QTest::keyClicks(caja(d, "txtImporte"), QStringLiteral("12345678901,234"));
        EXPECT_EQ(caja(d, "txtImporte")->text(), QStringLiteral("1234567890,23"));
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
    });
}

TEST_F(RemesaFichaTest, AMissingRemittanceIsReportedAndTheWindowNotShown)
{
    cargar();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = 987654;
    MsgBox::nextAnswer(vb::vbOK);
    // Called without queuing a handler, because no dialog may open here: the message is the only
    // thing to be answered.
    VentanasMasterdata::abrirRemesa(*w, p);
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("La remesa no existe."));
    EXPECT_EQ(mensajes()[0].title, QStringLiteral("Mantenimiento de Remesas"));
}

TEST_F(RemesaFichaTest, ModifyFromTheMainWindowOpensTheSelectedRemittance)
{
    cargar();
    pulsar(rama(gstrOtrasEntMayor));
    fpSpread& g = *w->sprGrid(0);
    ASSERT_GE(g.MaxRows(), 1);
    g.ClearSelection();
    g.setRow(1);
    g.setSelModeSelected(true);
    // Column 4 of the grid holds the id as text. It is read before opening, to be compared with
    // the label in the dialog.
    const QString id = g.GetText(4, 1);
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoRemesas"), [&](QDialog& d) {
        EXPECT_EQ(hijo<QLabel>(d, QStringLiteral("lblIdRemesa"))->text(), id);
        EXPECT_EQ(opcionElegida(d), 3);
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
        return d.result();
    });
    w->tbrBarra_ButtonClick(QStringLiteral("EDITAR"));
    // Nothing pending means the dialog did open and used up the handler. Without this check the
    // test would pass with none of the expectations inside it having run.
    EXPECT_EQ(Ventanas::pendientes(), 0);
}

TEST_F(RemesaFichaTest, NewAndModifyWaitForTheDocumentWindowToo)
{
    // Both hooks are cleared first, since the fixture has already set them. Installing the dialog
    // alone must not count as available; only adding the document window does.
    frmZVI::reiniciarVentanasMantenimiento();
    VentanasMasterdata::instalar();
    EXPECT_FALSE(frmZVI::hayVentanasMantenimiento());
    frmZVI::fijarVentanaTalones([](frmZVI&, double, double) {});
    EXPECT_TRUE(frmZVI::hayVentanasMantenimiento());
}

TEST_F(RemesaFichaTest, ARemittanceDeletedMeanwhileIsNotReportedAsSaved)
{
    const qint64 id = remesaDemo("OET");
    cargar();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = double(id);
    abrir(p, [&](QDialog& d) {
        hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->setDate(Reloj::hoy());
        QTest::keyClicks(caja(d, "TxtDescRemesa"), QStringLiteral(" BIS"));
        // Another workstation deletes it.
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas WHERE IdRemesa = ?"), {id});
        // Two answers for two boxes in a row: Yes to the confirmation, then OK to the notice that
        // nothing was saved.
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        pulsar(aceptar(d));
        ASSERT_EQ(mensajes().size(), 2);
        EXPECT_EQ(mensajes()[1].text, QStringLiteral("La remesa no se ha grabado."));
        EXPECT_EQ(mensajes()[1].icon, vb::vbExclamation);
        EXPECT_TRUE(d.isVisible());
        // The failed save leaves the change pending, so closing asks again and needs its own
        // answer.
        MsgBox::nextAnswer(vb::vbYes);
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
    });
    // The keys were appended to the stored description, which gives this text. Finding no such row
    // shows that the save did not insert the deleted remittance again.
    EXPECT_EQ(remesaDe(QStringLiteral("OTRAS ENTIDADES HASTA EL UMBRAL BIS")), 0);
}

TEST_F(RemesaFichaTest, EnterSavesEscClosesFromAnyBoxAndTheDialogCentresOnTheMainWindow)
{
    const qint64 id = remesaDemo("ZVT");
    cargar();
    w->show();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = double(id);
    QPoint centro, centroPrincipal;
    abrir(p, [&](QDialog& d) {
        // Both centres are taken while the dialog is open and compared after it has closed. The
        // tolerance is the sum of the horizontal and vertical distance, so 5 pixels across and 3
        // down, 8 in all, still passes.
        centro = d.frameGeometry().center();
        centroPrincipal = d.parentWidget()->window()->frameGeometry().center();
        // Today as process date: the stored one lies in the past.
        hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->setDate(Reloj::hoy());
        QLineEdit* ref = caja(d, "txtReferencia16");
        enfocar(ref);
        ref->selectAll();
        QTest::keyClicks(ref, QStringLiteral("E16"));
        MsgBox::nextAnswer(vb::vbYes);
        QTest::keyClick(ref, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible()) << "Enter runs Aceptar";
    });
    EXPECT_LE((centro - centroPrincipal).manhattanLength(), 8) << "centred on the main window";
    EXPECT_EQ(valor(QStringLiteral("SELECT Referencia16 FROM Remesas WHERE IdRemesa = ?"), {id}).toString(),
              QStringLiteral("E16"));

    // Esc in a box closes an unchanged dialog; with a change it asks first.
    struct Caso {
        const char* nombre;
        const char* caja;
        bool cambio;
    } casos[] = {{"unchanged", "TxtDescRemesa", false}, {"changed", "txtReferencia12", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The confirmation of the save above is already in the list, so the count is taken
        // relative to it.
        const auto antes = mensajes().size();
        abrir(p, [&](QDialog& d) {
            QLineEdit* e = caja(d, c.caja);
            enfocar(e);
            if (c.cambio) {
                QTest::keyClicks(e, QStringLiteral("Z"));
                // The first Esc is answered No and must leave the dialog open. The Yes queued at
                // the end of this block serves the Esc after it, which is the only one the
                // unchanged case sends.
                MsgBox::nextAnswer(vb::vbNo);
                QTest::keyClick(e, Qt::Key_Escape);
                EXPECT_TRUE(d.isVisible());
                ASSERT_EQ(mensajes().size(), antes + 1);
                EXPECT_EQ(mensajes().last().text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
                MsgBox::nextAnswer(vb::vbYes);
            }
            QTest::keyClick(e, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        });
    }
}

TEST_F(RemesaFichaTest, EnterInTheAmountBoxRunsAceptarAndIsNoChangeByItself)
{
    const qint64 id = remesaDemo("ZVT");
    cargar();
    w->show();
    frmZVI::PeticionRemesa p;
    p.PIdRemesa = double(id);
    // Unchanged: Enter finds Aceptar disabled, asks nothing and leaves the window open.
    abrir(p, [&](QDialog& d) {
        QLineEdit* importe = caja(d, "txtImporte");
        enfocar(importe);
        QTest::keyClick(importe, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(aceptar(d)->isEnabled());
        EXPECT_TRUE(mensajes().isEmpty());
        pulsar(hijo<QPushButton>(d, QStringLiteral("cmdXCancelar")));
    });
    // A typed amount: Enter in the box saves it and closes the window.
    abrir(p, [&](QDialog& d) {
        hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"))->setDate(Reloj::hoy());
        QLineEdit* importe = caja(d, "txtImporte");
        enfocar(importe);
        importe->selectAll();
        QTest::keyClicks(importe, QStringLiteral("1234,5"));
        MsgBox::nextAnswer(vb::vbYes);
        QTest::keyClick(importe, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible()) << "Enter runs Aceptar";
    });
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0].text, QStringLiteral("Los datos serán grabados.\r\n¿Desea continuar?"));
    // Enter is pressed with the focus still in the box, so the amount is read without the box
    // having been left: "1234,5" must arrive as 123450 cents.
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = ?"), {id}).toLongLong(), 123450);
}

// He types "2" into the day of the process date and accepts by Aceptar's
// key, the day still open ("2/03/2026", more digits could follow) and the
// focus still in it: the date checked is the one he sees, a day in the
// past, refused as after a Tab closed the day; nothing is stored.
TEST_F(RemesaFichaTest, TheProcessDateCheckedIsTheDayHeSeesWhenHeAcceptsWithTheDayOpen)
{
    const qint64 id = remesaDemo("ZVT");
    const auto emision = [&] {
        return valor(QStringLiteral("SELECT FEmision FROM Remesas WHERE IdRemesa = ?"), {id}).toString();
    };
    const QString antes = emision();
    cargar();
    // Both passes must end alike; the first closes the day with a Tab, the second presses the key
    // while the day is still being typed.
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "a Tab closed the day first" : "Alt+A at once");
        frmZVI::PeticionRemesa p;
        p.PIdRemesa = double(id);
        abrir(p, [&](QDialog& d) {
            auto* fecha = hijo<QDateEdit>(d, QStringLiteral("dtpFEmision"));
            fecha->setDate(Reloj::hoy());
            // Reaching the date by Tab from the description puts the cursor on the day, so the "2"
            // replaces the day and leaves month and year as they were.
            enfocar(caja(d, "TxtDescRemesa"));
            QTest::keyClick(caja(d, "TxtDescRemesa"), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), fecha);
            QTest::keyClick(fecha, Qt::Key_2);
            // The literal holds only while the clock of the fixture gives that month and year, and
            // its day must be later than the 2nd for the typed date to lie in the past.
            ASSERT_EQ(fecha->text(), QStringLiteral("2/03/2026"));
            ASSERT_TRUE(aceptar(d)->isEnabled());
            if (tab)
                QTest::keyClick(fecha, Qt::Key_Tab);
            const qsizetype vistos = mensajes().size();
            MsgBox::nextAnswer(vb::vbOK);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            // A button's shortcut animates the click and fires it from a timer, so the message can
            // come after keyClick has returned; hence the wait for a count above the one taken
            // before.
            ASSERT_TRUE(QTest::qWaitFor([&] { return mensajes().size() > vistos; }, 5000));
            EXPECT_EQ(mensajes().last().text, LoadResString(11226));
            EXPECT_TRUE(d.isVisible());
            // The refused date is still a pending change, so reject() asks before closing and the
            // Yes must be ready.
            MsgBox::nextAnswer(vb::vbYes);
            d.reject();
        });
        EXPECT_EQ(emision(), antes);
    }
}
