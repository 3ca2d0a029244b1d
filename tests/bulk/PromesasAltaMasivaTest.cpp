// Bulk capture's promises tried at their edges: the clerk's aim is wherever
// on the grid he moves the pointer to click, and every read ends once,
// stored with its scans or refused by name with them gone.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "ControlInactividad.h"
#include "FrmMantenimientoTalones.h"
#include "InstalarBulk.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "SalidaPrograma.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

class PromesasAltaMasiva : public AltasMasivasFixture {
protected:
    void entregar(int numero)
    {
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 96, qRgb(200, 200, 200), qRgb(90, 90, 90));
        lectora()->documento(lecturaCLI004(num));
        entregarPendientes();
    }
    /// The rows shown, as the pixel of the sheet at the top of the grid.
    int desplazamiento() const { return grid()->verticalHeader()->offset(); }
    /// The middle of row `fila`'s header.
    QPoint cabecera(int fila) const
    {
        QHeaderView* h = grid()->verticalHeader();
        return {h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2};
    }
    static qint64 contar(const QString& sql, const QVariantList& valores = {})
    {
        return consulta(sql, valores).value(0).toLongLong();
    }
    QStringList escaneos() const { return QDir(rutaImagenes).entryList(QDir::Files); }
};

} // namespace

// He follows the reader, the rows coming beyond the first screen; then he
// moves the pointer onto a row's header to open its document, and a read
// comes before his double click: the rows stay under his aim, and the
// document that opens is the one of the row he aimed at.
TEST_F(PromesasAltaMasiva, APointerAimingAtARowHeaderKeepsTheRowsStillAndOpensTheRowAimedAt)
{
    abrir();
    contestarTodo();
    int numero = 501;
    for (int i = 0; i < 30; ++i)
        entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
    ASSERT_GT(grid()->TopRow(), 1) << "the rows came beyond the first screen";
    // A moment passes: whatever he did before rests.
    Reloj::fijar(Reloj::ahora().addSecs(3));
    const int apuntada = grid()->MaxRows() - 2;
    QHeaderView* h = grid()->verticalHeader();
    const QPoint donde = cabecera(apuntada);
    QTest::mouseMove(h->viewport(), donde - QPoint(0, 3));
    QTest::mouseMove(h->viewport(), donde);
    const int arriba = desplazamiento();
    entregar(numero++);
    EXPECT_EQ(desplazamiento(), arriba) << "the rows moved under his aim at the header";
    double abierto = -1;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        abierto = static_cast<FrmMantenimientoTalones&>(d).IdTalon;
        return int(QDialog::Rejected);
    });
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, donde);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, donde);
    QApplication::processEvents();
    if (Ventanas::pendientes() != 0)
        Ventanas::olvidar();
    EXPECT_EQ(abierto, id(apuntada)) << "the document opened is not the one of the row he aimed at";
}

// He holds a digit down in the amount cell of a stored row, as X sends it
// (repeats as release and press pairs, some marked), and a read comes in the
// middle of the hold: every repeat lands in the cell he is typing, the read
// becomes its own row, and his Enter stores his amount on his row.
TEST_F(PromesasAltaMasiva, AKeyHeldInTheAmountCellWhileAReadComesStaysInHisCell)
{
    abrir();
    contestarTodo();
    entregar(601);
    entregar(602);
    const int fila = grid()->MaxRows() - 1;
    const double suyo = id(fila);
    ASSERT_GT(suyo, 0);
    QLineEdit* e = empezarATeclear(grid(), AltaMasiva::ColImporte, fila, QString());
    ASSERT_NE(e, nullptr);
    mantenerTeclaComoX('7', 4, [&](int i) {
        if (i == 2)
            entregar(603);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(grid()->MaxRows(), fila + 2) << "the read is a row of its own";
    const int leida = fila + 2;
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, leida), QStringLiteral("0000603"));
    EXPECT_EQ(celda(AltaMasiva::ColImporte, leida), QStringLiteral("250,00"));
    EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("77.777,00")) << "his keys left his cell";
    QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(suyo)}), 7777700);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {qint64(id(leida))}), 1);
    EXPECT_EQ(escaneos(), QStringList());
}

// He follows the reader, then moves the pointer onto the grid's scroll bar
// to grab its thumb: a read that comes before his press leaves the rows and
// the thumb where he aimed.
TEST_F(PromesasAltaMasiva, APointerAimingAtTheScrollBarKeepsTheRowsAndItsThumbStill)
{
    abrir();
    contestarTodo();
    int numero = 701;
    for (int i = 0; i < 30; ++i)
        entregar(numero++);
    ASSERT_GT(grid()->TopRow(), 1) << "the rows came beyond the first screen";
    Reloj::fijar(Reloj::ahora().addSecs(3));
    QScrollBar* barra = grid()->verticalScrollBar();
    ASSERT_TRUE(barra->isVisible());
    const QPoint donde(barra->width() / 2, barra->height() / 2);
    QTest::mouseMove(barra, donde - QPoint(0, 3));
    QTest::mouseMove(barra, donde);
    const int arriba = desplazamiento();
    const int valor = barra->value();
    entregar(numero++);
    EXPECT_EQ(desplazamiento(), arriba) << "the rows moved under his aim at the scroll bar";
    EXPECT_EQ(barra->value(), valor) << "the thumb moved under his aim";
}

