/*
 * Drives the main window's delete, new, modify, on and off commands and its two in-place edits
 * against a database, and checks the grids, the tree, the message boxes and the stored rows. A
 * test loads the window, clicks a branch or its first child to fill a grid, selects rows, and then
 * runs a toolbar command or calls a save method directly. Answers to message boxes must be queued
 * before the call that raises them, and the boxes shown pile up until they are reset. The
 * maintenance windows are replaced by callbacks that record what was asked of them.
 */
#include "frmZVIFixture.h"

#include "BaseDatos.h"
#include "CRemesasCtrl.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

/// The main window's commands on selected rows and its in-place edits, on
/// the demo company.
class frmZVIFilasTest : public frmZVIFixture {
protected:
    // The fixture's own set-up runs first. The two callbacks stand in for the maintenance windows;
    // without them registered, new and modify stay disabled, as the end of the new-and-modify test
    // shows.
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
        frmZVI::fijarVentanaRemesas([this](frmZVI&, const frmZVI::PeticionRemesa& p) { remesasAbiertas << p; });
        frmZVI::fijarVentanaTalones([this](frmZVI&, double idRemesa, double idTalon) {
            talonesAbiertos << std::make_pair(idRemesa, idTalon);
            // Sampled inside the callback because the flag is already false again when the command
            // returns, so a test could not see it afterwards.
            modificandoDurante = gblnModificandoTalon;
        });
    }

    // First column of the first row, or an invalid QVariant when the query finds nothing.
    static QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        Recordset rs = gdbDatos->consulta(sql, v);
        return rs.Eof() ? QVariant() : rs.value(0);
    }
    // Also used for ids, states and amounts, not just counts. A query without rows gives 0, so a
    // missing row and a stored zero look the same here.
    static qint64 cuantos(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toLongLong(); }

    /// The documents of the branch's remittance on show.
    fpSpread& documentosDe(const QString& etiquetaRama)
    {
        // Selecting the remittance's node, one level under the branch, is what puts its documents
        // in grid 1. The branch must have at least one child.
        pulsar(rama(etiquetaRama)->child(0));
        return *w->sprGrid(1);
    }
    // Selecting the branch itself lists its remittances in grid 0. The grid object is reused, so a
    // reference stays usable across reloads while its rows change.
    fpSpread& remesasDe(const QString& etiquetaRama)
    {
        pulsar(rama(etiquetaRama));
        return *w->sprGrid(0);
    }
    // Replaces the selection instead of adding to it. Rows count from 1, and setRow must come
    // first because it names the row that setSelModeSelected marks.
    static void seleccionar(fpSpread& g, std::initializer_list<int> filas)
    {
        g.ClearSelection();
        for (int f : filas) {
            g.setRow(f);
            g.setSelModeSelected(true);
        }
    }
    // Ids travel as cell text: column 6 holds the document's id in grid 1, column 4 the
    // remittance's id in grid 0.
    static qint64 id(const fpSpread& g, int columna, int fila) { return g.GetText(columna, fila).toLongLong(); }
    QString imagen(qint64 idTalon) const
    {
        return QDir(w->mstrDirImagenes).filePath(QStringLiteral("%1.jpg").arg(idTalon));
    }
    // Only the file's existence matters to these tests, so the content is a dummy. The return type
    // must stay void for ASSERT_TRUE to compile here.
    void crearImagen(qint64 idTalon) const
    {
        QFile f(imagen(idTalon));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpg");
    }

    // Requests in the order they were made, never cleared within a test, so the indexes used below
    // run on from one command to the next.
    QList<frmZVI::PeticionRemesa> remesasAbiertas;
    QList<std::pair<double, double>> talonesAbiertos;
    bool modificandoDurante = false;
};

} // namespace

