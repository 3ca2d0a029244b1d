// Reads bulk capture refuses together as it goes (rows no save could store,
// reads still waiting in the reader) are named in one box, not one each.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "MsgBox.h"
#include "cConexion.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

class RechazosAlCerrarMasiva : public AltasMasivasFixture {};

// A read whose row no save could store, then two reads still waiting in the
// reader as the window goes: destroyed, or closed under a box (the
// countdown ended the run under his delete question). One box names them
// all, in the order read.
TEST_F(RechazosAlCerrarMasiva, TheReadsRefusedAsTheWindowGoesAreNamedInOneBox)
{
    for (const bool bajoCaja : {false, true}) {
        SCOPED_TRACE(bajoCaja ? "closed under a box" : "destroyed");
        abrir();
        gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc = "
                                             "'0000077' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        // Every box answered with its default; the delete question, if he
        // asks it, closes the window under it and is answered No.
        auto respuesta = std::make_shared<MsgBox::Respuesta>();
        *respuesta = [this, debil = std::weak_ptr<MsgBox::Respuesta>(respuesta)](const MsgBox::Shown& s) {
            if (auto yo = debil.lock())
                MsgBox::nextAnswer(*yo);
            if (!s.text.startsWith(QStringLiteral("Se eliminará")))
                return s.defaultButton;
            w->close();
            return int(vb::vbNo);
        };
        MsgBox::nextAnswer(*respuesta);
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
        if (bajoCaja) {
            grid()->SetActiveCell(AltaMasiva::ColNumDoc, 1);
            grid()->setFocus();
            QTest::keyClick(grid(), Qt::Key_Delete);
            ASSERT_TRUE(w->isHidden()) << "closed under the question";
        }
        const qsizetype hasta = MsgBox::shown().size();
        w.reset();
        gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
        respuesta.reset();
        const auto nombra = [&numeros](const MsgBox::Shown& s) { return s.text.contains(numeros.at(1)); };
        const qsizetype listas = std::count_if(MsgBox::shown().cbegin() + antes, MsgBox::shown().cend(), nombra);
        ASSERT_EQ(listas, 1) << "one box names them all";
        const QString texto = std::find_if(MsgBox::shown().cbegin() + antes, MsgBox::shown().cend(), nombra)->text;
        if (bajoCaja) {
            EXPECT_LE(MsgBox::shown().size(), hasta) << "named as the window closed";
        }
        qsizetype desde = 0;
        for (const QString& numero : numeros) {
            const qsizetype en = texto.indexOf(numero, desde);
            EXPECT_GE(en, desde) << numero.toStdString() << " named in the order read: " << texto.toStdString();
            desde = qMax(desde, en);
        }
        EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused reads' scans go";
        MsgBox::reset();
    }
}

} // namespace
