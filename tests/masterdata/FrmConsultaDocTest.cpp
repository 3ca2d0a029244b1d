/*
 * Drives the document query window as a clerk would, with lists, keys and buttons, and checks its
 * grid, its condition, its print and the database. abrir() puts a new window in v, linea() fills a
 * line of criteria and CmdBuscar runs the search; the other helpers look widgets up by name inside
 * v, so abrir() has to come first. The expected documents come from idsMayores(), which asks the
 * database with a query of its own. Windows and boxes that the form opens are answered by handlers
 * and answers set before the click or key that brings them up.
 */
#include "../shell/frmZVIFixture.h"

#include "CTalonesCtrl.h"
#include "FrmConsultaDoc.h"
#include "FrmMantenimientoTalones.h"
#include "InstalarMasterdata.h"
#include "Informe.h"
#include "MsgBox.h"
#include "Ventanas.h"
#include "VistaPreviaInforme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cstdlib>

namespace {

/// The document query on the demo company's documents.
class ConsultaDocTest : public frmZVIFixture {
public:
    // The window is destroyed before the base fixture takes down what the window works on.
    void TearDown() override
    {
        v.reset();
        frmZVIFixture::TearDown();
    }

    // A second call replaces the window, so references and widgets from the first are no longer
    // valid. Pending events are handled before returning, so that sizes can be measured at once.
    FrmConsultaDoc& abrir()
    {
        v = std::make_unique<FrmConsultaDoc>();
        v->show();
        QApplication::processEvents();
        return *v;
    }
    // A missing widget marks the test as failed but still returns null, because ASSERT cannot be
    // used in a function that returns a value. A test that expects a widget to be absent calls
    // findChild itself.
    template <typename T>
    T* hijo(const QString& nombre) const
    {
        T* c = v->findChild<T*>(nombre);
        EXPECT_NE(c, nullptr) << nombre.toStdString();
        return c;
    }
    // The widgets of a line carry its index in their name: combo("CboCampos", 1) looks for
    // "CboCampos(1)".
    QComboBox* combo(const char* nombre, int i) const
    {
        return hijo<QComboBox>(QStringLiteral("%1(%2)").arg(QString::fromLatin1(nombre)).arg(i));
    }
    QLineEdit* texto(int i) const { return hijo<QLineEdit>(QStringLiteral("txtBuscar(%1)").arg(i)); }
    QPushButton* boton(const QString& nombre) const { return hijo<QPushButton>(nombre); }
    fpSpread* grid() const { return hijo<fpSpread>(QStringLiteral("sprGrid")); }

    /// Chooses an entry of a list as the clerk does.
    static void elegir(QComboBox* c, const QString& t)
    {
        const int i = c->findText(t);
        // findText gives -1 for a text not in the list. The ASSERT leaves only this helper; the
        // calling test goes on, marked as failed.
        ASSERT_GE(i, 0) << t.toStdString();
        c->setCurrentIndex(i);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand; otherwise what the form does on that signal would not run.
        emit c->activated(i);
    }
    /// Fills line i with a typed value.
    void linea(int i, const char* conj, const char* campo, const char* op, const char* valor)
    {
        if (i > 0)
            elegir(combo("cboCondicion", i), QString::fromUtf8(conj));
        // The order matters: the field decides which operators are offered and which keys the
        // value box takes, so it is chosen before both.
        elegir(combo("CboCampos", i), QString::fromUtf8(campo));
        elegir(combo("cboCriterio", i), QString::fromUtf8(op));
        // Typed key by key, so the value passes the box's filter, and added to whatever the box
        // already holds.
        QTest::keyClicks(texto(i), QString::fromUtf8(valor));
    }
    void pulsar(const QString& nombre) { QTest::mouseClick(boton(nombre), Qt::LeftButton); }

    /// Ids of the document rows of the grid, in order.
    QStringList idsEnRejilla() const
    {
        // Group, subtotal and total rows have no document id and are left out, so the result can
        // be compared with ids from the database.
        QStringList r;
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            if (!grid()->GetText(CTalonesCtrl::ColIdTalon, f).isEmpty())
                r << grid()->GetText(CTalonesCtrl::ColIdTalon, f);
        return r;
    }
    /// The company's documents above `centimos`, by id.
    static QStringList idsMayores(qint64 centimos)
    {
        // Limited to the remittances of the current company. The rows come by ascending id, which
        // is why callers pass the grid's ids, ordered by group, through ordenados() first.
        QStringList r;
        Recordset rs = gdbDatos->consulta(
            QStringLiteral("SELECT Talones.IdTalon FROM Talones JOIN Remesas ON Remesas.IdRemesa = Talones.IdRemesa "
                           "WHERE Remesas.IdOrdenante = ? AND Talones.Importe > ? ORDER BY Talones.IdTalon"),
            {gstrIdOrdenante, centimos});
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.value(0).toString();
        return r;
    }
    static QStringList ordenados(QStringList l)
    {
        // Compares as numbers: as text "10" would come before "9".
        std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        return l;
    }
    void dobleClic(int fila)
    {
        // The grid counts from 1 and its model from 0, so fila becomes fila - 1, and model column
        // 2 is grid column 3. Grid column 2 is hidden and has no rectangle to click.
        const QModelIndex i = grid()->model()->index(fila - 1, 2);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(i).center());
    }
    /// The first document row.
    int primeraFilaDocumento() const
    {
        // Returns 0 when there is no document, which is no valid row; callers check for it before
        // they use the result.
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            if (!grid()->GetText(CTalonesCtrl::ColIdTalon, f).isEmpty())
                return f;
        return 0;
    }
    /// Prints and returns the description the report's header shows.
    QString imprimir()
    {
        QString descripcion;
        // Set before the click, because the preview opens and is answered within it. The text is
        // copied while the preview still exists, and stays empty if none opens.
        Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
            descripcion = dynamic_cast<VistaPreviaInforme&>(d)
                              .informe()
                              .cabeceraPagina.control(QStringLiteral("lblTextoOpcion"))
                              .texto;
            return int(QDialog::Rejected);
        });
        pulsar(QStringLiteral("cmdImprimir"));
        return descripcion;
    }

    // Null until abrir() has run, and again after a reset.
    std::unique_ptr<FrmConsultaDoc> v;
};

