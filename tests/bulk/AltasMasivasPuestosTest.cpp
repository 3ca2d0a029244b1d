// The bulk-capture window against the database as others change it: a read
// whose scans cannot be stored, and a bag that another workstation
// distributes and sends while the window is open. The other workstation is
// a child process: this executable asked to run only
// AltasMasivasOtroPuesto.RemesarYEnviar with the database in its environment.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "CExportImport.h"
#include "Coleccion.h"
#include "RemesadoAutomatico.h"
#include "Reloj.h"
#include "VariablesGlobales.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

// Path of the database file, handed to the child process. Its presence also switches on
// AltasMasivasOtroPuesto.RemesarYEnviar: in an ordinary run of the whole executable it is unset
// and that test skips itself.
const char* const kVarBD = "ZVI_OTRO_PUESTO_BD";

// First column of the first row, read straight from the database and not from the grid. With no
// row it gives an invalid QVariant, which toLongLong() turns into 0 and toString() into an empty
// text.
QVariant valorBD(const QString& sql, const QVariantList& valores = {})
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs.Eof() ? QVariant() : rs.value(0);
}

class AltasMasivasPuestos : public AltasMasivasFixture {
protected:
    // Documents still in the bag, that is, whose IdRemesa is the bag's own. Distribution moves
    // them to other remittances, so the count falls to 0 though the rows remain in Talones.
    static qint64 enBolsa()
    {
        return valorBD(QStringLiteral("SELECT count(*) FROM Talones WHERE IdRemesa = ?"), {gstrIdRemesaSR.toLongLong()})
            .toLongLong();
    }
    /// The document as the other workstations see it: remittance, amount,
    /// and its remittance's declared amount.
    static QString documento(double idTalon)
    {
        // The three values are joined into one text, such as "12|7700|9500", so a single
        // comparison shows a change in any of them. The inner join gives "none" also when the
        // document exists but its remittance does not.
        Recordset rs;
        gobjConexion->openrecordset(rs,
                                    QStringLiteral("SELECT T.IdRemesa, T.Importe, R.Importe FROM Talones T "
                                                   "INNER JOIN Remesas R ON R.IdRemesa = T.IdRemesa WHERE T.IdTalon = ?"),
                                    {qint64(idTalon)});
        if (rs.Eof())
            return QStringLiteral("none");
        return rs.value(0).toString() + QLatin1Char('|') + rs.value(1).toString() + QLatin1Char('|')
               + rs.value(2).toString();
    }
    void escribir(const QString& nombre, const QByteArray& datos) const
    {
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    /// A good read of customer CLI004's account (2100 0400 4000000055).
    static Coleccion entrega(const QString& numero)
    {
        return lecturaCLI004(numero);
    }
    /// Another workstation distributes the bag and sends its remittances.
    void otroPuestoRemesaYEnvia()
    {
        // An ASSERT that fails here leaves only this helper, not the test that called it; the
        // caller's own check that the bag is empty is what stops it then.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child shares none of this process's globals, so the database, its key, the company,
        // the bag and both folders travel in the environment.
        env.insert(QString::fromLatin1(kVarBD), rutaBD);
        env.insert(QStringLiteral("ZVI_OTRO_PUESTO_CLAVE"), clave());
        env.insert(QStringLiteral("ZVI_OTRO_PUESTO_EMPRESA"), gstrIdOrdenante);
        env.insert(QStringLiteral("ZVI_OTRO_PUESTO_BOLSA"), gstrIdRemesaSR);
        env.insert(QStringLiteral("ZVI_OTRO_PUESTO_EXPORT"), carpeta.file(QStringLiteral("export")));
        env.insert(QStringLiteral("ZVI_OTRO_PUESTO_HIST"), carpeta.file(QStringLiteral("historico")));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        // The full test name keeps the child to that one test. Without the filter it would run the
        // whole suite, including the test that starts it.
        p.setArguments({QStringLiteral("--gtest_filter=AltasMasivasOtroPuesto.RemesarYEnviar")});
        // The child's own failure messages appear in this run's output; otherwise only its exit
        // code would tell of them.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        // This wait blocks, so the open window handles no events and still holds its old rows when
        // the child is done.
        ASSERT_TRUE(p.waitForFinished(120000));
        // The exit code means something only after a normal exit, hence this check first. A
        // skipped test also exits with 0, so the caller checks the bag and the history as well.
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0);
    }
};

} // namespace