// Declining must leave all three rows, while accepting must clear the grid, both tables and the
// image folder for the selected documents alone.
TEST_F(frmZVIFilasTest, DeletingDocumentsAsksInTheRightNumberAndTakesTheirImageFiles)
{
    frmZVI& v = cargar();
    fpSpread& g = documentosDe(gstrZelvMenor);
    ASSERT_EQ(g.MaxRows(), 3);
    // Ids are taken before anything is deleted, because rows close up afterwards: with rows 1 and
    // 3 gone, the document of row 2 is found in row 1.
    const qint64 a = id(g, 6, 1), b = id(g, 6, 3), queda = id(g, 6, 2);
    for (qint64 t : {a, b, queda})
        crearImagen(t);

    // No: nothing goes.
    seleccionar(g, {1, 3});
    MsgBox::nextAnswer(vb::vbNo);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, LoadResString(11393) + QStringLiteral("\r\n") + QStringLiteral("¿Desea continuar?"));
    EXPECT_EQ(shown()[0].title, QStringLiteral("Mantenimiento de Talones"));
    EXPECT_EQ(shown()[0].icon, vb::vbQuestion);
    EXPECT_EQ(shown()[0].buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    EXPECT_EQ(g.MaxRows(), 3);

    // Yes: both rows, their stored images and their image files.
    MsgBox::nextAnswer(vb::vbYes);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(id(g, 6, 1), queda);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon IN (?, ?)"), {a, b}), 0);
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon IN (?, ?)"), {a, b}), 0);
    EXPECT_FALSE(QFile::exists(imagen(a)));
    EXPECT_FALSE(QFile::exists(imagen(b)));
    EXPECT_TRUE(QFile::exists(imagen(queda)));
    EXPECT_EQ(etiqueta("lblNumTalones"), QStringLiteral("1"));

    // One row: the singular question.
    seleccionar(g, {1});
    MsgBox::nextAnswer(vb::vbNo);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    // The earlier boxes are still in the list, so the newest one is read with last().
    EXPECT_EQ(shown().last().text, QStringLiteral("Se eliminará el Documento seleccionado\r\n¿Desea continuar?"));
}

// The command works down the selected rows and stops at the first failure. What it deleted before
// that stays deleted, so the list has to be read again from the database.
TEST_F(frmZVIFilasTest, AFailedDeleteIsShownAndTheListReloaded)
{
    frmZVI& v = cargar();
    fpSpread& g = documentosDe(gstrZelvMenor);
    const qint64 primero = id(g, 6, 1);
    // The second row now names a document the company cannot delete.
    const qint64 ajeno = cuantos(QStringLiteral("SELECT max(IdTalon) + 1 FROM Talones"));
    // The remittance belongs to another principal, 'OTRA', which is what makes its document
    // impossible to delete from here.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, IdTipo) VALUES (9000, 'OTRA', 'ZVT')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Importe, Estado) VALUES (?, 9000, 100, 1)"),
                       {ajeno});
    // Only the cell changes; the document that was in row 2 is still stored. The command takes its
    // ids from the grid, so it meets the foreign one second.
    g.SetText(6, 2, QString::number(ajeno));
    seleccionar(g, {1, 2, 3});
    MsgBox::nextAnswer(vb::vbYes);
    // Two boxes are expected, so two answers are queued in order: Yes to the question, then OK to
    // the error.
    MsgBox::nextAnswer(vb::vbOK);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[1].text, LoadResString(11391));
    EXPECT_EQ(shown()[1].title, QStringLiteral("Talvenor"));
    // The first went, the rest were not reached; the list shows what is stored.
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {primero}), 0);
    // Three documents less the one deleted leaves 2, and the altered cell is gone because the rows
    // come from the database.
    EXPECT_EQ(g.MaxRows(), 2);
    for (int f = 1; f <= g.MaxRows(); ++f)
        EXPECT_NE(id(g, 6, f), primero);
}