TEST_F(ConsultaDocTest, SearchGroupsTheCompanysDocumentsAndEnablesPrint)
{
    abrir();
    EXPECT_FALSE(boton(QStringLiteral("cmdImprimir"))->isEnabled());
    // The columns hidden from the clerk are still read by the tests, since GetText does not need
    // them visible.
    for (int c : {2, 11, 12})
        EXPECT_TRUE(grid()->ColHidden(c)) << c;
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));

    const QStringList esperados = idsMayores(0);
    ASSERT_FALSE(esperados.isEmpty());
    EXPECT_EQ(ordenados(idsEnRejilla()), esperados);
    // The last row is the grand total, marked in the "sent" column; the first one is a group row
    // that carries the document type.
    EXPECT_EQ(grid()->GetText(CTalonesCtrl::ColEnviado, grid()->MaxRows()), "Total");
    EXPECT_FALSE(grid()->GetText(CTalonesCtrl::ColTipo, 1).isEmpty());
    EXPECT_TRUE(boton(QStringLiteral("cmdImprimir"))->isEnabled());
    // The blanks belong to the expected text: two before the field's name and one after the value.
    // The field is described in other words than the list uses, where it is just "Importe".
    EXPECT_EQ(v->descripcionBusqueda(), "  Importe del Talón mayor de 0 ");
    EXPECT_EQ(v->condicion(), "(  Talones.Importe > 0 )");

    // Nothing found: an empty grid and nothing to print.
    texto(0)->clear();
    // The old value was cleared first, because typed keys are added to the text already in the
    // box.
    QTest::keyClicks(texto(0), QStringLiteral("99999999"));
    pulsar(QStringLiteral("CmdBuscar"));
    // With no documents there is not even a total row.
    EXPECT_EQ(grid()->MaxRows(), 0);
    EXPECT_FALSE(boton(QStringLiteral("cmdImprimir"))->isEnabled());
}

TEST_F(ConsultaDocTest, ARefusedSearchKeepsTheLastSearchAndItsDescription)
{
    abrir();
    // Refused before any search: nothing to print.
    MsgBox::nextAnswer(vb::vbOK);
    // The line has no field, operator or value yet, so the search is refused with one box,
    // answered by the line above.
    pulsar(QStringLiteral("CmdBuscar"));
    EXPECT_EQ(MsgBox::shown().last().text, "El criterio de búsqueda es incorrecto.");
    EXPECT_EQ(MsgBox::shown().last().icon, vb::vbInformation);
    EXPECT_EQ(MsgBox::shown().last().title, "Talvenor");
    EXPECT_FALSE(boton(QStringLiteral("cmdImprimir"))->isEnabled());

    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    // Kept to show below that the refused search leaves the grid alone.
    const QStringList antes = idsEnRejilla();

    // A second line with a customer named like an operator, left without
    // its connector.
    pulsar(QStringLiteral("cmdMas(0)"));
    elegir(combo("CboCampos", 1), QStringLiteral("Nombre Cliente"));
    elegir(combo("cboCriterio", 1), QStringLiteral("="));
    QTest::keyClicks(texto(1), QStringLiteral("FLORES"));
    MsgBox::nextAnswer(vb::vbOK);
    // Refused for the missing connector alone: field, operator and value of the second line are
    // complete.
    pulsar(QStringLiteral("CmdBuscar"));
    EXPECT_EQ(MsgBox::shown().last().text, "El criterio de búsqueda es incorrecto.");
    // Same rows and print still enabled: a refused search takes nothing away from the last good
    // one.
    EXPECT_EQ(idsEnRejilla(), antes);
    EXPECT_TRUE(boton(QStringLiteral("cmdImprimir"))->isEnabled());

    // The print is the grid's search with its own description.
    EXPECT_EQ(imprimir(), "  Importe del Talón mayor de 0 ");
    // The printed total must be the amount in the grid's last row, so print and grid speak of the
    // same search although the panel now shows other criteria.
    EXPECT_EQ(v->strTotalGeneral, grid()->GetText(CTalonesCtrl::ColImporte, grid()->MaxRows()));

    // Completed, the new search prints its own words, values untouched.
    elegir(combo("cboCondicion", 1), QStringLiteral("O"));
    pulsar(QStringLiteral("CmdBuscar"));
    // The connector "O" is written as "o", while the O inside FLORES must stay as typed; replacing
    // it across the whole text would spoil the name.
    EXPECT_EQ(imprimir(), "  Importe del Talón mayor de 0  o Nombre de Cliente igual a FLORES ");
}

