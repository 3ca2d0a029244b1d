// The main window's commands over a remittance whose send is still in
// progress (recorded, its send file not named yet): the purge's question
// counts only what it deletes.

#include "frmZVIFixture.h"

#include "CRemesasDB.h"
#include "ComandosPrincipal.h"
#include "EnviosEnCurso.h"
#include "FrmBackupFecha.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "Ventanas.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

class EnvioEnCursoPrincipal : public frmZVIFixture {
protected:
    // Counts the current company's remittances, those of type SR left out. It is taken before and
    // after the purge, and the difference must equal the number of ids the question named.
    static int remesas()
    {
        return gdbDatos
            ->consulta(QStringLiteral("SELECT COUNT(*) FROM Remesas WHERE IdOrdenante = ? AND IdTipo <> 'SR'"),
                       {gstrIdOrdenante})
            .value(0)
            .toInt();
    }
    /// Notes `id` as the remittance of a send still in progress.
    static void enCurso(double id)
    {
        EnviosEnCurso::Fila f;
        f.token = QStringLiteral("en-curso");
        f.fecha = Reloj::hoy();
        // The id goes through qint64 to be written as a whole number; QString::number on the
        // double itself would turn 1234567 into 1.23457e+06.
        f.remesas = QStringList{QString::number(qint64(id))};
        f.descripciones = QStringList{QStringLiteral("En curso")};
        TransaccionBD t;
        EnviosEnCurso::crearTabla(*gdbDatos);
        EnviosEnCurso::insertar(*gdbDatos, f);
        t.commit();
    }
};

TEST_F(EnvioEnCursoPrincipal, TheOptimizedBackupsQuestionLeavesOutASendInProgress)
{
    frmZVI::reiniciarComandos();
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    const QString fecha = FrmBackupFecha::textoFecha(Reloj::hoy());
    QList<double> ids;
    for (Recordset rs = CRemesasDB().GetRemesasMenorFecha(fecha); !rs.Eof(); rs.MoveNext())
        ids << rs.value(0).toDouble();
    // One remittance is marked as in progress and at least one more must be left to purge.
    ASSERT_GT(ids.size(), 1);
    // takeFirst also removes the id from the list, so ids now holds just what may be deleted. With
    // four found, the question must say three and the table must lose three rows.
    enCurso(ids.takeFirst());
    int sinEnviar = 0;
    for (const double id : ids)
        sinEnviar += CRemesasDB().GetRemesaHist(id) == 0 ? 1 : 0;
    const int antes = remesas();
    // The date is left as the window offers it, so the question can only match if the window opens
    // on Reloj::hoy().
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        QTest::mouseClick(static_cast<FrmBackupFecha&>(d).cmdxAceptar, Qt::LeftButton);
        return d.result();
    });
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, LoadResString(11410).arg(ids.size()).arg(fecha).arg(sinEnviar) + QStringLiteral("\r\n")
                              + LoadResString(10051));
        return vb::vbYes;
    });
    MsgBox::nextAnswer(vb::vbOK); // the backup's own report
    v.Menu(QStringLiteral("mnuHerram_CopiaSegurOpt"))->trigger();
    EXPECT_EQ(remesas(), antes - int(ids.size()));
}

} // namespace