TEST_F(frmZVIFilasTest, DeletingRemittancesRebuildsTheTreeAndKeepsTheBranch)
{
    frmZVI& v = cargar();
    // Kept so that the demo remittance can be told from the added ones by id, whatever order the
    // grid lists them in.
    const double demo = remesasDe(gstrZelvMenor).GetText(4, 1).toDouble();
    for (qint64 i : {9001, 9002})
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (?, ?, ?, '2026-12-01', 'ZVT')"),
                           {i, gstrIdOrdenante, QStringLiteral("EXTRA %1").arg(i)});
    // The rows were inserted behind the window's back, so the tree gets this key before the branch
    // is clicked again. The grid must then list 3: the demo's and two extras.
    v.tvwDatos_KeyDown(116);
    fpSpread& g = remesasDe(gstrZelvMenor);
    ASSERT_EQ(g.MaxRows(), 3);
    QList<int> extras;
    for (int f = 1; f <= 3; ++f)
        if (g.GetText(4, f).toDouble() != demo)
            extras << f;
    ASSERT_EQ(extras.size(), 2);
    seleccionar(g, {extras[0], extras[1]});
    MsgBox::nextAnswer(vb::vbYes);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, LoadResString(11392) + QStringLiteral("\r\n¿Desea continuar?"));
    EXPECT_EQ(shown()[0].title, QStringLiteral("Mantenimiento de Remesas"));
    EXPECT_EQ(cuantos(QStringLiteral("SELECT count(*) FROM Remesas WHERE IdRemesa IN (9001, 9002)")), 0);
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(g.GetText(4, 1).toDouble(), demo);
    ASSERT_NE(arbol()->SelectedItem(), nullptr);
    // The selected node is fetched again and compared by its text, since the delete rebuilt the
    // tree and earlier node pointers cannot be relied on.
    EXPECT_EQ(arbol()->SelectedItem()->text(0), gstrZelvMenor);
    EXPECT_EQ(rama(gstrZelvMenor)->childCount(), 1);

    // One remittance: the specified singular question, and its documents'
    // image files go with it.
    const qint64 doc = cuantos(QStringLiteral("SELECT min(IdTalon) FROM Talones WHERE IdRemesa = ?"), {demo});
    crearImagen(doc);
    seleccionar(g, {1});
    MsgBox::nextAnswer(vb::vbYes);
    v.tbrBarra_ButtonClick(QStringLiteral("BORRAR"));
    EXPECT_EQ(shown().last().text, QStringLiteral("Se eliminarán la remesa y sus documentos.\r\n¿Desea continuar?"));
    // Deleting the last remittance must leave an empty grid, not an error.
    EXPECT_EQ(g.MaxRows(), 0);
    EXPECT_FALSE(QFile::exists(imagen(doc)));
}

// The commands decide what to act on from the text of lblMemo. With a text they do not know, they
// must neither ask nor open nor delete, even though a row is selected.
TEST_F(frmZVIFilasTest, CommandsDoNothingWhenNoKnownListIsOnShow)
{
    frmZVI& v = cargar();
    documentosDe(gstrZelvMenor);
    seleccionar(*v.sprGrid(1), {1});
    w->findChild<QLabel*>(QStringLiteral("lblMemo"))->setText(QStringLiteral("otra cosa"));
    for (const char* k : {"NUEVO", "BORRAR", "EDITAR"})
        v.tbrBarra_ButtonClick(QString::fromLatin1(k));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(remesasAbiertas.isEmpty());
    EXPECT_TRUE(talonesAbiertos.isEmpty());
    EXPECT_EQ(v.sprGrid(1)->MaxRows(), 3);
}

