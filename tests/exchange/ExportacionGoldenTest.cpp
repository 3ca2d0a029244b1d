// The send file compared byte for byte with the expected files of
// tests/exchange/golden/ (written from the record tables by
// escribir_golden.py, which names the data each one is made of).

#include "CTalonesDB.h"
#include "EnvioFixture.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Fills the database with remittances, exports them and compares the whole send file with a golden
// file, or with a pinned SHA-256 where no golden file is used. The expected bytes depend on the
// rows each test inserts and on the fixture's date and company account, so a change to any of them
// needs new expected bytes. Beside the bytes, the tests check the totals returned, the process
// date stored back in Remesas, and that reference lines read per remittance equal those read per
// document. The last test checks only the letter derived from the reader's name.
class ExportacionGolden : public EnvioTest {
protected:
    // Five documents, of which three reach the file: 103 is not active and 104 has no account. The
    // other three differ in account length, contact data, due date and stamp value, so that filled
    // and empty fields both appear.
    void remesaCompleta()
    {
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"), nulo(), QStringLiteral("REF12"),
               QStringLiteral("Remesa ñ"));
        cliente(QStringLiteral("12345678z"), QStringLiteral("Ñúñez & Cía"), QStringLiteral("CLIREF"),
                QStringLiteral("91234567"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("12345678z"), QStringLiteral("ES45"));
        cliente(QStringLiteral("GENERICO"));
        cuenta(2, QStringLiteral("0049150005"), QStringLiteral("GENERICO"));
        // The reference mixes an en dash, a Greek letter, a character that takes two UTF-16 units
        // in a QString, and a tab; the golden file fixes what each becomes. The customer has no
        // name, which must not stop the export.
        cliente(QStringLiteral("CLI2"), QString(), QStringLiteral("Ref–Ω😀\tX"), QString(), QStringLiteral("600123456"),
                QStringLiteral("zoë@example.com"));
        cuenta(3, QStringLiteral("21000002110000000001"), QStringLiteral("CLI2"), QStringLiteral("ES07"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("123"), .chkDoc = QStringLiteral("4"),
               .codDoc = QStringLiteral("0100"), .ccDoc = QStringLiteral("5"), .centimos = 1250,
               .fecVto = QStringLiteral("2026-03-10"), .timbre = QStringLiteral("S")});
        // Position 2 is stored before position 1, so lines written in the order of insertion would
        // not match the golden file. The amounts cover zero and a negative value.
        referencia(101, 2, QStringLiteral("FACTURA00012"), QString(50, QLatin1Char('C')), 0);
        referencia(101, 1, QStringLiteral("F1"), QStringLiteral("Concepto uno"), -2510);
        // One cent: a document of amount 0 never reaches a send file.
        talon({.id = 102, .remesa = 10, .cuenta = 2, .numDoc = QStringLiteral("7654321"), .chkDoc = QStringLiteral("0"),
               .centimos = 1});
        talon({.id = 103, .remesa = 10, .cuenta = 2, .numDoc = QStringLiteral("9"), .estado = 2});
        talon({.id = 104, .remesa = 10, .cuenta = nulo(), .numDoc = QStringLiteral("8")});
        talon({.id = 105, .remesa = 10, .cuenta = 3, .numDoc = QStringLiteral("55"), .chkDoc = QStringLiteral("3"),
               .codDoc = QStringLiteral("0100"), .ccDoc = QStringLiteral("5"), .centimos = 123456789,
               .fecVto = QStringLiteral("2026-03-01"), .timbre = QStringLiteral("N")});
    }
};

