// What an export records, and what a cancel or a failure leaves behind.

#include "EnvioFixture.h"
#include "VariablesGlobales.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Exports a few small remittances and checks the three places a send leaves its traces: the export
// folder, the history folder, and the rows and process dates of the database. SetUp gives the
// tests the same data; a test then changes it, hooks `controles.alProcesar` or installs a trigger
// before calling `exportar`. The hook runs inside the export, while documents are being processed,
// so it can cancel the export or change data under it. A send that completes must leave both files
// and its rows, and one that is cancelled or fails must leave neither.
class ExportacionHistorico : public EnvioTest {
protected:
    // The base fixture must be set up first, since the rows go into the database it provides.
    // Cheque ids are ten times the remittance, so 10, 11 and 12 hold cheques 100, 110 and 120,
    // which leaves room for a test to add 101 between them.
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        for (qint64 r : {10, 11, 12}) {
            remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"));
            talon({.id = r * 10, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
        }
    }
    // The remittances recorded as sent, sorted by id and not in the order of the send: "12~10~"
    // gives 10, 12. One recorded twice would appear twice, so comparing the whole list also
    // catches duplicates.
    static QStringList historicoDe()
    {
        QStringList ids;
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdRemesa FROM Remesas_Historico ORDER BY IdRemesa"));
        for (; !rs.Eof(); rs.MoveNext())
            ids << rs.value(0).toString();
        return ids;
    }
};

TEST_F(ExportacionHistorico, ACompletedSendIsCopiedRecordedAndReported)
{
    const auto r = exportar(QStringLiteral("12~10~"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(leer(ficheroHist), leer(ficheroExport));
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT FechaGeneracion, Descripcion FROM Historicos"));
    ASSERT_FALSE(h.Eof());
    EXPECT_EQ(h.value(0).toString(), QStringLiteral("2026-03-16"));
    EXPECT_EQ(h.value(1).toString(), ficheroHist);
    EXPECT_EQ(historicoDe(), QStringList({"10", "12"}));
    EXPECT_EQ(controles.incidencias, QStringLiteral("Exportación de datos concluída.\r\n"
                                                    "El fichero se generó satisfactoriamente\r\n"
                                                    "El fichero se generó satisfactoriamente en \r\n'")
                                         + ficheroExport + QStringLiteral("'\r\n"));
    EXPECT_EQ(controles.progreso.last(), 1000);
    EXPECT_EQ(controles.eventos, 2);
}

TEST_F(ExportacionHistorico, StaleAndForeignIdsWriteNoBlockAndAreReportedNotRecorded)
{
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('OTRA', 'Otra')");
    remesa(20, QStringLiteral("Ajena"), QStringLiteral("ZVT"), nulo(), QString(), QString(), QStringLiteral("OTRA"));
    ASSERT_TRUE(exportar(QStringLiteral("99~10~20~")).has_value());
    // The text 1056 stands once in the file and not after a line break, so a second block starting
    // a line with it, for 99 or 20, would fail one of the two counts.
    EXPECT_EQ(leer(ficheroExport).count("\r\n1056"), 0);
    EXPECT_EQ(leer(ficheroExport).count("1056"), 1);
    EXPECT_EQ(historicoDe(), QStringList({"10"}));
    // The missing ids are named in the order they were asked for, 99 before 20, with 10 left out.
    // The remittance of another Ordenante is reported just like the one that does not exist.
    EXPECT_TRUE(controles.incidencias.endsWith(
        QStringLiteral("No se registró en el histórico el envío de las remesas que ya no existen: 99, 20\r\n")))
        << controles.incidencias.toStdString();
}

TEST_F(ExportacionHistorico, ACancelLeavesNoFileAndRecordsNothing)
{
    controles.alProcesar = [](int vez) {
        if (vez == 1)
            gblnContinuarExportacion = false; // the window's cancel button
    };
    // A cancel is a normal return with `cancelada` set, not a Failure. The flag falls during the
    // first document, which still counts, hence one of the three expected.
    const auto r = exportar(QStringLiteral("10~11~12~"), false, QString(), false, 3);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->cancelada);
    EXPECT_EQ(r->Talones, 1);
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaHist), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
    EXPECT_EQ(controles.incidencias, QStringLiteral("Exportación Interrumpida por el Usuario.\r\n"));
    EXPECT_EQ(controles.progreso.last(), 1000);
}

TEST_F(ExportacionHistorico, HistoryRowsThatCannotBeWrittenFailTheExportAndTakeTheFilesAway)
{
    // A temporary trigger exists only for the connection that made it, so this fails the export's
    // insert only because the export writes through that same connection. ABORT makes the insert
    // itself fail, after which the files must be gone too.
    sql("CREATE TEMP TRIGGER sin_historico BEFORE INSERT ON Historicos BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(exportar(QStringLiteral("10~")), Failure);
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaHist), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
    EXPECT_TRUE(controles.incidencias.isEmpty());
}

TEST_F(ExportacionHistorico, AFailureWhileWritingLeavesNoFile)
{
    // Another workstation lengthens a name after the check.
    controles.alProcesar = [](int vez) {
        // SQLite's '%.40c' repeats the letter, giving a name of 40 characters. The change comes
        // while the first document is processed, so the export has already begun when it meets the
        // long name.
        if (vez == 1)
            sql("UPDATE Clientes SET Nombre = printf('%.40c', 'N')");
    };
    const Failure f = fallaCon([&] { exportar(QStringLiteral("10~11~")); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaHist), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
}

TEST_F(ExportacionHistorico, AFileThatCannotGrowOrACancelAmongLargeImagesLeavesNoFileAndNoRow)
{
    // About 1 MB of image records per remittance: several blocks are
    // written while the next documents are read.
    for (qint64 r : {10, 11, 12})
        imagenTalon(r * 10, imagen(539946), 539946);
    struct Caso {
        const char* nombre;
        rlim_t limite; // the largest file the process may write; 0: no limit
        // Also picks the outcome expected: true wants a returned result marked as cancelled, false
        // wants a thrown DiskFull.
        bool cancelar;
    };
    // With about 1 MB for each remittance, 100 KB runs out inside the first and 1500 KB inside the
    // second, when part of the file is already on disk.
    const Caso casos[] = {
        {"full at the first block", 100 * 1024, false},
        {"full in the middle", 1500 * 1024, false},
        {"cancelled after the first remittance", 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The hook acts when `vez` is 1, so the event count goes back to zero for each case.
        controles.eventos = 0;
        controles.alProcesar = [&c](int vez) {
            if (vez == 1 && c.cancelar)
                gblnContinuarExportacion = false;
        };
        rlimit antes{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
        // The default action of SIGXFSZ ends the process, and the test run with it.
        const auto senal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        if (c.limite) {
            // Only the soft limit is lowered. The hard one stays, so the process may raise the
            // soft limit again without privileges.
            const rlimit limite{c.limite, antes.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        }
        std::optional<Failure> fallo;
        std::optional<CExportImport::TotalesExportacion> r;
        try {
            r = exportar(QStringLiteral("10~11~12~"), true, QString(), false, 3);
        } catch (const Failure& f) {
            fallo = f;
        }
        // The limit holds for the whole process, not just for the send file, so it and the signal
        // handler are put back before the checks, where a failed ASSERT would leave the test.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);
        if (c.cancelar) {
            ASSERT_TRUE(r.has_value());
            EXPECT_TRUE(r->cancelada);
        } else {
            ASSERT_TRUE(fallo.has_value());
            EXPECT_EQ(fallo->number(), ErrNum::DiskFull);
            EXPECT_TRUE(fallo->description().startsWith(QStringLiteral("Disco lleno: '"))) << fallo->description().toStdString();
        }
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas WHERE FEmision IS NOT NULL"), 0);
    }
    // The same send, with room and no cancel, is written whole.
    controles.alProcesar = nullptr;
    ASSERT_TRUE(exportar(QStringLiteral("10~11~12~"), true, QString(), false, 3).has_value());
    // An image of 539946 bytes makes 9999 records of 54 bytes each (9999 × 54 = 539946), so three
    // remittances give 29997.
    EXPECT_EQ(leer(ficheroExport).count("\r\n36"), 3 * 9999);
    EXPECT_TRUE(leer(ficheroHist) == leer(ficheroExport));
}

TEST_F(ExportacionHistorico, ProgressCountsExportedDocumentsAgainstTheExpectedOnes)
{
    talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("5"), .estado = 2});
    // Two documents are expected but three active ones go out: 1 of 2 is 500, 2 of 2 is 1000, and
    // 3 of 2 would be 1500 but is held at 1000. The fifth value is the one set when the export
    // ends.
    ASSERT_TRUE(exportar(QStringLiteral("10~11~12~"), false, QString(), false, 2).has_value());
    // Documents 100 (1 of 2), 101 inactive (still 1), 110 (2), 120 (capped).
    EXPECT_EQ(controles.progreso, QList<int>({500, 500, 1000, 1000, 1000}));
}

TEST_F(ExportacionHistorico, ASendOfRemittancesAllDeletedMeanwhileIsRefusedAndKeepsNoFile)
{
    // With no remittance left to record, the text that a partly stale send only reports becomes
    // the failure itself.
    const Failure f = fallaCon([&] { exportar(QStringLiteral("99~98~")); });
    EXPECT_EQ(f.number(), 3021);
    EXPECT_EQ(f.description(),
              QStringLiteral("No se registró en el histórico el envío de las remesas que ya no existen: 99, 98"));
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaHist), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
    EXPECT_FALSE(controles.incidencias.contains(QStringLiteral("satisfactoriamente")));
}

TEST_F(ExportacionHistorico, AFailedExportLeavesTheProcessDatesAsTheyWere)
{
    struct Caso {
        const char* nombre;
        std::function<void(int)> alProcesar;
        const char* sentencia;
    };
    const Caso casos[] = {
        {"a value too long met while writing",
         [](int vez) {
             if (vez == 1)
                 sql("UPDATE Clientes SET Nombre = printf('%.40c', 'N')");
         },
         nullptr},
        {"history rows that cannot be written", nullptr,
         "CREATE TEMP TRIGGER sin_historico BEFORE INSERT ON Historicos BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The second case has no hook, so this assignment also removes the one the first case
        // left.
        controles.alProcesar = c.alProcesar;
        if (c.sentencia)
            sql(c.sentencia);
        EXPECT_THROW(exportar(QStringLiteral("10~11~")), Failure);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas WHERE FEmision IS NOT NULL"), 0);
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        // The first case makes no trigger, hence IF EXISTS. Both the trigger and the long name
        // must be undone, or the next export would fail for the wrong reason.
        sql("DROP TRIGGER IF EXISTS sin_historico");
        sql("UPDATE Clientes SET Nombre = 'Nombre'");
    }
    // A send stores them with its rows.
    controles.alProcesar = nullptr;
    ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
    // Two dates for 10 and 11; remittance 12 was not in the send and keeps none.
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas WHERE FEmision = '2026-03-16'"), 2);
}

} // namespace