// OFF stores state 2 and ON stores state 1, but a document in state 5 keeps it. With the second of
// three documents in state 5, OFF over all of them gives 2, 5, 2.
TEST_F(frmZVIFilasTest, OnAndOffChangeTheSelectedDocumentsButThoseWithIncidences)
{
    frmZVI& v = cargar();
    fpSpread& g = documentosDe(gstrZelvMenor);
    const qint64 conIncidencias = id(g, 6, 2);
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Estado = 5 WHERE IdTalon = ?"), {conIncidencias});
    seleccionar(g, {1, 2, 3});
    v.tbrBarra_ButtonClick(QStringLiteral("OFF"));
    EXPECT_TRUE(shown().isEmpty());
    // Reads the database, not the grid, so it proves the change was stored.
    const auto estado = [&](qint64 t) {
        return cuantos(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {t});
    };
    QList<qint64> ids;
    for (int f = 1; f <= g.MaxRows(); ++f)
        ids << id(g, 6, f);
    for (qint64 t : ids)
        EXPECT_EQ(estado(t), t == conIncidencias ? 5 : 2) << t;
    EXPECT_EQ(etiqueta("lblTotalAct"), QStringLiteral("0"));
    // The reload keeps one row selected; ON works on it alone.
    ASSERT_EQ(g.SelModeSelCount(), 1);
    // Which row stays selected is not assumed, so the check after ON allows for it being the one
    // with incidences.
    const qint64 elegido = id(g, 6, g.SelectedRows().first());
    v.tbrBarra_ButtonClick(QStringLiteral("ON"));
    EXPECT_EQ(estado(elegido), elegido == conIncidencias ? 5 : 1);
}

// The type offered for a new remittance comes from the remembered tree node, and the row to modify
// comes from the grid's selection.
TEST_F(frmZVIFilasTest, NewAndModifyOpenTheMaintenanceWindowsAsTheListAndTreeSay)
{
    frmZVI& v = cargar();
    // A new remittance from a branch: the branch's type is chosen.
    fpSpread& r = remesasDe(gstrZelvMayor);
    v.tbrBarra_ButtonClick(QStringLiteral("NUEVO"));
    ASSERT_EQ(remesasAbiertas.size(), 1);
    EXPECT_EQ(remesasAbiertas[0].PIdRemesa, 0);
    // The option follows the branch clicked; -1 in the cases below means that none was chosen.
    EXPECT_EQ(remesasAbiertas[0].opcionTipo, 1);
    EXPECT_TRUE(remesasAbiertas[0].primeraVezTerminada);

    // With no remembered node nothing is chosen.
    v.lngNodeSeleccionado = 0;
    v.mnuEdicion_Alta_Click();
    EXPECT_EQ(remesasAbiertas[1].opcionTipo, -1);
    EXPECT_FALSE(remesasAbiertas[1].primeraVezTerminada);
    // A remembered index beyond the tree chooses nothing either.
    v.lngNodeSeleccionado = 9999;
    v.mnuEdicion_Alta_Click();
    EXPECT_EQ(remesasAbiertas[2].opcionTipo, -1);

    // Modify opens the topmost selected remittance only.
    pulsar(rama(gstrZelvMayor));
    // The branch was clicked again just before because the remembered index had been left at 9999.
    seleccionar(r, {1});
    v.tbrBarra_ButtonClick(QStringLiteral("EDITAR"));
    ASSERT_EQ(remesasAbiertas.size(), 4);
    EXPECT_EQ(remesasAbiertas[3].PIdRemesa, r.GetText(4, 1).toDouble());
    EXPECT_EQ(v.BuscaPrimerSeleccionado(), r.GetText(4, 1));
    r.ClearSelection();
    EXPECT_EQ(v.BuscaPrimerSeleccionado(), QString());

    // Documents: new with id 0 in the listed remittance, modify the topmost
    // selected one while the run says a document is being modified.
    fpSpread& d = documentosDe(gstrZelvMenor);
    const double remesa = v.IdRemesa;
    v.tbrBarra_ButtonClick(QStringLiteral("NUEVO"));
    // Row 3 is marked before row 2 on purpose: the topmost row must win, not the first one marked.
    seleccionar(d, {3, 2});
    const double segundo = d.GetText(6, 2).toDouble();
    v.tbrBarra_ButtonClick(QStringLiteral("EDITAR"));
    ASSERT_EQ(talonesAbiertos.size(), 2);
    EXPECT_EQ(talonesAbiertos[0], std::make_pair(remesa, 0.0));
    EXPECT_EQ(talonesAbiertos[1], std::make_pair(remesa, segundo));
    EXPECT_TRUE(modificandoDurante);
    EXPECT_FALSE(gblnModificandoTalon);

    // Without the maintenance windows new and modify stay off.
    w.reset();
    frmZVI::reiniciarVentanasMantenimiento();
    frmZVI& sin = cargar();
    pulsar(rama(gstrZelvMenor)->child(0));
    EXPECT_FALSE(sin.Boton(QStringLiteral("NUEVO"))->isEnabled());
    EXPECT_FALSE(sin.Boton(QStringLiteral("EDITAR"))->isEnabled());
    EXPECT_FALSE(sin.Menu(QStringLiteral("mnuEdicion_Modificacion"))->isEnabled());
    // Deleting needs no maintenance window, so it stays available.
    EXPECT_TRUE(sin.Boton(QStringLiteral("BORRAR"))->isEnabled());
}