TEST_F(ExportacionGolden, OneRemittanceWithContactReferencesAccentsAndLeftOutDocuments)
{
    remesaCompleta();
    const auto r = exportar(QStringLiteral("10~"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(mismosBytes(leer(ficheroExport), golden(QStringLiteral("remesa_completa"))));
    EXPECT_EQ(r->Talones, 3);
    // In cents, 123458040 in all: the documents left out add nothing to the total.
    EXPECT_EQ(r->Importe.centimos(), 1250 + 1 + 123456789);
    EXPECT_FALSE(r->cancelada);
}

// Document 201 is inactive and 202 has no account, so nothing can be exported, yet the export
// succeeds and still updates the remittance. The stored process date, 12 March, gives way to the
// chosen one, 16 March, although 201 falls due on 1 April: only documents that are exported may
// hold the date back.
TEST_F(ExportacionGolden, ARemittanceWithoutExportableDocumentsIsHeaderAndFooter)
{
    remesa(20, QStringLiteral("Sin documentos"), QStringLiteral("OEN"), QStringLiteral("2026-03-12"));
    cliente(QStringLiteral("GENERICO"));
    cuenta(2, QStringLiteral("0049150005"), QStringLiteral("GENERICO"));
    // An inactive document due after the chosen date does not keep the
    // stored process date.
    talon({.id = 201, .remesa = 20, .cuenta = 2, .numDoc = QStringLiteral("1"), .fecVto = QStringLiteral("2026-04-01"),
           .estado = 3});
    talon({.id = 202, .remesa = 20, .cuenta = nulo(), .numDoc = QStringLiteral("2")});
    ASSERT_TRUE(exportar(QStringLiteral("20~")).has_value());
    EXPECT_TRUE(mismosBytes(leer(ficheroExport), golden(QStringLiteral("cabecera_sola"))));
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT FEmision FROM Remesas WHERE IdRemesa = 20")).value(0).toString(),
              QStringLiteral("2026-03-16"));
}

// With 16 March chosen, remittance 31 has a document due on 20 March and keeps its stored 18
// March, while 30 has none due later and moves from 2 to 16 March. Remittance 31 is inserted first
// but named second, so the file must follow the list and not the order of insertion.
TEST_F(ExportacionGolden, SeveralRemittancesInTheGivenOrderAndTheProcessDateRule)
{
    cliente(QStringLiteral("GENERICO"));
    cuenta(2, QStringLiteral("0049150005"), QStringLiteral("GENERICO"));
    remesa(31, QStringLiteral("Segunda"), QStringLiteral("ZVN"), QStringLiteral("2026-03-18"));
    remesa(30, QStringLiteral("Primera"), QStringLiteral("ZVN"), QStringLiteral("2026-03-02"));
    talon({.id = 301, .remesa = 30, .cuenta = 2, .numDoc = QStringLiteral("1"), .chkDoc = QStringLiteral("1"),
           .centimos = 4000000});
    talon({.id = 311, .remesa = 31, .cuenta = 2, .numDoc = QStringLiteral("2"), .chkDoc = QStringLiteral("2"),
           .centimos = 3500000, .fecVto = QStringLiteral("2026-03-20")});
    const auto r = exportar(QStringLiteral("30~31~"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(mismosBytes(leer(ficheroExport), golden(QStringLiteral("varias_remesas"))));
    // A document due after the chosen date keeps the stored date, unchanged.
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT FEmision FROM Remesas WHERE IdRemesa = 31")).value(0).toString(),
              QStringLiteral("2026-03-18"));
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT FEmision FROM Remesas WHERE IdRemesa = 30")).value(0).toString(),
              QStringLiteral("2026-03-16"));
    EXPECT_EQ(r->Talones, 2);
    EXPECT_EQ(r->Importe.centimos(), 7500000);
}

TEST_F(ExportacionGolden, FrontImagesAtTheRecordAndChunkBoundaries)
{
    remesa(40, QStringLiteral("Imágenes"), QStringLiteral("ZVT"));
    cliente(QStringLiteral("GENERICO"));
    cuenta(2, QStringLiteral("0049150005"), QStringLiteral("GENERICO"));
    // Sizes in bytes: 54 and 55 are neighbours, and 16385 is 16384 + 1. With -1 the document gets
    // no image row at all; with 0 it has a row whose recorded size is zero, though the field still
    // holds bytes.
    const std::pair<const char*, int> casos[] = {{"401", 54}, {"402", 55}, {"403", 16385}, {"404", -1}, {"405", 0}};
    qint64 id = 401;
    for (const auto& [numero, bytes] : casos) {
        talon({.id = id, .remesa = 40, .cuenta = 2, .numDoc = QString::fromLatin1(numero)});
        if (bytes >= 0)
            // The stored field may hold more than its recorded size.
            imagenTalon(id, imagen(bytes) + QByteArray("sobra"), bytes);
        // Advances for the document without image too, so that the id stays equal to the document
        // number.
        ++id;
    }
    ASSERT_TRUE(exportar(QStringLiteral("40~"), true).has_value());
    EXPECT_TRUE(mismosBytes(leer(ficheroExport), golden(QStringLiteral("imagenes"))));

    // Without images no image record is written.
    ASSERT_TRUE(exportar(QStringLiteral("40~")).has_value());
    // The line break before the digits ties the search to the start of a record, so the same
    // digits inside another field do not count.
    EXPECT_FALSE(leer(ficheroExport).contains("\r\n3556"));
}

TEST_F(ExportacionGolden, LargeImagesOfOddSizesAcrossManyWriteBlocksAreWrittenWhole)
{
    // Several megabytes of image records: the files are written in many
    // blocks, whose ends fall inside records and between remittances.
    cliente(QStringLiteral("GENERICO"));
    cuenta(2, QStringLiteral("0049150005"), QStringLiteral("GENERICO"));
    // 262143 and 262145 lie on either side of 262144, and 54 * 4855 is an exact multiple of 54
    // where the others are mostly not. The sizes add up to 1675618 bytes for each remittance,
    // 3351236 for the two.
    const int tamanos[] = {0, 1, 53, 262143, -1, 262145, 16384 * 3 + 7, 539946, 300001, 54 * 4855};
    qint64 id = 601;
    for (const qint64 r : {60, 61}) {
        remesa(r, QStringLiteral("Grandes %1").arg(r), QStringLiteral("ZVT"));
        for (const int bytes : tamanos) {
            talon({.id = id, .remesa = r, .cuenta = 2, .numDoc = QString::number(id)});
            if (bytes >= 0) {
                // Each image differs, so a block out of its place shows.
                QByteArray datos = imagen(bytes);
                // The ids run from 601 to 620, whose low bytes are 89 to 108, all different. Two
                // images of the same size in remittances 60 and 61 therefore differ in every byte.
                for (char& c : datos)
                    c = char(c ^ char(id));
                imagenTalon(id, datos, bytes);
            }
            ++id;
        }
    }
    ASSERT_TRUE(exportar(QStringLiteral("60~61~"), true).has_value());
    const QByteArray envio = leer(ficheroExport);
    // Pinned from the export that wrote every block from its reading thread.
    EXPECT_EQ(envio.size(), 9440416);
    EXPECT_EQ(QCryptographicHash::hash(envio, QCryptographicHash::Sha256).toHex().toStdString(),
              "81a70be77780fd5fbe416e02344e380c016907360d1b192cd1c539a308a47bc5");
    // The history copy must hold the same bytes as the send file, images included.
    EXPECT_TRUE(leer(ficheroHist) == envio);
}

// referenciasRemesa gives the lines of a whole remittance keyed by document. They are compared
// with what GetMultireferenciasTalon gives for each document, so the two queries must agree on
// order, on values and on which lines belong.
TEST_F(ExportacionGolden, TheReferenceLinesReadOncePerRemittanceAreEachDocumentsOwnInPositionOrder)
{
    cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
    cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"));
    remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
    remesa(11, QStringLiteral("Otra"), QStringLiteral("ZVT"));
    remesa(12, QStringLiteral("Ajena"), QStringLiteral("ZVT"), nulo(), QString(), QString(), QStringLiteral("B99"));
    talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("1")}); // no line
    talon({.id = 102, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("2")});
    referencia(102, 1, QStringLiteral("F1"), QStringLiteral("Único"), 125);
    talon({.id = 103, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("3")});
    for (int pos = 1; pos <= 4; ++pos)
        referencia(103, pos, QStringLiteral("F%1").arg(pos), QStringLiteral("Concepto %1").arg(pos), -pos);
    // Stored out of position order.
    talon({.id = 104, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("4")});
    // With position 5 added below, document 104 has five lines, expected as 1, 2, 3, 5, 7: the
    // order is that of the position, and gaps in the numbering are kept.
    for (const int pos : {3, 1, 7, 2})
        referencia(104, pos, QStringLiteral("G%1").arg(pos), QStringLiteral("ñ"), pos * 100);
    // A line whose fields are all NULL still counts as a line and must not be dropped.
    sql("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES (104, 5, NULL, NULL, NULL)");
    // Documents the file leaves out still have their own lines.
    talon({.id = 105, .remesa = 10, .cuenta = nulo(), .numDoc = QStringLiteral("5")});
    referencia(105, 1, QStringLiteral("H"), QStringLiteral("Sin cuenta"), 1);
    talon({.id = 106, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("6"), .estado = 2});
    referencia(106, 2, QStringLiteral("I"), QStringLiteral("Inactivo"), 2);
    talon({.id = 111, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("11")});
    referencia(111, 1, QStringLiteral("J"), QStringLiteral("Otra remesa"), 3);
    talon({.id = 121, .remesa = 12, .cuenta = 1, .numDoc = QStringLiteral("21")});
    referencia(121, 1, QStringLiteral("K"), QStringLiteral("Otra empresa"), 4);
    // Its document does not exist, so the line must turn up under no remittance.
    referencia(999, 1, QStringLiteral("L"), QStringLiteral("Sin documento"), 5);

    // Writes each value with its type, since two values of different types may print the same text
    // and still compare as different.
    const auto describir = [](const QList<CExportImport::LineaReferencia>& lineas) {
        QStringList d;
        for (const auto& l : lineas)
            for (const QVariant& v : {l.Posicion, l.NumFact, l.Concepto, l.Importe})
                d << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
        return d.join(QLatin1Char(' ')).toStdString();
    };
    for (const qint64 r : {10, 11}) {
        SCOPED_TRACE(r);
        const auto lineas = CExportImport::referenciasRemesa(double(r));
        // Takes every document of the remittance, with no filter on state or account, as inactive
        // ones and those without account must have their lines too.
        QList<qint64> talones;
        for (Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE IdRemesa = ?"), {r});
             !rs.Eof(); rs.MoveNext())
            talones << rs.value(0).toLongLong();
        qsizetype conLineas = 0;
        for (const qint64 t : talones) {
            QList<CExportImport::LineaReferencia> propias;
            for (Recordset rs = CTalonesDB().GetMultireferenciasTalon(double(t), 0); !rs.Eof(); rs.MoveNext())
                propias.append({rs.value(QStringLiteral("Posicion")), rs.value(QStringLiteral("NumFact")),
                                rs.value(QStringLiteral("Concepto")), rs.value(QStringLiteral("Importe"))});
            // value() gives an empty list for a key that is not there, so document 101, which has
            // no lines, matches on both sides.
            EXPECT_TRUE(lineas.value(t) == propias)
                << t << "\n batched:      " << describir(lineas.value(t)) << "\n per document: " << describir(propias);
            conLineas += propias.isEmpty() ? 0 : 1;
        }
        // Catches keys that belong to no document of the remittance, which the loop above would
        // not see. For remittance 10 it is 5: six documents less 101.
        EXPECT_EQ(lineas.size(), conLineas);
    }
    EXPECT_EQ(CExportImport::referenciasRemesa(10).value(104).size(), 5);
    // Another company's remittance gives none.
    EXPECT_TRUE(CExportImport::referenciasRemesa(12).isEmpty());
    // Nor does a remittance this test never creates: the result is empty, not an error.
    EXPECT_TRUE(CExportImport::referenciasRemesa(13).isEmpty());

    ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
    const QByteArray envio = leer(ficheroExport);
    // Pinned from the export that read each document's lines on their own.
    EXPECT_EQ(QCryptographicHash::hash(envio, QCryptographicHash::Sha256).toHex().toStdString(), "beb3f1a4dd103d40f956a757112321e6395430ec38305161390b6dcd7f7d0e49");
    // One text from the last line of a document with four, one from the second remittance, and one
    // that must be absent because its document is inactive.
    EXPECT_TRUE(envio.contains("Concepto 4") && envio.contains("Otra remesa") && !envio.contains("Inactivo"));
}