TEST_F(ConsultaDocTest, SubtotalTextsOfThePrint)
{
    abrir();
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    imprimir();
    QMap<QString, QString> subtotales;
    QString tipo;
    // The type stands only in the group's heading row, so it is remembered until the Subtotal row
    // that closes the group gives the amount.
    for (int f = 1; f <= grid()->MaxRows(); ++f) {
        if (!grid()->GetText(CTalonesCtrl::ColTipo, f).isEmpty())
            tipo = grid()->GetText(CTalonesCtrl::ColTipo, f);
        if (grid()->GetText(CTalonesCtrl::ColEnviado, f) == QLatin1String("Subtotal"))
            subtotales[tipo] = grid()->GetText(CTalonesCtrl::ColImporte, f);
    }
    const std::pair<const char*, const QString*> tipos[] = {{"ZVT", &v->strSubtotalZVT},
                                                            {"ZVN", &v->strSubtotalZVN},
                                                            {"OET", &v->strSubtotalOET},
                                                            {"OEN", &v->strSubtotalOEN},
                                                            {"SR", &v->strSubtotalSR}};
    // A type without documents has no group in the grid, and its text must be "0", not empty.
    for (const auto& [t, texto] : tipos)
        EXPECT_EQ(*texto, subtotales.value(QString::fromLatin1(t), QStringLiteral("0"))) << t;
}

// The grid and the print are checked against the same list, so an order mended in one of them
// alone still fails.
TEST_F(ConsultaDocTest, NumberedRemittanceNamesFollowTheirNumbersInTheGridAndThePrint)
{
    // The names the automatic distribution gives, one document each, added
    // out of order.
    const QVariant cuenta = gdbDatos->consulta(QStringLiteral("SELECT Talones.IdCuentaCliente FROM Talones JOIN Remesas "
                                                              "ON Remesas.IdRemesa = Talones.IdRemesa WHERE "
                                                              "Remesas.IdOrdenante = ? AND Talones.IdCuentaCliente "
                                                              "IS NOT NULL"),
                                               {gstrIdOrdenante})
                                .value(0);
    qint64 id = 9100;
    // This is the order of the names as text, and the ids rise along with it. Ordering by text, by
    // id or by insertion would therefore give 1, 10, 2 and so on; only an order by the number
    // inside the name gives 1, 2, 3, 4, 9, 10.
    for (const char* n : {"1", "10", "2", "3", "4", "9"}) {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (?, ?, ?, '2026-12-14', 'ZVT')"),
                           {id, gstrIdOrdenante, QStringLiteral("Remesa automática ") + QLatin1String(n)});
        // The document's id is ten times the remittance's, so remittance 9101 gets document 91010.
        // One document each is enough for the remittance to appear in the search.
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Importe, Estado) "
                                          "VALUES (?, ?, ?, 100, 1)"),
                           {id * 10, id, cuenta});
        ++id;
    }
    const QStringList esperados{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("10")};
    const QString prefijo = QStringLiteral("Remesa automática ");
    // The numbers of those names as they come, each once (a name the print
    // wraps counts whole).
    const auto numeros = [&prefijo](const QStringList& textos) {
        QStringList r;
        // Only a repeat straight after itself is dropped: 1, 1, 2 becomes 1, 2, but 1, 2, 1 stays
        // as it is, so a group that is split in two still shows.
        for (const QString& t : textos)
            if (t.startsWith(prefijo) && (r.isEmpty() || r.last() != t.mid(prefijo.size())))
                r << t.mid(prefijo.size());
        return r;
    };

    abrir();
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    QStringList enRejilla;
    for (int f = 1; f <= grid()->MaxRows(); ++f)
        enRejilla << grid()->GetText(CTalonesCtrl::ColRemesa, f);
    EXPECT_EQ(numeros(enRejilla), esperados) << "the grid";

    QStringList impresos;
    Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
        // Goes through the composed pages in order. A wrapped name holds line breaks, turned into
        // blanks below, or it would not begin with the prefix and its number would be lost.
        for (const Informe::Pagina& p : dynamic_cast<VistaPreviaInforme&>(d).informe().paginasCompuestas())
            for (const Informe::Elemento& e : p.elementos)
                impresos << QString(e.control.texto).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return int(QDialog::Rejected);
    });
    pulsar(QStringLiteral("cmdImprimir"));
    EXPECT_EQ(numeros(impresos), esperados) << "the print";
}

