// Values that do not fit the send file stop the export before any file
// exists: the field is named and nothing is written or recorded.

#include "EnvioFixture.h"
#include "LineaEnvio.h"

namespace {

// Spoils one stored value at a time and checks that the export stops with a failure naming the
// field, leaving folders and history tables untouched. The fixture prepares a sound remittance 9
// and a remittance 10 whose document 101 the tests alter by SQL. Most tests then run the fixture's
// export, catch the failure and finish with the shared check that nothing was written. Where an
// export is meant to succeed, its files and history rows stay behind and must be cleared before
// the next case can be judged. The tests at the end build single lines directly and need no
// database.
class ExportacionRechazos : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("123")});
        // A second, sound remittance written before the faulty one would be
        // in the file if fields were checked only while writing.
        remesa(9, QStringLiteral("Sana"), QStringLiteral("ZVT"));
        cliente(QStringLiteral("OTRO"), QStringLiteral("Otro"));
        cuenta(2, QStringLiteral("00491500051234567891"), QStringLiteral("OTRO"));
        talon({.id = 91, .remesa = 9, .cuenta = 2, .numDoc = QStringLiteral("1")});
    }

    // Counts must be exactly zero, not merely unchanged, so this holds only in a test where no
    // earlier export has succeeded.
    void nadaEscrito()
    {
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
        EXPECT_TRUE(controles.incidencias.isEmpty());
    }
};

TEST_F(ExportacionRechazos, AValueWiderThanItsFieldIsRefusedWithTheFieldNamed)
{
    struct Caso {
        const char* nombre;
        // One or more statements separated by "; ", the text the loop splits on, so no literal
        // inside them may contain that pair.
        const char* sentencia;
        // Part of the failure's description, not the whole of it.
        const char* campo;
    };
    // SQLite's printf('%.36c', 'N') repeats the character, giving 36 letters N. The customer code
    // changes in two tables so that account 1 still belongs to its customer.
    const Caso casos[] = {
        {"customer code of 13", "UPDATE Clientes SET IdCliente = 'ABCDEFGHIJKLM' WHERE IdCliente = 'CLI'; "
                                "UPDATE Cuentas_Cliente SET IdCliente = 'ABCDEFGHIJKLM' WHERE IdCliente = 'CLI'",
         "código del cliente"},
        {"document number of 8", "UPDATE Talones SET NumDoc = '12345678' WHERE IdTalon = 101", "número de documento"},
        {"stamp indicator of 2", "UPDATE Talones SET IndCobroTimbre = 'SI' WHERE IdTalon = 101",
         "indicador de cobro de timbre"},
        {"name of 36", "UPDATE Clientes SET Nombre = printf('%.36c', 'N') WHERE IdCliente = 'CLI'", "nombre del cliente"},
        {"telephone of 10", "UPDATE Clientes SET Telefono = '1234567890' WHERE IdCliente = 'CLI'", "teléfono del cliente"},
        {"e-mail of 63", "UPDATE Clientes SET Email = printf('%.63c', 'e') WHERE IdCliente = 'CLI'", "correo electrónico del cliente"},
        {"reference of 13", "UPDATE Clientes SET Referencia = printf('%.13c', 'r') WHERE IdCliente = 'CLI'", "referencia del cliente"},
        {"remittance type of 4", "UPDATE Remesas SET IdTipo = 'ZVTX' WHERE IdRemesa = 10", "tipo de remesa"},
        {"reference 16 of 17", "UPDATE Remesas SET Referencia16 = printf('%.17c', 's') WHERE IdRemesa = 10",
         "referencia de 16 de la remesa"},
        {"concept of 51", "INSERT INTO Multireferencia VALUES (101, 1, 'F', printf('%.51c', 'k'), 5)",
         "concepto de la referencia"},
        {"invoice of 13", "INSERT INTO Multireferencia VALUES (101, 1, printf('%.13c', 'f'), 'C', 5)",
         "número de factura"},
        {"an accent that becomes two bytes is not one: 12 characters + euro",
         "UPDATE Clientes SET Referencia = printf('%.12c', 'r') || '€' WHERE IdCliente = 'CLI'", "referencia del cliente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Undoes each case's change, so that the next one starts from the rows of SetUp and is
        // refused for its own field alone.
        sql("SAVEPOINT caso");
        for (const QString& s : QString::fromUtf8(c.sentencia).split(QStringLiteral("; ")))
            gdbDatos->ejecutar(s);
        const Failure f = fallaCon([&] { exportar(QStringLiteral("9~10~")); });
        EXPECT_EQ(f.number(), ErrNum::InvalidCall);
        EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.campo))) << f.description().toStdString();
        // Two remittances are in the send, so the message must also point to the faulty one and
        // not to remittance 9.
        EXPECT_TRUE(f.description().contains(QStringLiteral("Remesa A"))) << f.description().toStdString();
        nadaEscrito();
        sql("ROLLBACK TO caso");
        // ROLLBACK TO undoes the changes but leaves the savepoint open; without the release they
        // would pile up, one per case.
        sql("RELEASE caso");
    }
}

