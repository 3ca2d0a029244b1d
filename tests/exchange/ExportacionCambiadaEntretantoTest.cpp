// Another workstation changes a remittance's documents while this export
// writes its send file: a remittance recorded as sent must be the one the
// file carries, or a document would count as sent and never reach the bank.

#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <cstring>
#include <functional>

namespace {

// Changes the database once an export has written its files, and checks that the export notices.
// The step hook CExportImport::alPaso makes the change at the step "escrito"; the export must then
// refuse, name the remittances changed, and leave no send file and no recorded send. The change
// stays in the database, so a second export without the hook must carry the new values. A change
// to remittances outside the selection must let the send go on. Cases of one test share a
// database, so each must leave it as the next expects.
class ExportacionCambiadaEntretanto : public ExportacionConHijas {
protected:
    /// An export of 10 and 11 with `cambio` made once the files are written.
    Intento exportarCambiando(const std::function<void()>& cambio)
    {
        // The hook stays set after this call and holds `cambio` by reference, so it is emptied
        // before returning; left in place, a later export would call through a dead reference.
        CExportImport::alPaso() = [&cambio](const char* paso) {
            // Other steps come through the same hook. A change made at an earlier one could be
            // read into the file, leaving nothing to refuse.
            if (std::strcmp(paso, "escrito") == 0)
                cambio();
        };
        Intento intento = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        return intento;
    }
};

TEST_F(ExportacionCambiadaEntretanto, AChangedRemittanceIsNotSentAndTheNextGenerarSendsItAsItIsNow)
{
    struct Caso {
        const char* nombre;
        // May be empty, hence the test before the call: calling an empty std::function throws.
        std::function<void()> antes; // before the export
        std::function<void()> cambio;
        // Fills one placeholder of the text, so with two names the literal itself holds the quotes
        // and comma between them.
        const char* remesas;         // as told
        bool varias;
    };
    // The cases reach the file by different ways: the document's row, its account, the customer,
    // the reference lines, the remittance's header and the company's account. A value both
    // remittances use must name both.
    const Caso casos[] = {
        {"a document added", {},
         [] { talon({.id = 50, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("50")}); }, "Remesa 10", false},
        {"an amount changed", {}, [] { sql("UPDATE Talones SET Importe = 101 WHERE IdTalon = 11"); }, "Remesa 11", false},
        {"a document moved to another remittance", {},
         [] { sql("UPDATE Talones SET IdRemesa = 13 WHERE IdTalon = 10"); }, "Remesa 10", false},
        {"a document made active",
         [] { talon({.id = 51, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("51"), .estado = 0}); },
         [] { sql("UPDATE Talones SET Estado = 1 WHERE IdTalon = 51"); }, "Remesa 11", false},
        {"one deleted, another's amount changed", {},
         [] {
             // Remittance 10 gains one document and loses another, so a count of its documents
             // alone would show no change.
             talon({.id = 53, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("53")});
             sql("DELETE FROM Talones WHERE IdTalon = 10");
             sql("UPDATE Talones SET Importe = 1 WHERE IdTalon = 11");
         },
         "Remesa 10', 'Remesa 11", true},
        {"a due date changed", {}, [] { sql("UPDATE Talones SET FecVto = '2026-03-02' WHERE IdTalon = 11"); },
         "Remesa 11", false},
        {"a document number changed", {}, [] { sql("UPDATE Talones SET NumDoc = '99' WHERE IdTalon = 10"); },
         "Remesa 10", false},
        {"a document given another debtor's account", [] { cuenta(2, QStringLiteral("21000418450200051332"), QStringLiteral("CLI")); },
         [] { sql("UPDATE Talones SET IdCuentaCliente = 2 WHERE IdTalon = 11"); }, "Remesa 11", false},
        {"the debtor's account number changed", {},
         [] { sql("UPDATE Cuentas_Cliente SET Cuenta = '21000418450200051332' WHERE IdCuentaCliente = 1"); },
         "Remesa 10', 'Remesa 11", true},
        {"the customer's name changed", {}, [] { sql("UPDATE Clientes SET Nombre = 'Otro' WHERE IdCliente = 'CLI'"); },
         "Remesa 10', 'Remesa 11", true},
        {"a reference line changed", [] { referencia(10, 1, QStringLiteral("F1"), QStringLiteral("Concepto"), 100); },
         [] { sql("UPDATE Multireferencia SET Concepto = 'Otro' WHERE IdTalon = 10"); }, "Remesa 10", false},
        // The block's header carries the remittance's own values.
        {"the remittance's reference of 16 changed", {},
         [] { sql("UPDATE Remesas SET Referencia16 = 'OTRA' WHERE IdRemesa = 10"); }, "Remesa 10", false},
        {"the remittance's reference of 12 changed", {},
         [] { sql("UPDATE Remesas SET Referencia12 = 'OTRA' WHERE IdRemesa = 11"); }, "Remesa 11", false},
        // And the company's account, every block's.
        {"the company account's IBAN changed", {}, [] { sql("UPDATE cuentas_ordenantes SET IBAN = 'ES99'"); },
         "Remesa 10', 'Remesa 11", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.antes)
            c.antes();
        const Intento intento = exportarCambiando(c.cambio);
        EXPECT_FALSE(intento.totales.has_value());
        EXPECT_EQ(intento.aviso, LoadResString(c.varias ? 11528 : 11527).arg(QString::fromUtf8(c.remesas)));
        // The list takes in names that begin with a dot, so an empty one means no temporary file
        // stayed behind either.
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        // One changed remittance holds back the whole export: where only Remesa 10 is named, 11 is
        // not recorded either.
        EXPECT_EQ(enviosDe(10), 0);
        EXPECT_EQ(enviosDe(11), 0);
        EXPECT_EQ(enCurso(), 0);

        // Generar again: the file carries the remittances as they are now.
        const Intento otra = intentarExportar(QStringLiteral("10~11~"));
        ASSERT_TRUE(otra.totales.has_value()) << otra.aviso.toStdString();
        // Counted after the change, so the expected figure follows the case: the document moved
        // away leaves 1, the one made active makes 3.
        const qint64 talones = contar("SELECT count(*) FROM Talones WHERE IdRemesa IN (10, 11) AND Estado = 1");
        EXPECT_EQ(otra.totales->Talones, talones);
        // Importe is stored in cents. SQLite's total() gives 0 where no row matches, while sum()
        // would give NULL.
        EXPECT_EQ(otra.totales->Importe.centimos(),
                  contar("SELECT total(Importe) FROM Talones WHERE IdRemesa IN (10, 11) AND Estado = 1"));
        // Both remittances go in one file, however many documents they have.
        const qint64 enFichero = talones == 0 ? 0 : 1;
        EXPECT_EQ(visibles(carpetaExport).size(), enFichero);

        // As it was, for the next case.
        vaciar();
        // Undoes what the cases above alter. A new case that touches another table or column needs
        // its undoing here, or the cases after it start from other data.
        sql("DELETE FROM Talones");
        sql("DELETE FROM Multireferencia");
        sql("DELETE FROM Cuentas_Cliente WHERE IdCuentaCliente <> 1");
        sql("UPDATE Cuentas_Cliente SET Cuenta = '00491500051234567890' WHERE IdCuentaCliente = 1");
        sql("UPDATE Clientes SET Nombre = 'Nombre' WHERE IdCliente = 'CLI'");
        sql("UPDATE Remesas SET Referencia12 = NULL, Referencia16 = NULL");
        sql("UPDATE cuentas_ordenantes SET IBAN = 'ES12'");
        // All four remittances get their document back, as one case moves document 10 into
        // remittance 13.
        for (qint64 r : {10, 11, 12, 13})
            talon({.id = r, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
    }
}

// With the images: a document's front changed meanwhile would go to the
// bank as it was read, the database holding another.
TEST_F(ExportacionCambiadaEntretanto, AChangedFrontImageIsNotSentAndTheNextGenerarSendsItAsItIsNow)
{
    struct Anverso {
        const char* nombre;
        const char* cambio;
    };
    // The first case keeps the length at 100 and alters only the bytes; the second keeps the bytes
    // and alters only the recorded size.
    const Anverso casos[] = {
        {"another front of the same size", "UPDATE Imagenes_Talones SET ImgTalonANV = zeroblob(100) WHERE IdTalon = 10"},
        {"its recorded size changed", "UPDATE Imagenes_Talones SET SizeImgANV = 90 WHERE IdTalon = 10"},
    };
    for (const Anverso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql("DELETE FROM Imagenes_Talones");
        imagenTalon(10, imagen(100), 100);
        imagenTalon(11, imagen(60), 60);
        // Set by hand, as exportarCambiando exports without images.
        CExportImport::alPaso() = [&c](const char* paso) {
            if (std::strcmp(paso, "escrito") == 0)
                sql(c.cambio);
        };
        const Intento intento = intentarExportar(QStringLiteral("10~11~"), true);
        CExportImport::alPaso() = {};
        EXPECT_FALSE(intento.totales.has_value());
        EXPECT_EQ(intento.aviso, LoadResString(11527).arg(QStringLiteral("Remesa 10")));
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(enviosDe(10), 0);
        EXPECT_EQ(enviosDe(11), 0);
        EXPECT_EQ(enCurso(), 0);

        const Intento otra = intentarExportar(QStringLiteral("10~11~"), true);
        ASSERT_TRUE(otra.totales.has_value()) << otra.aviso.toStdString();
        EXPECT_EQ(visibles(carpetaExport).size(), 1);
        vaciar();
    }
}

// Remittances 12 and 13 are not in the selection "10~11~", so their new document and new amount
// must neither refuse the send nor alter a byte of it.
TEST_F(ExportacionCambiadaEntretanto, AChangeToAnotherRemittanceLetsTheSendGoOn)
{
    const Intento intento = exportarCambiando([] {
        talon({.id = 52, .remesa = 12, .cuenta = 1, .numDoc = QStringLiteral("52")});
        sql("UPDATE Talones SET Importe = 999 WHERE IdTalon = 13");
    });
    ASSERT_TRUE(intento.totales.has_value()) << intento.aviso.toStdString();
    EXPECT_EQ(leer(ficheroExport), completo);
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
    EXPECT_EQ(enCurso(), 0);
}

} // namespace