TEST_F(ConsultaDocTest, DoubleClickOpensADocumentAndASaveSearchesAgain)
{
    abrir();
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));

    // A header row opens nothing (no window is expected).
    ASSERT_TRUE(grid()->GetText(CTalonesCtrl::ColIdTalon, 1).isEmpty());
    // No handler is set at this point, so a window opened by this double click would not be
    // expected.
    dobleClic(1);

    const int fila = primeraFilaDocumento();
    ASSERT_GT(fila, 0);
    // Both ids are read as double to compare them with the entry window's IdTalon and IdRemesa
    // below.
    const double id = grid()->GetText(CTalonesCtrl::ColIdTalon, fila).toDouble();
    const double remesa = grid()->GetText(CTalonesCtrl::ColIdRemesa, fila).toDouble();
    bool abierta = false;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        abierta = true;
        auto& t = dynamic_cast<FrmMantenimientoTalones&>(d);
        EXPECT_EQ(t.IdTalon, id);
        EXPECT_EQ(t.IdRemesa, remesa);
        // The flag is raised while the entry window is open and must be down again after it
        // closes, as checked below.
        EXPECT_TRUE(gblnModificandoTalon);
        return int(QDialog::Rejected);
    });
    // The entry window's own notice on load (no document-type INI here).
    MsgBox::nextAnswer(vb::vbOK);
    dobleClic(fila);
    EXPECT_TRUE(abierta);
    EXPECT_FALSE(gblnModificandoTalon);

    // A save in the entry window: the search runs again with the panel.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Importe = 0 WHERE IdTalon = ?"), {id});
    // The amount was set to 0 in the database, so the document no longer meets "> 0". Its absence
    // from the grid afterwards proves that the search ran again.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog&) {
        // The flag alone reports the save: the window still ends as Rejected, and the query must
        // search again all the same. It must then lower the flag.
        gblnTalonGrabado = true;
        return int(QDialog::Rejected);
    });
    MsgBox::nextAnswer(vb::vbOK);
    // Return on the active row opens the document as the double click does.
    grid()->SetActiveCell(3, fila);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_FALSE(gblnTalonGrabado);
    // Goes through qint64 because QString::number of a double keeps six digits and would write a
    // large id with an exponent.
    EXPECT_FALSE(idsEnRejilla().contains(QString::number(qint64(id))));
    EXPECT_EQ(ordenados(idsEnRejilla()), idsMayores(0));
}

TEST_F(ConsultaDocTest, DeleteRemovesAdjacentSelectedRowsInOneGo)
{
    abrir();
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    const int fila = primeraFilaDocumento();
    ASSERT_GT(fila, 0);
    // The selection below needs two documents next to each other; a single one would be followed
    // by a row without an id.
    ASSERT_FALSE(grid()->GetText(CTalonesCtrl::ColIdTalon, fila + 1).isEmpty()) << "two documents in a row";
    const QString a = grid()->GetText(CTalonesCtrl::ColIdTalon, fila);
    const QString b = grid()->GetText(CTalonesCtrl::ColIdTalon, fila + 1);
    const QStringList antes = idsEnRejilla();

    // The header above them is selected too: it is passed over.
    for (int f : {fila - 1, fila, fila + 1}) {
        // setSelModeSelected acts on the row chosen by setRow, so the two calls go together for
        // each row.
        grid()->setRow(f);
        grid()->setSelModeSelected(true);
    }
    grid()->setFocus();
    MsgBox::nextAnswer(vb::vbNo);
    QTest::keyClick(grid(), Qt::Key_Delete);
    // A "No" removes nothing, and the selection stays, since the second press below deletes the
    // same rows.
    EXPECT_EQ(idsEnRejilla(), antes);

    MsgBox::nextAnswer(vb::vbYes);
    QTest::keyClick(grid(), Qt::Key_Delete);
    const MsgBox::Shown& m = MsgBox::shown().last();
    // One question covers both documents; its text is the same as for one. "No" is the default, so
    // a hasty Return deletes nothing.
    EXPECT_EQ(m.text, "Se eliminará el Documento seleccionado\n¿Desea continuar?");
    EXPECT_EQ(m.title, "Mantenimiento de Talones");
    EXPECT_EQ(m.icon, vb::vbQuestion);
    EXPECT_EQ(m.defaultButton, vb::vbNo);

    QStringList quedan = antes;
    quedan.removeAll(a);
    quedan.removeAll(b);
    // Compared without sorting: the remaining documents keep their order in the grid.
    EXPECT_EQ(idsEnRejilla(), quedan);
    EXPECT_EQ(ordenados(idsMayores(0)), ordenados(quedan));
    for (const QString& id : {a, b}) {
        // Counts the row itself, since idsMayores would also miss a document that had merely
        // stopped matching.
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {id});
        EXPECT_EQ(rs.value(0).toInt(), 0) << id.toStdString();
    }
}

