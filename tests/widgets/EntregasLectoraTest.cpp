/*
 * Checks when documents from the reader reach a capture window and what ends up in the database. A
 * delivery joins the reader's queue and is handed over as events are processed, but it is held
 * back while a transaction, a message box or another window is open, and for a moment after a box
 * closes. The window notes each number it receives and saves it in its own transaction. Comparing
 * the numbers received with the rows saved tells a late delivery from a lost one.
 */
#include "Coleccion.h"
#include "Comunica.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "TransaccionBD.h"
#include "Ventanas.h"
#include "cConexion.h"

#include "VentanaTest.h"

#include <QCoreApplication>
#include <QDialog>

#include <optional>

namespace {

// A capture window: each delivery is saved as one document row in its own
// transaction, as the capture windows save theirs.
class frmCaptura : public QDialog {
public:
    frmCaptura()
    {
        // The name is the key by which alAbrir finds the handler for this window.
        setObjectName(QStringLiteral("frmCaptura"));
        lectora = Globals::CrearLectora(this);
        Ventanas::conectar(lectora, &Comunica::LectoraDatos, this, [this](const Coleccion& dato) {
            const QString numero = dato.text(QStringLiteral("NumDoc"));
            // Noted before anything can fail, so this list shows what was delivered, while
            // guardados shows what was committed.
            recibidos << numero;
            if (numero == QLatin1String("falla"))
                throw Failure(3022, QStringLiteral("CTalonesDB.InsertTalon"), QStringLiteral("Clave duplicada"));
            // Unless commit is reached, the guard rolls back on leaving the handler.
            TransaccionBD t;
            // The new id is one above the highest, or 1 in an empty table, so the order of ids is
            // the order of saving.
            gobjConexion->Execute(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, NumDoc, Estado) "
                                                 "VALUES ((SELECT IFNULL(MAX(IdTalon), 0) + 1 FROM Talones), 1, ?, 1)"),
                                  {numero});
            t.commit();
        });
    }
    Comunica* lectora;
    QStringList recibidos;
};

Coleccion documento(const QString& numero)
{
    return Coleccion{{QStringLiteral("NumDoc"), numero}};
}

// Reads the table itself, so a rolled-back row does not appear.
QStringList guardados()
{
    QStringList out;
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT NumDoc FROM Talones ORDER BY IdTalon"));
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.value(0).toString();
    return out;
}

} // namespace

class EntregasLectora : public VentanaTest {};

TEST_F(EntregasLectora, ASecondDeliveryAfterAFailingOneArrives)
{
    frmCaptura ventana;
    ASSERT_EQ(lectora(), ventana.lectora);
    MsgBox::nextAnswer(vb::vbOK);
    lectora()->documento(documento(QStringLiteral("falla")));
    // Both documents are queued before either is handed over. The first one's failure must end as
    // a box and not stop the queue; the second then has to sit out kMomentoMs.
    lectora()->documento(documento(QStringLiteral("0000002")));
    entregarPendientes();
    // The failure's box closed: the next read waits for his moment.
    EXPECT_EQ(ventana.recibidos, QStringList{QStringLiteral("falla")});
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(ventana.recibidos, (QStringList{QStringLiteral("falla"), QStringLiteral("0000002")}));
    EXPECT_EQ(guardados(), QStringList{QStringLiteral("0000002")});
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("Clave duplicada"));
}

// The save that fails and is rolled back must not take the delivered
// document with it: the delivery waits until the save has ended.
TEST_F(EntregasLectora, ADeliveryDuringAnOpenSaveWaitsAndIsNotRolledBack)
{
    frmCaptura ventana;
    {
        // The inner block matters: the guard is never committed, so leaving the block undoes row
        // 50. Had the document been saved inside it, its row would have gone too. One pending
        // delivery shows it is kept and not dropped.
        TransaccionBD grabacion;
        gobjConexion->Execute(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, NumDoc, Estado) VALUES (50, 1, 'X', 1)"));
        lectora()->documento(documento(QStringLiteral("0000001")));
        entregarPendientes();
        EXPECT_TRUE(ventana.recibidos.isEmpty());
        EXPECT_EQ(lectora()->pendientes(), 1);
        // The save fails: the guard rolls back.
    }
    entregarPendientes();
    EXPECT_EQ(ventana.recibidos, QStringList{QStringLiteral("0000001")});
    EXPECT_EQ(guardados(), QStringList{QStringLiteral("0000001")});
}

