// Reads bulk capture refuses together as it goes (rows no save could store,
// reads still waiting in the reader) are named in one box, not one each.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "MsgBox.h"
#include "cConexion.h"

#include <QDir>

namespace {

class RechazosAlCerrarMasiva : public AltasMasivasFixture {};

TEST_F(RechazosAlCerrarMasiva, TheReadsRefusedAsTheWindowGoesAreNamedInOneBox)
{
    abrir();
    gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc = "
                                         "'0000077' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    contestarTodo();
    const QStringList numeros{QStringLiteral("0000077"), QStringLiteral("0000078"), QStringLiteral("0000079")};
    escaneosLectura(rutaImagenes, numeros.at(0), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
    lectora()->documento(lecturaCLI004(numeros.at(0)));
    entregarPendientes();
    ASSERT_EQ(id(grid()->MaxRows()), 0) << "the row is not stored";
    for (const QString& numero : numeros.mid(1)) {
        escaneosLectura(rutaImagenes, numero, 120, qRgb(180, 180, 180), qRgb(90, 90, 90));
        lectora()->documento(lecturaCLI004(numero));
    }
    const qsizetype antes = MsgBox::shown().size();
    w.reset();
    gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
    ASSERT_EQ(MsgBox::shown().size() - antes, 1) << "one box names them all";
    const QString texto = MsgBox::shown().constLast().text;
    qsizetype desde = 0;
    for (const QString& numero : numeros) {
        const qsizetype en = texto.indexOf(numero, desde);
        EXPECT_GE(en, desde) << numero.toStdString() << " named in the order read: " << texto.toStdString();
        desde = qMax(desde, en);
    }
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused reads' scans go";
}

} // namespace