// A field written one position too long or too short would shift what follows it in the record,
// which the comparison of bytes shows.
TEST_F(ExportacionGolden, EveryFieldAtItsWidestFillsItsPositionsExactly)
{
    const QString empresa = QStringLiteral("ABCDEFGHIJ");
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, 'MAXIMA')", {empresa});
    sql("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, IBAN) VALUES ('30010002339876543210', ?, 'ES98')",
        {empresa});
    // The new company must be the current one before exporting, since remittances of another
    // company are not read: the reference lines of one come back empty.
    gstrIdOrdenante = empresa;
    cuentaEmpresa = QStringLiteral("30010002339876543210");
    remesa(50, QStringLiteral("Máximos"), QStringLiteral("OET"), nulo(), QString(12, QLatin1Char('R')),
           QString(16, QLatin1Char('S')), empresa);
    cliente(QStringLiteral("ABCDEFGHIJKL"), QString(35, QLatin1Char('N')), QString(12, QLatin1Char('T')),
            QStringLiteral("123456789"), QStringLiteral("987654321"), QString(50, QLatin1Char('e')) + QStringLiteral("@example.com"));
    cuenta(5, QStringLiteral("01824321221111111111"), QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ES76"));
    talon({.id = 501, .remesa = 50, .cuenta = 5, .numDoc = QStringLiteral("9999999"), .chkDoc = QStringLiteral("9"),
           .codDoc = QStringLiteral("0300"), .ccDoc = QStringLiteral("7"), .centimos = Importe::kMaximoCentimos,
           .fecVto = QStringLiteral("2026-12-31"), .timbre = QStringLiteral("X")});
    // The largest amount with a minus sign, so the sign has to fit beside the widest number.
    referencia(501, 1, QString(12, QLatin1Char('F')), QString(50, QLatin1Char('K')), -Importe::kMaximoCentimos);
    // The chosen date is held twice, as text and as a QDate, and both are set to the same day.
    // Document 501 falls due on that day, not after it.
    fecha = QStringLiteral("31/12/2026");
    controles.fecha = QDate(2026, 12, 31);
    ASSERT_TRUE(exportar(QStringLiteral("50~")).has_value());
    EXPECT_TRUE(mismosBytes(leer(ficheroExport), golden(QStringLiteral("maximos"))));
}

TEST_F(ExportacionGolden, TheReaderLetterFollowsTheRegistryValueUpperCased)
{
    const std::pair<const char*, const char*> casos[] = {
        {"", "S"},
        {"Lectora de cheques con imagenes masivo", "M"},
        {"LECTORA DE CHEQUES CON IMAGENES", "I"},
        {"lectora de cheques con imagenes masivo excella", "E"},
        {"Simulador", "N"},
    };
    for (const auto& [valor, letra] : casos)
        EXPECT_EQ(CExportImport::LetraLectora(QString::fromUtf8(valor)), QString::fromLatin1(letra)) << valor;
}

} // namespace