// A read without an account is stored without one, with its images; he
// types its account by hand and the row is stored again with it, its images
// kept; then he deletes the row: the document and its images go, no scan is
// left, and nothing is refused, as he ended it himself.
TEST_F(PromesasAltaMasiva, AReadWhoseAccountHeTypedKeepsItsImagesAndGoesWhole)
{
    abrir();
    contestarTodo();
    const QString numero = QStringLiteral("0000801");
    escaneosLectura(rutaImagenes, numero, 96, qRgb(10, 10, 200), qRgb(90, 90, 90));
    const Coleccion lectura = sinCuenta(lecturaCLI004(numero));
    lectora()->documento(lectura);
    entregarPendientes();
    const int fila = grid()->MaxRows();
    const double suyo = id(fila);
    ASSERT_GT(suyo, 0);
    ASSERT_TRUE(celda(AltaMasiva::ColCuenta, fila).isEmpty());
    vistaLaLectura();
    QLineEdit* e = empezarATeclear(grid(), AltaMasiva::ColCuenta, fila, QStringLiteral("21000400064000000055"));
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(celda(AltaMasiva::ColCuenta, fila), QString::fromUtf8("2100·0400·06·4000000055"));
    // He leaves the row: it is stored.
    QTest::keyClick(grid(), Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(grid()->ActiveRow(), fila - 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ? AND IdCuentaCliente IS NOT NULL"),
                     {qint64(suyo)}),
              1)
        << "the typed account is stored";
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {qint64(suyo)}), 1);
    grid()->SetActiveCell(AltaMasiva::ColNumDoc, fila);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(grid()->MaxRows(), fila - 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = ?"), {qint64(suyo)}), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {qint64(suyo)}), 0);
    QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(veces(DatosLectura::strAvisoNoGrabada(lectura)), 0);
    EXPECT_EQ(escaneos(), QStringList());
}

// Two reads come with his double click on a row header: they wait under
// the document window, and bulk capture takes them once it closes. The
// first one's save shows a box, and the run ends under it. The second read,
// taken by a window that has closed, still ends once: stored with its scans
// or refused by name.
TEST_F(PromesasAltaMasiva, ReadsTakenAfterTheRunEndedUnderTheFirstOnesBoxStillEnd)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    const Coleccion primera = sinCuenta(lecturaCLI004(QStringLiteral("0000901")));
    const Coleccion segunda = lecturaCLI004(QStringLiteral("0000902"));
    escaneosLectura(rutaImagenes, QStringLiteral("0000901"), 96, qRgb(200, 200, 200), qRgb(90, 90, 90));
    escaneosLectura(rutaImagenes, QStringLiteral("0000902"), 96, qRgb(20, 200, 200), qRgb(90, 90, 90));
    bool bajoLaCaja = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [](QDialog& ficha) { return ficha.result(); });
        contestarTodo([&](const MsgBox::Shown& s) {
            if (!bajoLaCaja && s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) {
                bajoLaCaja = true;
                Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& cuenta) {
                    for (int i = 0; i < 30 && cuenta.isVisible(); ++i)
                        QMetaObject::invokeMethod(&cuenta, "TmrFin_Timer");
                    return cuenta.result();
                });
                principal.inactividad()->TmrInactividad_Timer();
                principal.inactividad()->TmrInactividad_Timer();
            }
        });
        QHeaderView* h = v.sprOrdenes->verticalHeader();
        lectora()->documentoAl(h->viewport(), QEvent::MouseButtonDblClick, primera);
        lectora()->documentoAl(h->viewport(), QEvent::MouseButtonDblClick, segunda);
        const QPoint p(h->width() / 2, h->sectionViewportPosition(0) + h->sectionSize(0) / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        for (int i = 0; i < 5 && d.isVisible(); ++i)
            QApplication::processEvents();
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    Ventanas::olvidar();
    EXPECT_TRUE(bajoLaCaja) << "the run ended under the first read's box";
    const QList<MsgBox::Shown> cajas = MsgBox::shown();
    dejarDeContestar();
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    for (const Coleccion& l : {primera, segunda}) {
        const QString numero = DatosLectura::strItem(l, QStringLiteral("NumDoc"));
        SCOPED_TRACE(numero.toStdString());
        const qint64 guardados = contar(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = ?"), {numero});
        const QString aviso = DatosLectura::strAvisoNoGrabada(l);
        const qsizetype rechazos = std::count_if(cajas.cbegin(), cajas.cend(),
                                                 [&](const MsgBox::Shown& s) { return s.text == aviso; });
        EXPECT_EQ(guardados + rechazos, 1) << "stored " << guardados << " times, refused " << rechazos << " times";
    }
    EXPECT_EQ(escaneos(), QStringList()) << "no scan is left without its document";
}

// The fed grid keeps one row height: a double click anywhere on a row's
// header, its edges included, opens that row's document and sizes no row.
TEST_F(PromesasAltaMasiva, ADoubleClickAnywhereOnARowHeaderOpensItsDocumentAndSizesNoRow)
{
    abrir();
    contestarTodo();
    int numero = 601;
    for (int i = 0; i < 6; ++i)
        entregar(numero++);
    QHeaderView* h = grid()->verticalHeader();
    const int alto = h->sectionSize(0);
    const int fila = 3;
    for (const int dy : {0, 1, alto / 2, alto - 2, alto - 1}) {
        SCOPED_TRACE(dy);
        const QPoint donde(h->width() / 2, h->sectionViewportPosition(fila - 1) + dy);
        double abierto = -1;
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
            abierto = static_cast<FrmMantenimientoTalones&>(d).IdTalon;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, donde);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, donde);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, donde);
        QApplication::processEvents();
        if (Ventanas::pendientes() != 0)
            Ventanas::olvidar();
        EXPECT_EQ(abierto, id(fila)) << "the double click opened nothing";
        for (int s = 0; s < grid()->MaxRows(); ++s)
            EXPECT_EQ(h->sectionSize(s), alto) << "row " << s + 1 << " took another height";
        entregarPendientes();
    }
}