TEST_F(EntregasLectora, ADeliveryDuringAnOpenBoxWaitsAndArrivesAfter)
{
    frmCaptura ventana;
    // The handler plays the clerk once modal opens the window, so it has to be registered before
    // that call; what it returns becomes modal's result.
    Ventanas::alAbrir(QStringLiteral("frmCaptura"), [&](QDialog& d) {
        // The window's own reader delivers while the window is open.
        lectora()->documento(documento(QStringLiteral("0000001")));
        entregarPendientes();
        EXPECT_EQ(ventana.recibidos.size(), 1);

        // This answer is a function that runs while the box is up, which lets a document arrive at
        // that very time. It must stay queued through three points: in the box, just after it, and
        // when events are processed before the moment has passed.
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            lectora()->documento(documento(QStringLiteral("0000002")));
            entregarPendientes();
            EXPECT_EQ(ventana.recibidos.size(), 1) << "not while the box is open";
            return vb::vbOK;
        });
        MsgBox::Show(QStringLiteral("Documento grabado"), vb::vbInformation);
        EXPECT_EQ(ventana.recibidos.size(), 1);
        entregarPendientes();
        EXPECT_EQ(ventana.recibidos.size(), 1) << "not in his moment after the box";
        dejarPasar(Comunica::kMomentoMs);
        EXPECT_EQ(ventana.recibidos.size(), 2);
        d.accept();
        return d.result();
    });
    EXPECT_EQ(Ventanas::modal(ventana), QDialog::Accepted);
    EXPECT_EQ(guardados(), (QStringList{QStringLiteral("0000001"), QStringLiteral("0000002")}));
}

TEST_F(EntregasLectora, ADeliveryWaitsForAnotherWindowOpenedAboveIt)
{
    frmCaptura ventana;
    QDialog busqueda;
    busqueda.setObjectName(QStringLiteral("frmBusqueda"));
    // The search window is the one on top here, so the capture window must receive nothing until
    // it closes. Unlike after a box, the delivery then comes without waiting for kMomentoMs.
    Ventanas::alAbrir(QStringLiteral("frmBusqueda"), [&](QDialog& d) {
        lectora()->documento(documento(QStringLiteral("0000003")));
        entregarPendientes();
        EXPECT_TRUE(ventana.recibidos.isEmpty());
        d.reject();
        return d.result();
    });
    Ventanas::modal(busqueda);
    entregarPendientes();
    EXPECT_EQ(ventana.recibidos, QStringList{QStringLiteral("0000003")});
}

// The real simulated reader behind a window: its deliveries queue the same way.
TEST_F(EntregasLectora, TheSimulatedReaderDeliversThroughTheSameQueue)
{
    // The simulator has to be set up before the window is built, because the constructor creates
    // the reader. Of the fields in this line, the window uses only NumDoc.
    usarSimulador("DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=1250,00;NumDoc=1000017;TipoDoc=4200;"
                  "FechaVto=\n");
    frmCaptura ventana;
    EXPECT_EQ(lectora(), nullptr) << "not the test reader";
    Ventanas::alAbrir(QStringLiteral("frmCaptura"), [&](QDialog& d) {
        ventana.lectora->Leer();
        // The delivery comes through the event loop. The limit of 100 rounds makes a missing one
        // fail the checks below instead of hanging the test.
        for (int i = 0; i < 100 && ventana.recibidos.isEmpty(); ++i)
            QCoreApplication::processEvents();
        d.accept();
        return d.result();
    });
    Ventanas::modal(ventana);
    EXPECT_EQ(ventana.recibidos, QStringList{QStringLiteral("1000017")});
    EXPECT_EQ(guardados(), QStringList{QStringLiteral("1000017")});
}