// Amounts are stored in hundredths, so "12,34" becomes 1234. Each refused case must leave the
// stored amount alone, put the old text back in the cell and end the edit mode.
TEST_F(frmZVIFilasTest, AnAmountEditIsStoredOrRefusedWithTheStoredAmountBack)
{
    frmZVI& v = cargar();
    const auto guardado = [](double t) {
        return cuantos(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {t});
    };
    struct Caso {
        const char* nombre;
        QString rama;
        const char* escrito;
        QString mensaje;
        QString titulo;
        bool guarda;
    };
    // "0,004" is not zero as a number but shows as zero with two decimals, so it is refused like
    // "0,00". 90000,00 is too much for the "up to" branch, and 10,00 too little for the "above"
    // one.
    const Caso casos[] = {
        {"zero", gstrZelvMenor, "0,00", QStringLiteral("No está permitido importe cero."), QStringLiteral("Talvenor"), false},
        {"shows as zero", gstrZelvMenor, "0,004", QStringLiteral("No está permitido importe cero."),
         QStringLiteral("Talvenor"), false},
        {"above the threshold", gstrZelvMenor, "90000,00",
         QStringLiteral("El importe del Talón debe corresponderse con el Tipo de Remesa del mismo."), LoadResString(11202),
         false},
        {"up to the threshold in a > branch", gstrZelvMayor, "10,00",
         QStringLiteral("El importe del Talón debe corresponderse con el Tipo de Remesa del mismo."), LoadResString(11202),
         false},
        {"a sent remittance", gstrOtrasEntMenor, "10,00", LoadResString(11394), QStringLiteral("Talvenor"), false},
        {"accepted", gstrZelvMenor, "12,34", QString(), QString(), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clears the boxes of the previous case; otherwise the size check below would count them
        // too.
        MsgBox::reset();
        // The sent remittance sits one level deeper, under a child of the history branch. Its
        // label in the table serves only to pick this path.
        pulsar(c.rama == gstrOtrasEntMenor ? rama(gstrHistorico)->child(0)->child(0) : rama(c.rama)->child(0));
        fpSpread& g = *v.sprGrid(1);
        g.SetActiveCell(4, 1);
        const double t = g.GetText(6, 1).toDouble();
        const qint64 antes = guardado(t);
        const QString celdaAntes = g.GetText(4, 1);
        // Puts the grid in the state of an edit under way, so that finding ExtendedSelect
        // afterwards shows the refusal switched it back.
        g.setOperationMode(fpSpread::OperationMode::Normal);
        g.SetText(4, 1, QString::fromLatin1(c.escrito));
        if (!c.guarda)
            MsgBox::nextAnswer(vb::vbOK);
        // True is expected for refused amounts as well, so the result does not tell whether the
        // amount was stored.
        EXPECT_TRUE(v.SaveImporteTalones(Tools::vntValorNumerico(g.GetText(4, 1), QStringLiteral(",")), t));
        if (c.guarda) {
            EXPECT_TRUE(shown().isEmpty());
            EXPECT_EQ(guardado(t), 1234);
        } else {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown()[0].text, c.mensaje);
            EXPECT_EQ(shown()[0].title, c.titulo);
            EXPECT_EQ(shown()[0].icon, vb::vbInformation);
            EXPECT_EQ(guardado(t), antes);
            EXPECT_EQ(g.GetText(4, 1), celdaAntes);
            EXPECT_EQ(g.operationMode(), fpSpread::OperationMode::ExtendedSelect);
        }
    }
}