TEST_F(ConsultaDocTest, DeleteTakesTheDocumentsAuxiliaryPictures)
{
    abrir();
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    const int fila = primeraFilaDocumento();
    ASSERT_GT(fila, 0);
    const QString id = grid()->GetText(CTalonesCtrl::ColIdTalon, fila);
    const QString otro = grid()->GetText(CTalonesCtrl::ColIdTalon, fila + 1);
    ASSERT_FALSE(otro.isEmpty());
    // Gives the document the stored picture name x.TIF, from which the "ANVx" part of the names
    // below is taken.
    gdbDatos->ejecutar(QStringLiteral("INSERT OR REPLACE INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (?, 'x.TIF')"),
                       {id});
    // A failed read's picture and the reader's under the stored name go;
    // another document's and another name's stay.
    const QStringList borrar{id + QStringLiteral(".JPG"), QStringLiteral("ANVx") + id + QStringLiteral(".jpg")};
    // With id 57, 57.JPG and ANVx57.jpg must go. ANVy57.jpg stays for its other name, and
    // ANVx570.jpg because it only begins with the same characters; a match by beginning would take
    // it too.
    const QStringList quedar{otro + QStringLiteral(".jpg"), QStringLiteral("ANVy") + id + QStringLiteral(".jpg"),
                             QStringLiteral("ANVx") + id + QStringLiteral("0.jpg")};
    const QDir imagenes(rutaImagenes);
    for (const QString& f : borrar + quedar) {
        QFile archivo(imagenes.filePath(f));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("imagen");
    }
    const QModelIndex i = grid()->model()->index(fila - 1, CTalonesCtrl::ColRemesa - 1);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(i).center());
    // Delete works on the selection, so exactly this one row has to be selected, or the next
    // document would be lost too.
    ASSERT_EQ(grid()->SelectedRows(), QList<int>{fila});
    MsgBox::nextAnswer(vb::vbYes);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_FALSE(idsEnRejilla().contains(id));
    for (const QString& f : borrar)
        EXPECT_FALSE(imagenes.exists(f)) << f.toStdString();
    for (const QString& f : quedar)
        EXPECT_TRUE(imagenes.exists(f)) << f.toStdString();
}

TEST_F(ConsultaDocTest, ColumnsFitTheirTextsAsTheGridsWidthAllows)
{
    // The window is opened inside the lambda because the style can be asked only once the grid
    // exists. The result is the space Qt's item delegate leaves on one side of a text; necesita()
    // counts it twice.
    const int margen = [this] {
        abrir();
        return grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1;
    }();
    // The width a text of (column, row) needs and the room its cell has.
    const auto necesita = [&](int columna, int fila) {
        const QModelIndex i = grid()->model()->index(fila - 1, columna - 1);
        // A row may bring its own font, and the width has to be measured with that one; otherwise
        // the grid's font applies.
        const QFont fuente = i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : grid()->font();
        const QString t = i.data().toString();
        return t.isEmpty() ? 0 : QFontMetrics(fuente).horizontalAdvance(t) + 2 * margen;
    };
    // Returns the texts that do not fit, not just a yes or no, so a failure names them.
    const auto cortados = [&](int columna) {
        QStringList r;
        for (int f = 1; f <= grid()->MaxRows(); ++f) {
            const QModelIndex i = grid()->model()->index(f - 1, columna - 1);
            if (necesita(columna, f) > grid()->visualRect(i).width())
                r << i.data().toString();
        }
        return r;
    };
    const int remesa = CTalonesCtrl::ColRemesa, cliente = CTalonesCtrl::ColCliente;
    // The size at opening. comprobar() compares it each time, so fitting the columns may not make
    // the window grow.
    const QSize tamano = v->size();
    // Every column and every group label whole; the grid fills its width and
    // scrolls sideways only when the texts need more than it has.
    const auto comprobar = [&](bool desplaza) {
        QApplication::processEvents();
        // A failed ASSERT leaves only the lambda; without rows the checks after it would pass
        // without having looked at anything.
        ASSERT_GT(grid()->MaxRows(), 0);
        for (int c : std::initializer_list<int>{remesa, cliente, CTalonesCtrl::ColCuenta, CTalonesCtrl::ColNumDoc,
                                                CTalonesCtrl::ColCodDoc, CTalonesCtrl::ColVto, CTalonesCtrl::ColEnviado,
                                                CTalonesCtrl::ColImporte})
            EXPECT_EQ(cortados(c), QStringList()) << c;
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            if (!grid()->GetText(CTalonesCtrl::ColTipo, f).isEmpty()) {
                const QModelIndex i = grid()->model()->index(f - 1, remesa - 1);
                EXPECT_LE(necesita(remesa, f), grid()->visualRect(i).width()) << i.data().toString().toStdString();
            }
        EXPECT_EQ(grid()->horizontalScrollBar()->maximum() > 0, desplaza);
        // Allows for the width of a vertical scroll bar and two pixels, so columns laid out with
        // the bar counted in or out both pass; a larger gap at the right does not.
        EXPECT_GE(grid()->horizontalHeader()->length(),
                  grid()->viewport()->width() - grid()->verticalScrollBar()->sizeHint().width() - 2);
        EXPECT_EQ(v->size(), tamano);
    };

    // The demo's remittance and customer names need more than the room.
    linea(0, "", "Importe", ">", "0");
    pulsar(QStringLiteral("CmdBuscar"));
    comprobar(true);

    // Short names: no sideways scroll.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Remesas SET Descripcion = 'R' || IdRemesa"));
    // Remittance 12 is now called "R12" and customers are short in the same way. A new search is
    // needed, as the grid still holds the old names.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = 'Cliente ' || IdCliente"));
    pulsar(QStringLiteral("CmdBuscar"));
    comprobar(false);

    // A name longer than the grid's room: whole, the grid scrolls to it.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ?"), {QString(35, QLatin1Char('W'))});
    // Thirty-five times W, a wide letter, makes the customer column alone very wide.
    pulsar(QStringLiteral("CmdBuscar"));
    comprobar(true);
    // At the far end the amount column must lie wholly inside the view, so that it can be reached.
    grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_LE(grid()->visualRect(grid()->model()->index(0, CTalonesCtrl::ColImporte - 1)).right(),
              grid()->viewport()->width());
}

