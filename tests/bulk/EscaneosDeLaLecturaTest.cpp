// A row of bulk capture keeps the read delivered for it: its scans are named
// from that read, whatever its cells show after a check emptied them or the
// clerk typed over them. A read stored is stored with its images; a read
// refused, or whose row is deleted, takes its scans with it and is named as
// it was read.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "MsgBox.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString kSinCuenta =
    QStringLiteral("La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta asociada.");

class EscaneosDeLaLectura : public AltasMasivasFixture {
protected:
    static qint64 contar(const QString& sql, const QVariantList& valores = {})
    {
        return consulta(sql, valores).value(0).toLongLong();
    }
    QStringList escaneos() const { return QDir(rutaImagenes).entryList(QDir::Files); }
};

} // namespace

TEST_F(EscaneosDeLaLectura, AReadEndsStoredWithItsScansOrRefusedWithThemByItsOwnKeyWhateverItsCellsShow)
{
    enum class Fin { Guardada, Cierre, Borrado, ImporteTecleado };
    const struct {
        const char* nombre;
        bool sinCuenta;   ///< the read brings no account number
        bool almacenLleno; ///< the database refuses the read's document
        Fin fin;
    } casos[] = {
        {"a read without an account is stored without one, with its images", true, false, Fin::Guardada},
        {"a read without an account never stored is refused at the close", true, true, Fin::Cierre},
        {"a read without an account never stored goes with its deleted row", true, true, Fin::Borrado},
        {"a read never stored whose amount he typed over is refused as read", false, true, Fin::ImporteTecleado},
    };
    int n = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString numero = QStringLiteral("00000%1").arg(++n);
        abrir();
        contestarTodo();
        const qint64 antes = contar(QStringLiteral("SELECT count(*) FROM Talones"));
        if (c.almacenLleno)
            gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc "
                                                 "= '%1' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                                      .arg(numero));
        escaneosLectura(rutaImagenes, numero, 120, qRgb(200, 10, 10), qRgb(90, 90, 90));
        const Coleccion lectura = c.sinCuenta ? sinCuenta(lecturaCLI004(numero)) : lecturaCLI004(numero);
        const QString aviso = DatosLectura::strAvisoNoGrabada(lectura);
        lectora()->documento(lectura);
        entregarPendientes();
        const int fila = grid()->MaxRows();
        ASSERT_EQ(celda(AltaMasiva::ColNumDoc, fila), numero);
        EXPECT_EQ(veces(kSinCuenta) > 0, c.sinCuenta);
        switch (c.fin) {
        case Fin::Guardada:
            ASSERT_GT(id(fila), 0);
            EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {id(fila)}), 1)
                << "the document is stored with its images";
            EXPECT_EQ(escaneos(), QStringList()) << "its scans went into the database";
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Talones")), antes + 1);
            break;
        case Fin::Cierre:
            ASSERT_EQ(id(fila), 0);
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            break;
        case Fin::Borrado:
            ASSERT_EQ(id(fila), 0);
            grid()->SetActiveCell(AltaMasiva::ColNumDoc, fila);
            grid()->setFocus();
            QTest::keyClick(grid(), Qt::Key_Delete);
            QApplication::processEvents();
            EXPECT_EQ(grid()->MaxRows(), fila - 1);
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            break;
        case Fin::ImporteTecleado:
            ASSERT_EQ(id(fila), 0);
            teclearImporte(fila, QStringLiteral("1234,50"));
            ASSERT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("1.234,50"));
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            break;
        }
        EXPECT_FALSE(w->isVisible());
        const bool refusada = c.fin != Fin::Guardada && c.fin != Fin::Borrado;
        EXPECT_EQ(veces(aviso), refusada ? 1 : 0) << aviso.toStdString();
        EXPECT_EQ(escaneos(), QStringList()) << "no scan is left without its document";
        if (c.almacenLleno) {
            EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Talones")), antes);
            gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
        }
        w.reset();
        dejarDeContestar();
    }
}

// The save has committed the row's document when a box of its upkeep (the
// auxiliary picture's rename failing) comes up, and the run ends under it:
// the closing window finds the row's document stored, neither stores it
// again nor refuses the read.
TEST_F(EscaneosDeLaLectura, TheRowKnowsItsDocumentBeforeAnyBoxOfItsSaveTheRunMayEndUnder)
{
    abrir();
    const QString numero = QStringLiteral("0000071");
    const qint64 siguiente = contar(QStringLiteral("SELECT max(IdTalon) + 1 FROM Talones"));
    escaneosLectura(rutaImagenes, numero, 120, qRgb(10, 200, 10), qRgb(90, 90, 90));
    // A picture left under the new document's id, whose saved name is taken
    // by something that cannot be replaced: its rename fails.
    const QDir dir(rutaImagenes);
    const QString suelta = QString::number(siguiente) + QStringLiteral(".jpg");
    QFile(dir.filePath(suelta)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("ANV2100") + numero + QString::number(siguiente) + QStringLiteral(".jpg")));
    bool bajoLaCaja = false;
    contestarTodo([&](const MsgBox::Shown& s) {
        if (!bajoLaCaja && s.text.startsWith(QStringLiteral("Error de acceso"))) {
            bajoLaCaja = true;
            w->close();
        }
    });
    const Coleccion lectura = lecturaCLI004(numero);
    lectora()->documento(lectura);
    entregarPendientes();
    EXPECT_TRUE(bajoLaCaja) << "the rename's box came up";
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = ?"), {numero}), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {siguiente}), 1);
    EXPECT_EQ(veces(DatosLectura::strAvisoNoGrabada(lectura)), 0) << "a stored read is not refused";
    EXPECT_EQ(escaneos(), QStringList{suelta}) << "the read's scans are stored, the picture left as it was";
}