TEST_F(AltasMasivasPuestos, AReadWhoseScansCannotBeStoredKeepsItsDocumentThroughTheClose)
{
    abrir();
    ASSERT_NE(lectora(), nullptr);
    const int antes = grid()->MaxRows();
    const qint64 guardados = enBolsa();
    // The reader left the front only.
    escribir(QStringLiteral("ANV21000000077.TIF"), "front");
    // The answer is queued before the read is delivered, because the box comes up during that
    // delivery.
    MsgBox::nextAnswer(vb::vbOK);
    lectora()->documento(entrega(QStringLiteral("0000077")));
    entregarPendientes();
    ASSERT_EQ(grid()->MaxRows(), antes + 1);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().text.startsWith(QStringLiteral("GrabarTalonSR() Error 53: ")));
    // The new document takes the last row, and an id above 0 shows that it was stored although its
    // scans were not.
    const double nuevo = id(antes + 1);
    EXPECT_GT(nuevo, 0);
    EXPECT_EQ(celda(AltaMasiva::ColImagen, antes + 1), QString()) << "its images are still to be stored";
    EXPECT_EQ(enBolsa(), guardados + 1);
    // Esc closes; leaving the row tries the images once more and says so.
    MsgBox::nextAnswer(vb::vbOK);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(enBolsa(), guardados + 1) << "the row is never lost";
    EXPECT_EQ(valorBD(QStringLiteral("SELECT NumDoc FROM Talones WHERE IdTalon = ?"), {qint64(nuevo)}).toString(),
              QStringLiteral("0000077"));
    EXPECT_EQ(valorBD(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"), {qint64(nuevo)}).toInt(),
              0);
    // The front scan stays on disk, since no image row took it in.
    EXPECT_TRUE(QFile::exists(QDir(rutaImagenes).filePath(QStringLiteral("ANV21000000077.TIF"))));
}