TEST_F(ConsultaDocTest, TheEmptyGridShowsItsHeadersWhole)
{
    abrir();
    const QHeaderView* cabecera = grid()->horizontalHeader();
    // The header's margin applies on both sides of the text, hence twice.
    const int margen = 2 * grid()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera);
    for (int c = 1; c <= CTalonesCtrl::NumColumnas; ++c) {
        // Row 0 is the header. Hidden columns and those without a title are passed over below.
        const QString texto = grid()->GetText(c, 0);
        if (grid()->ColHidden(c) || texto.isEmpty())
            continue;
        EXPECT_GE(grid()->columnWidth(c - 1), cabecera->fontMetrics().horizontalAdvance(texto) + margen)
            << texto.toStdString();
    }
    // The widened headers must still fit the window together.
    EXPECT_EQ(grid()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ConsultaDocTest, WithTheRoomOfTheScreenTheDueDateSentAndAmountShowBesideTheNames)
{
    abrir();
    EXPECT_EQ(v->size(), FrmConsultaDoc::tamanoInicial(v->screen()->availableGeometry())) << "opens at its screen's share";
    // An empty rectangle, as if no screen were known, gives the design size. It is the least width
    // in the cases below and the height in all three.
    const QSize diseno = FrmConsultaDoc::tamanoInicial(QRect());
    linea(0, "", "Importe", ">", "0");
    // The rectangles are the part of the screen left free, not the whole of it: 760 of 800 lines,
    // or a left edge at 70 beside a panel.
    const struct {
        const char* nombre;
        QRect disponible;
    } casos[] = {{"1280x800", QRect(0, 0, 1280, 760)},
                 {"1366x768 beside a side panel", QRect(70, 0, 1296, 768)},
                 {"1920x1080", QRect(0, 0, 1920, 1040)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QSize t = FrmConsultaDoc::tamanoInicial(c.disponible);
        // The width grows with the screen but stays between the design width and the free width;
        // only the height is fixed.
        EXPECT_LE(t.width(), c.disponible.width());
        EXPECT_GE(t.width(), diseno.width());
        EXPECT_EQ(t.height(), diseno.height());
        v->setFixedSize(t);
        QApplication::processEvents();
        // Searched again after the change of size, so the columns are fitted to the new width
        // before they are measured.
        pulsar(QStringLiteral("CmdBuscar"));
        QApplication::processEvents();
        ASSERT_GT(grid()->MaxRows(), 0);
        EXPECT_LE(grid()->geometry().right(), v->width()) << "the grid inside its window";
        const QHeaderView* cabecera = grid()->horizontalHeader();
        for (int col = 1; col <= CTalonesCtrl::NumColumnas; ++col) {
            if (grid()->ColHidden(col))
                continue;
            SCOPED_TRACE(grid()->GetText(col, 0).toStdString());
            // The right edge of a column is its position plus its width; beyond the view's width
            // it would be cut off.
            EXPECT_LE(cabecera->sectionViewportPosition(col - 1) + cabecera->sectionSize(col - 1),
                      grid()->viewport()->width());
        }
        EXPECT_EQ(grid()->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_F(ConsultaDocTest, LinesAreAddedRemovedAndClearedWithNewIndexes)
{
    abrir();
    // "+" of an incomplete line.
    MsgBox::nextAnswer(vb::vbOK);
    pulsar(QStringLiteral("cmdMas(0)"));
    EXPECT_EQ(MsgBox::shown().last().text, "Faltan datos por especificar en la línea, revisela.");
    // Calls findChild and not combo(), which would report the missing widget as a failure. No
    // second line may appear after the refusal.
    EXPECT_EQ(v->findChild<QComboBox*>(QStringLiteral("CboCampos(1)")), nullptr);

    // A date field: no "Contenga"; the new line starts with line 0's operators.
    elegir(combo("CboCampos", 0), QStringLiteral("Fecha Vencimiento"));
    // Six operators are left for a date. The text box is hidden with them, because the value comes
    // from the date box.
    EXPECT_EQ(combo("cboCriterio", 0)->count(), 6);
    EXPECT_TRUE(texto(0)->isHidden());
    elegir(combo("cboCriterio", 0), QStringLiteral("<"));
    pulsar(QStringLiteral("cmdMas(0)"));
    EXPECT_EQ(combo("cboCriterio", 1)->count(), 6);
    EXPECT_FALSE(combo("cboCondicion", 1)->isHidden());
    EXPECT_FALSE(hijo<QLabel>(QStringLiteral("lblCondicion"))->isHidden());
    // Only the last line offers "+", so that lines are added at the end.
    EXPECT_TRUE(boton(QStringLiteral("cmdMas(0)"))->isHidden());

    // A list field offers "=" alone and cannot be extended unchosen.
    elegir(combo("cboCondicion", 1), QStringLiteral("Y"));
    elegir(combo("CboCampos", 1), QStringLiteral("Estado Talón"));
    // With a list field the value is one of the entries, so only equality makes sense and the
    // operators shrink from six to one.
    EXPECT_EQ(combo("cboCriterio", 1)->count(), 1);
    elegir(combo("cboCriterio", 1), QStringLiteral("="));
    MsgBox::nextAnswer(vb::vbOK);
    // Refused while no entry of CboBuscar is chosen; the same click passes after the choice below.
    pulsar(QStringLiteral("cmdMas(1)"));
    elegir(combo("CboBuscar", 1), QStringLiteral("Correcto"));
    pulsar(QStringLiteral("cmdMas(1)"));
    ASSERT_NE(v->findChild<QComboBox*>(QStringLiteral("CboCampos(2)")), nullptr);

    // Removing the last line gives "+" back to the line above.
    pulsar(QStringLiteral("cmdMenos(2)"));
    QApplication::processEvents();
    EXPECT_FALSE(boton(QStringLiteral("cmdMas(1)"))->isHidden());
    pulsar(QStringLiteral("cmdMenos(1)"));
    QApplication::processEvents();
    EXPECT_FALSE(boton(QStringLiteral("cmdMas(0)"))->isHidden());

    // After "Limpiar" the next line takes a new index.
    pulsar(QStringLiteral("cmdLimpiar"));
    EXPECT_FALSE(texto(0)->isHidden());
    EXPECT_EQ(combo("CboCampos", 0)->currentIndex(), -1);
    linea(0, "", "Num. Documento", "=", "1");
    pulsar(QStringLiteral("cmdMas(0)"));
    EXPECT_NE(v->findChild<QComboBox*>(QStringLiteral("CboCampos(3)")), nullptr);
}

// He types "2" into the day of a date criterion and searches by Buscar's
// key, the day still open ("2/03/2026", more digits could follow) and the
// focus still in it: the search is for the day he sees, as after a Tab
// closed the day.
TEST_F(ConsultaDocTest, ADateCriterionSearchesForTheDayHeSeesWithTheDayOpen)
{
    QStringList busquedas;
    // The same search is made in both ways, and the two conditions are compared at the end.
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "a Tab closed the day first" : "Alt+B at once");
        abrir();
        v->activateWindow();
        // Focus and the Alt key reach the window only when it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        elegir(combo("CboCampos", 0), QStringLiteral("Fecha Vencimiento"));
        elegir(combo("cboCriterio", 0), QStringLiteral("<"));
        auto* fecha = hijo<QDateEdit>(QStringLiteral("dtpFecha(0)"));
        fecha->setDate(QDate(2026, 3, 16));
        // Focus by Tab puts the cursor in the first section, the day, so the "2" typed next
        // replaces 16.
        fecha->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fecha, Qt::Key_2);
        ASSERT_EQ(fecha->text(), QStringLiteral("2/03/2026"));
        if (tab)
            QTest::keyClick(fecha, Qt::Key_Tab);
        // Sent to whatever has the focus: the date box itself, or the widget the Tab moved to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        // The condition is empty until a search has run, so a text in it is the sign to go on;
        // five seconds is the limit.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !v->condicion().isEmpty(); }, 5000));
        busquedas << v->condicion();
        // The next pass needs a window without a condition, or the wait above would end at once on
        // the old one.
        v.reset();
    }
    // The condition writes the month first: 2 March 2026, shown as 2/03/2026, becomes 03/02/2026.
    // Had the open day been ignored, the second pass would still hold 16.
    EXPECT_EQ(busquedas, QStringList(2, QStringLiteral("(  Talones.FecVto < #03/02/2026# )")));
}

TEST_F(ConsultaDocTest, TheValueBoxFiltersKeysByField)
{
    abrir();
    MsgBox::nextAnswer(vb::vbOK);
    // Without a field there is no rule for the key, so a box appears and the letter is dropped.
    QTest::keyClicks(texto(0), QStringLiteral("A"));
    EXPECT_EQ(MsgBox::shown().last().text, "Debe especificar primero el campo por el que desea filtrar.");
    EXPECT_EQ(texto(0)->text(), "");

    elegir(combo("CboCampos", 0), QStringLiteral("Importe"));
    // For an amount the letter is dropped and the point becomes a comma, so "12a.5" ends as
    // "12,5".
    QTest::keyClicks(texto(0), QStringLiteral("12a.5"));
    EXPECT_EQ(texto(0)->text(), "12,5");
    elegir(combo("CboCampos", 0), QStringLiteral("Num. Documento"));
    // Choosing another field empties the box, since a value typed under the old rule may not fit
    // the new one.
    EXPECT_EQ(texto(0)->text(), "");
    // A document number takes digits only, seven at most: comma and x are dropped, and of
    // 123456789 the last two digits do not go in.
    QTest::keyClicks(texto(0), QStringLiteral("12,x3456789"));
    EXPECT_EQ(texto(0)->text(), "1234567");
    elegir(combo("CboCampos", 0), QStringLiteral("Nombre Cliente"));
    // A name is free text; quote, blank and ampersand must come through as typed.
    QTest::keyClicks(texto(0), QStringLiteral("O'Brien & Co"));
    EXPECT_EQ(texto(0)->text(), "O'Brien & Co");
}

TEST_F(ConsultaDocTest, EscDoesNotCloseTheWindowButSalirDoes)
{
    abrir();
    // The usual QDialog closes on Esc; this window must not, and only its own button ends it.
    QTest::keyClick(v.get(), Qt::Key_Escape);
    EXPECT_TRUE(v->isVisible());
    pulsar(QStringLiteral("CmdSalir"));
    EXPECT_FALSE(v->isVisible());
}

TEST_F(ConsultaDocTest, TheMainWindowsCommandOpensIt)
{
    todosLosComandos();
    VentanasMasterdata::instalar();
    cargar();
    bool abierta = false;
    // Set before the command, because the window opens and is answered inside the button's click.
    // The flag shows that it opened at all.
    Ventanas::alAbrir(QStringLiteral("FrmConsultaDoc"), [&](QDialog& d) {
        abierta = true;
        EXPECT_EQ(d.windowTitle(), "Consulta de Talones");
        return int(QDialog::Rejected);
    });
    w->tbrBarra_ButtonClick(QStringLiteral("CONSULTADOC"));
    EXPECT_TRUE(abierta);
}

TEST_F(ConsultaDocTest, CapturaConsultaDoc)
{
    abrir();
    // As it opens on a 1280x800 screen.
    v->setFixedSize(FrmConsultaDoc::tamanoInicial(QRect(0, 0, 1280, 760)));
    linea(0, "", "Importe", ">", "100");
    pulsar(QStringLiteral("cmdMas(0)"));
    elegir(combo("cboCondicion", 1), QStringLiteral("O"));
    elegir(combo("CboCampos", 1), QStringLiteral("Estado Talón"));
    elegir(combo("cboCriterio", 1), QStringLiteral("="));
    elegir(combo("CboBuscar", 1), QStringLiteral("Incorrecto"));
    pulsar(QStringLiteral("CmdBuscar"));
    Capturas::guardar(v.get(), QStringLiteral("FrmConsultaDoc"));
}

} // namespace
// Looks at the painted pixels and not at the selection, so it catches a mark that is set but
// hidden under a row's own colour. The same check runs after the search, after keys, after clicks
// and after a save.
TEST_F(ConsultaDocTest, TheCursorsRowIsTheOneMarkedRowWhateverItsKind)
{
    abrir();
    linea(0, "", "Importe", ">", "0");
    const auto comprobar = [this](const QString& paso) {
        SCOPED_TRACE(paso.toStdString());
        QApplication::processEvents();
        const QImage img = grid()->viewport()->grab().toImage();
        const QColor marca = grid()->palette().color(QPalette::Highlight);
        // Adds up the differences of red, green and blue: 0 for equal colours, 765 between black
        // and white.
        const auto lejos = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QList<int> marcadas;
        for (int f = 1; f <= grid()->MaxRows(); ++f) {
            const QRect r = grid()->visualRect(grid()->model()->index(f - 1, CTalonesCtrl::ColNumDoc - 1));
            // One point near the top right corner of the document number cell stands for the row.
            // Rows scrolled out of view have no pixel to read and are passed over.
            const QPoint p(r.right() - 3, r.top() + 3);
            if (!grid()->viewport()->rect().contains(p))
                continue;
            // The mark stands out from the row's own colour.
            const QVariant fondo = grid()->model()->index(f - 1, CTalonesCtrl::ColNumDoc - 1).data(Qt::BackgroundRole);
            // The two limits belong together: a row's own colour lies more than 150 from the mark,
            // so a pixel within 24 of the mark cannot be plain background.
            EXPECT_GT(lejos(marca, fondo.isValid() ? fondo.value<QColor>() : QColor(Qt::white)), 150) << f;
            if (lejos(img.pixelColor(p), marca) < 24)
                marcadas << f;
        }
        // Exactly one row may be marked, the active one. As hidden rows are skipped, this also
        // demands that the active row is in view.
        EXPECT_EQ(marcadas, QList<int>{grid()->ActiveRow()});
    };
    pulsar(QStringLiteral("CmdBuscar"));
    ASSERT_GT(grid()->MaxRows(), 3);
    ASSERT_TRUE(grid()->GetText(CTalonesCtrl::ColIdTalon, 1).isEmpty()) << "a group row first";
    comprobar(QStringLiteral("the search"));
    grid()->setFocus();
    // Goes down one row at a time through groups, documents, subtotals and the total, scrolling as
    // needed.
    for (int f = 2; f <= grid()->MaxRows(); ++f) {
        QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(grid()->ActiveRow(), f);
        comprobar(QStringLiteral("down to row %1").arg(f));
    }
    while (grid()->ActiveRow() > 1)
        QTest::keyClick(grid(), Qt::Key_PageUp);
    comprobar(QStringLiteral("back to the top"));
    const int documento = primeraFilaDocumento();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->visualRect(grid()->model()->index(documento - 1, 2)).center());
    comprobar(QStringLiteral("a click on a document"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->model()->index(0, 2)).center());
    comprobar(QStringLiteral("a click on a group row"));

    // A document saved from the entry window: the search runs again.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog&) {
        // Only the flag is raised and no data changes, so the new search brings the same rows and
        // the mark must again be on the active one.
        gblnTalonGrabado = true;
        return int(QDialog::Rejected);
    });
    MsgBox::nextAnswer(vb::vbOK);
    grid()->SetActiveCell(3, documento);
    QTest::keyClick(grid(), Qt::Key_Return);
    comprobar(QStringLiteral("the search after a save"));
}