TEST_F(ExportacionRechazos, AnEmptyProcessDateIsRefused)
{
    // No chosen date.
    fecha.clear();
    controles.fecha = QDate();
    Failure f = fallaCon([&] { exportar(QStringLiteral("10~")); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_TRUE(f.description().contains(QStringLiteral("fecha de proceso")));
    nadaEscrito();

    // A remittance that keeps its stored date, which is empty.
    fecha = QStringLiteral("16/03/2026");
    controles.fecha = QDate(2026, 3, 16);
    // With a valid chosen date restored, the refusal can now come only from the stored date, which
    // this due date brings into play.
    sql("UPDATE Talones SET FecVto = '2026-04-30' WHERE IdTalon = 101");
    f = fallaCon([&] { exportar(QStringLiteral("10~")); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_TRUE(f.description().contains(QStringLiteral("fecha de proceso")));
    nadaEscrito();
}

TEST_F(ExportacionRechazos, AnImageShorterThanItsRecordedSizeIsRefused)
{
    // Ten bytes stored against eleven recorded, one short. The opposite case, a field longer than
    // its size, is cut and sent, as the next test shows.
    imagenTalon(101, imagen(10), 11);
    const Failure f = fallaCon([&] { exportar(QStringLiteral("10~"), true); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_TRUE(f.description().contains(QStringLiteral("imagen del anverso")));
    nadaEscrito();
}

TEST_F(ExportacionRechazos, StoredFrontsOfEveryKindGiveTheirSizeRecordAndDataOrARefusal)
{
    // The stored field and the recorded size as the table may hold them;
    // what the send says of each: the size of record 35 and the data
    // records' hexadecimal, or "rechazo".
    struct Caso {
        const char* nombre;
        // Pasted into the INSERT as Latin-1, which matters for 'ñ': its two source bytes C3 B1
        // become two characters, stored as C3 83 C2 B1. A recorded size of 2 then sends C383.
        const char* campo; // SQL of the field
        // NULL counts as 0, text '2' as 2 and 2.4 as 2. With size 0 no data record is expected,
        // whatever the field holds, which is why 1.5 passes with 0 while 12345 is refused with 5.
        const char* tamano; // SQL of the recorded size
        // The nine digits of the size, then the hexadecimal of the bytes sent: 'ab' with size 2
        // gives "000000002 6162". The 5 after "rechazo" is the failure's number.
        const char* esperado;
    };
    const Caso casos[] = {
        {"no field", "NULL", "3", "rechazo 5"},
        {"no field, no size", "NULL", "NULL", "000000000"},
        {"no size", "x'414243'", "NULL", "000000000"},
        {"empty field", "x''", "0", "000000000"},
        {"text field", "'ab'", "2", "000000002 6162"},
        {"text field of two-byte letters", "'ñ'", "2", "000000002 C383"},
        {"number field", "12345", "5", "rechazo 5"},
        {"field longer than its size", "x'0102030405'", "2", "000000002 0102"},
        {"field shorter than its size", "x'0102'", "3", "rechazo 5"},
        {"size as text", "x'0A0B'", "'2'", "000000002 0A0B"},
        {"size as a real number", "x'0A0B0C'", "2.4", "000000002 0A0B"},
        {"real field, size 0", "1.5", "0", "000000000"},
        {"field longer than the records can hold, its size small", "zeroblob(540000)", "3", "000000003 000000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql("DELETE FROM Imagenes_Talones");
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV) VALUES (101, %1, %2)")
                               .arg(QLatin1String(c.campo), QLatin1String(c.tamano)));
        QByteArray visto;
        try {
            // An export that returns no value leaves visto empty, which matches no expected text,
            // so it fails the case instead of passing unseen.
            if (exportar(QStringLiteral("10~"), true).has_value()) {
                for (const QByteArray& linea : leer(ficheroExport).split('\n')) {
                    // The size is nine characters from offset 73 of record 35. The data of record
                    // 36 is 108 characters from offset 42, two per byte and so 54 bytes a record;
                    // trimming drops the blanks that fill a short one.
                    if (linea.startsWith("35"))
                        visto += linea.mid(73, 9) + ' ';
                    else if (linea.startsWith("36"))
                        visto += linea.mid(42, 108).trimmed() + ' ';
                }
            }
        } catch (const Failure& f) {
            visto = "rechazo " + QByteArray::number(int(f.number()));
        }
        EXPECT_EQ(visto.trimmed().toStdString(), c.esperado);
        // A case that was sent leaves a file, its copy and history rows, so folders and tables are
        // emptied for the next. The rows that refer to Historicos are deleted before it.
        QDir(carpetaExport).removeRecursively();
        QDir(carpetaHist).removeRecursively();
        QDir().mkpath(carpetaExport);
        QDir().mkpath(carpetaHist);
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
    }
}

TEST_F(ExportacionRechazos, TheStoredFrontSizesReadOncePerRemittanceAreEachDocumentsOwn)
{
    // Document 101 has no image row; the others hold each kind of field.
    const char* campos[] = {"NULL", "x''", "x'414243'", "'ab'", "'ñü'", "12345", "1.5", "zeroblob(600000)"};
    qint64 id = 102;
    for (const char* campo : campos) {
        talon({.id = id, .remesa = 10, .cuenta = 1, .numDoc = QString::number(id)});
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV) VALUES (?, %1, 3)")
                               .arg(QString::fromUtf8(campo)),
                           {id});
        ++id;
    }
    talon({.id = id, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("9"), .estado = 2});
    imagenTalon(id, imagen(7), 7);
    imagenTalon(91, imagen(5), 5); // another remittance's
    remesa(12, QStringLiteral("Ajena"), QStringLiteral("ZVT"), nulo(), QString(), QString(), QStringLiteral("B99"));
    talon({.id = 121, .remesa = 12, .cuenta = 1, .numDoc = QStringLiteral("21")});
    imagenTalon(121, imagen(4), 4);

    // One query result for the whole remittance, compared below with the length read for each
    // document singly.
    const QHash<qint64, qint64> guardados = CExportImport::anversosRemesa(10);
    qsizetype conFila = 0;
    for (qint64 t = 101; t <= id; ++t) {
        const qint64 propio =
            gdbDatos->longitudBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), t);
        // A document absent from the hash reads as -1, so it agrees only when the single reading
        // gives -1 too.
        EXPECT_EQ(guardados.value(t, -1), propio) << t;
        conFila += propio >= 0 ? 1 : 0;
    }
    // The loop looks only at known documents; the equal count proves that the hash has no further
    // entry, such as document 91 of remittance 9.
    EXPECT_EQ(guardados.size(), conFila);
    EXPECT_EQ(guardados.value(109, -1), 600000);
    // 'ñü' is two letters but four bytes in UTF-8, so the length is counted in bytes.
    EXPECT_EQ(guardados.value(106, -1), 4);
    // Document 121 does have an image of 4 bytes, yet nothing is returned for its remittance.
    EXPECT_TRUE(CExportImport::anversosRemesa(12).isEmpty());
}

TEST_F(ExportacionRechazos, AnImageNeedingMoreThan9999DataRecordsIsRefusedBeforeWriting)
{
    // 9999 records of 54 bytes carry 539946 bytes; one byte more needs record 10000. Stored and
    // recorded sizes agree, so only the number of records can cause the refusal.
    imagenTalon(101, imagen(9999 * 54 + 1), 9999 * 54 + 1);
    const Failure f = fallaCon([&] { exportar(QStringLiteral("10~"), true); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_TRUE(f.description().contains(QStringLiteral("secuencia")));
    nadaEscrito();
}

TEST_F(ExportacionRechazos, ADocumentOfAmountZeroIsRefusedBeforeWriting)
{
    sql("UPDATE Talones SET Importe = 0 WHERE IdTalon = 101");
    const Failure f = fallaCon([&] { exportar(QStringLiteral("9~10~")); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_EQ(f.description(), QStringLiteral("Llamada a procedimiento o argumento no válidos. Importe no válido: "
                                              "documento 123 '0.00', remesa Remesa A"));
    nadaEscrito();

    // An inactive one is not sent, so it does not stop the send.
    sql("UPDATE Talones SET Estado = 2 WHERE IdTalon = 101");
    // The amount is still 0; only the state has changed since the refusal.
    EXPECT_TRUE(exportar(QStringLiteral("9~10~")).has_value());
}

// A declared amount is a sum, never capped: one above the largest amount a
// document may hold is read and sent, since the file never carries it; a
// block sum wider than the footer's field is refused, naming the remittance.
TEST_F(ExportacionRechazos, ADeclaredAmountAboveTheDocumentLimitIsSentAndAWideBlockSumRefused)
{
    sql("UPDATE Remesas SET Importe = ? WHERE IdRemesa = 10", {qint64(Importe::kMaximoCentimos) * 1000 + 7});
    const auto r = exportar(QStringLiteral("9~10~"));
    ASSERT_TRUE(r.has_value());
    // One document from each remittance, so the declared amount kept neither out.
    EXPECT_EQ(r->Talones, 2);
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 2);

    // Forgets the successful send, so that both remittances are unsent again for the second half.
    sql("DELETE FROM Remesas_Historico");
    sql("DELETE FROM Historicos");
    // 120 documents of 13 digits: 16 digits of sum.
    for (qint64 id = 200; id < 320; ++id)
        talon({.id = id, .remesa = 10, .cuenta = 1, .numDoc = QString::number(id), .centimos = 9999999999999});
    // 120 times 9999999999999 is 1199999999999880, one digit more than 15, though each amount
    // alone fits its 13 digits. The folders still hold the first send, so nadaEscrito() cannot be
    // used here.
    const Failure f = fallaCon([&] { exportar(QStringLiteral("9~10~")); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_TRUE(f.description().contains(QStringLiteral("suma de importes del bloque"))) << f.description().toStdString();
    EXPECT_TRUE(f.description().endsWith(QStringLiteral(", remesa Remesa A"))) << f.description().toStdString();
}

TEST(LineaEnvioCampos, AmountsWiderThanTheirFieldAreRefusedNotCut)
{
    // Exactly 15 digits fit. The amount starts at offset 4, so the next free position is 4 + 15 =
    // 19.
    EXPECT_EQ(LineaEnvio("40").importe(Importe::deCentimos(123456789012345), 15, "suma").posicion(), 19);
    // Fourteen digits for a field of 13; cutting one would send a different amount without notice.
    EXPECT_THROW(LineaEnvio("20").importe(Importe::deCentimos(99999999999999), 13, "importe"), Failure);
    EXPECT_THROW(LineaEnvio("20").importe(Importe::deCentimos(-1), 13, "importe"), Failure);
    EXPECT_EQ(LineaEnvio("20").importe(Importe::deCentimos(1250), 13, "importe").cerrar().mid(4, 13),
              QByteArray("0000000001250"));
}

TEST(LineaEnvioCampos, ControlCharactersBecomeBlanksAndForeignCharactersOneQuestionMark)
{
    // Each control character gives its own blank, so \r\n becomes two and the text keeps its
    // length.
    EXPECT_EQ(LineaEnvio::codificar(QStringLiteral("a\tb\r\nc")), QByteArray("a b  c"));
    // The euro sign is the single byte 80, as in Windows-1252. The emoji takes two UTF-16 units in
    // a QString but must still give one question mark.
    EXPECT_EQ(LineaEnvio::codificar(QStringLiteral("€Ω😀")), QByteArray("\x80??"));
}

} // namespace