// A failed write must be handled like a refused amount: one message, the old text back in the cell
// and a result of true.
TEST_F(frmZVIFilasTest, AnAmountEditThatFindsTheFileLockedShowsItAndRestoresTheCell)
{
    frmZVI& v = cargar();
    BaseDatos::fijarTiempoEspera(20);
    // The connection is reopened after the wait is shortened so that it starts with the new wait,
    // and the test does not sit through a long one.
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    fpSpread& g = documentosDe(gstrZelvMenor);
    g.SetActiveCell(4, 1);
    const QString celda = g.GetText(4, 1);
    const double t = g.GetText(6, 1).toDouble();
    // Another workstation writing: its transaction is not this run's.
    auto otra = BaseDatos::abrir(gstrRutaBD, gstrPasswordBD);
    // In SQLite this takes the write lock at once while others can still read, so the save fails
    // but the stored amount can be fetched for the cell.
    otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    otra->ejecutar(QStringLiteral("UPDATE Talones SET Estado = Estado"));
    g.SetText(4, 1, QStringLiteral("77,00"));
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_TRUE(v.SaveImporteTalones(77.0, t));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
    EXPECT_EQ(g.GetText(4, 1), celda);
    // Releases the write lock before the test ends.
    otra->ejecutar(QStringLiteral("ROLLBACK"));
}

TEST_F(frmZVIFilasTest, ADescriptionEditIsCheckedForBlankAndDuplicatesAndRebuildsTheTree)
{
    frmZVI& v = cargar();
    fpSpread& g = remesasDe(gstrZelvMenor);
    // This local hides the helper id() for the rest of the test.
    const double id = g.GetText(4, 1).toDouble();
    const QString antes = g.GetText(2, 1);
    // The key is kept instead of a node pointer, because a rebuilt tree has new nodes.
    const QString clave = arbol()->SelectedKey();
    struct Caso {
        const char* nombre;
        QString escrita;
        QString mensaje;
        QString queda;
    };
    // The order matters: "new" comes last because it changes the stored description, and the cases
    // before it expect the old one. "unchanged" shows that a remittance does not count as its own
    // duplicate.
    const Caso casos[] = {
        {"blank", QString(), QStringLiteral("No se permite descripción de Remesa en blanco"), antes},
        {"another ZVT's", QStringLiteral("OTRA ZVT"),
         QStringLiteral("Ya existe una Remesa del mismo tipo con la misma descripción"), antes},
        {"unchanged", antes, QString(), antes},
        {"new", QStringLiteral("ENERO"), QString(), QStringLiteral("ENERO")},
    };
    // Added after row 1 was read, so that row is surely the demo's. It shares the type and the
    // principal, which makes its description a duplicate.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                      "VALUES (9001, ?, 'OTRA ZVT', '2026-12-01', 'ZVT')"),
                       {gstrIdOrdenante});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        if (!c.mensaje.isEmpty())
            MsgBox::nextAnswer(vb::vbOK);
        v.SaveDescRemesa(c.escrita, id);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(shown().isEmpty());
        } else {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown()[0].text, c.mensaje);
            EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {id}).toString(), c.queda);
    }
    // The tree carries the new description and the branch is selected again.
    EXPECT_EQ(arbol()->SelectedKey(), clave);
    // The branch may hold the inserted remittance too, so its children are searched without
    // assuming an order.
    bool hallada = false;
    for (int i = 0; i < rama(gstrZelvMenor)->childCount(); ++i)
        hallada |= rama(gstrZelvMenor)->child(i)->text(0) == QStringLiteral("ENERO");
    EXPECT_TRUE(hallada);
}