TEST_F(AltasMasivasPuestos, ADocumentAnotherWorkstationSentIsNeitherChangedNorDeletedAndLeavesTheGrid)
{
    abrir();
    ASSERT_EQ(grid()->MaxRows(), 2);
    // Both ids are noted now because rows shift: once row 1 goes, the second document is row 1.
    const double id1 = id(1);
    const double id2 = id(2);
    otroPuestoRemesaYEnvia();
    ASSERT_EQ(enBolsa(), 0) << "the other workstation distributed the bag";
    ASSERT_GT(valorBD(QStringLiteral("SELECT count(*) FROM Remesas_Historico")).toInt(), 0) << "and sent it";
    // Taken after the sending, so the later comparisons are with what was sent and not with what
    // the window had loaded.
    const QString enviado1 = documento(id1);
    const QString enviado2 = documento(id2);

    // The clerk retypes row 1's amount and leaves the row.
    teclearImporte(1, QStringLiteral("77,00"));
    MsgBox::nextAnswer(vb::vbOK);
    QTest::keyClick(grid(), Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().last().text.contains(QStringLiteral("ya no está en la bolsa"))) << shown().last().text.toStdString();
    EXPECT_EQ(shown().last().title, QStringLiteral("Alta Masiva de Documentos"));
    EXPECT_EQ(documento(id1), enviado1) << "the sent cheque stays as it was sent";
    EXPECT_EQ(enBolsa(), 0);
    // Retried for a while, as the row may leave the grid only after the key has been handled.
    QTRY_COMPARE(grid()->MaxRows(), 1);
    EXPECT_EQ(id(1), id2);

    // Delete on the other row: asked, then told; nothing is deleted.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    // Two answers, in the order the boxes come: Yes to the question, OK to the notice. With the
    // earlier box that makes the 3 expected below.
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::keyClick(grid(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(shown().size(), 3);
    EXPECT_TRUE(shown().last().text.contains(QStringLiteral("No se ha borrado"))) << shown().last().text.toStdString();
    EXPECT_EQ(documento(id2), enviado2);
    EXPECT_EQ(grid()->MaxRows(), 0);

    // Closing stores nothing either.
    w->close();
    EXPECT_EQ(documento(id1), enviado1);
    EXPECT_EQ(documento(id2), enviado2);
    EXPECT_EQ(enBolsa(), 0);
}

// The other workstation's side: distributes the bag and sends the new
// remittances, as the distribution and send windows do.
TEST(AltasMasivasOtroPuesto, RemesarYEnviar)
{
    if (qEnvironmentVariableIsEmpty(kVarBD))
        GTEST_SKIP() << "run only as the other workstation of AltasMasivasPuestos";
    // The clock fixed in the parent does not reach this process, so it is fixed again here;
    // grouping and sending then use the same day on every run.
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    // Set ahead of openConnection, which is given only the path.
    gstrPasswordBD = qEnvironmentVariable("ZVI_OTRO_PUESTO_CLAVE");
    ASSERT_TRUE(gobjConexion->openConnection(qEnvironmentVariable(kVarBD)));
    gstrIdOrdenante = qEnvironmentVariable("ZVI_OTRO_PUESTO_EMPRESA");
    gstrIdRemesaSR = qEnvironmentVariable("ZVI_OTRO_PUESTO_BOLSA");
    gstrDirExportacion = qEnvironmentVariable("ZVI_OTRO_PUESTO_EXPORT");
    gstrDirHistorico = qEnvironmentVariable("ZVI_OTRO_PUESTO_HIST");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    glngImporteTruncable = 30000;
    gintIdioma = 1;

    RemesadoAutomatico::Bolsa bolsa = RemesadoAutomatico::Cargar();
    ASSERT_FALSE(bolsa.documentos.empty());
    // Sorts in place, so it must come before Agrupar, which takes the documents in the order they
    // have here.
    RemesadoAutomatico::Ordenar(bolsa.documentos);
    const QDate hoy = Reloj::hoy();
    const std::vector<qint64> remesas = RemesadoAutomatico::Remesar(RemesadoAutomatico::Agrupar(bolsa.documentos, hoy), hoy);
    ASSERT_FALSE(remesas.empty());

    Recordset cuenta;
    gobjConexion->openrecordset(cuenta, QStringLiteral("SELECT IdCuenta FROM cuentas_ordenantes WHERE IdOrdenante = ?"),
                                {gstrIdOrdenante});
    ASSERT_FALSE(cuenta.Eof());
    Coleccion empresa{{QStringLiteral("IdOrdenante"), gstrIdOrdenante},
                      {QStringLiteral("IdCuenta"), cuenta.value(0).toString()}};
    QString lista;
    // Each id is followed by its mark, the last one too: 12 and 13 give "12~13~".
    for (qint64 r : remesas)
        lista += QString::number(r) + QLatin1Char('~');
    bool elegido = false;
    CExportImport motor;
    const auto totales = motor.Exportacion_global(empresa, lista, CExportImport::textoFecha(hoy), QString(), elegido,
                                                  qint32(bolsa.documentos.size()));
    // No totals and a cancelled export are separate outcomes; both must be ruled out before the
    // child may exit with 0.
    ASSERT_TRUE(totales.has_value());
    ASSERT_FALSE(totales->cancelada);
    gobjConexion->closeConnection();
}
