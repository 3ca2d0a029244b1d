/*
 * Tests the lookups an import makes for the customers, accounts and documents named in its file.
 * cargar is given those keys once, after which the questions are answered with three outcomes:
 * found, named but absent (false or 0), or no answer for a key that was not loaded or is too long.
 * Rows the run adds or moves are announced through separate calls, and later answers must reflect
 * them. The first test covers the key type alone and needs no database; the second uses the
 * fixture's database inside a transaction that it rolls back.
 */
#include "BDDatosPrueba.h"
#include "BusquedasImportacion.h"
#include "TransaccionBD.h"

#include <optional>

class BusquedasImportacionTest : public BDDatosPrueba {};

TEST(BusquedasImportacionClave, AKeyFoldsAsTheNocaseColumnsCompare)
{
    using Clave = BusquedasImportacion::Clave;
    // The characters @ [ ` { stand right beside the ASCII letter ranges, so an off-by-one in the
    // folding would change them. Empty text is a valid key, and the limit is inclusive: kLargo
    // characters fit, one more gives no key.
    const struct {
        QString texto;
        std::optional<QString> plegada; // none: too long to be held
    } casos[] = {
        {QString(), QString()},
        {QStringLiteral("Cli1"), QStringLiteral("cli1")},
        {QStringLiteral("AZaz@[`{09 |"), QStringLiteral("azaz@[`{09 |")},
        {QStringLiteral("ÑANDÚ Élan"), QStringLiteral("ÑandÚ Élan")}, // only ASCII letters fold
        {QString(Clave::kLargo, QLatin1Char('X')), QString(Clave::kLargo, QLatin1Char('x'))},
        {QString(Clave::kLargo + 1, QLatin1Char('x')), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const std::optional<Clave> clave = Clave::plegado(c.texto);
        ASSERT_EQ(clave.has_value(), c.plegada.has_value());
        if (!clave)
            continue;
        EXPECT_EQ(clave->vista().toString(), *c.plegada);
        // Folding text that is already folded changes nothing, and equal keys must give equal
        // hashes under the same seed, or a hash table would miss them.
        EXPECT_EQ(*clave, *Clave::plegado(*c.plegada));
        EXPECT_EQ(qHash(*clave, 7), qHash(*Clave::plegado(*c.plegada), 7));
    }
    // A trailing blank makes a different key, and so does the case of a letter outside ASCII.
    EXPECT_FALSE(*Clave::plegado(u"ab") == *Clave::plegado(u"ab "));
    EXPECT_FALSE(*Clave::plegado(u"Ñ") == *Clave::plegado(u"ñ"));
}

// Customers, accounts and documents are found whatever the case of their
// ASCII letters, as the database finds them; a key the file did not name,
// or one too long to hold, answers nothing.
TEST_F(BusquedasImportacionTest, TheRowsOfTheFilesKeysAreFoundInAnyCase)
{
    // This customer is really stored, so the missing answer for it below comes from the length
    // limit and not from an absent row.
    const QString largo(BusquedasImportacion::Clave::kLargo + 1, QLatin1Char('L'));
    for (const QString& c : {QStringLiteral("Cli1"), QStringLiteral("OTRO"), largo})
        sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, 'N')"), {c});
    sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo) VALUES (1, 'A01', 'R', 'ZVT')"));
    const auto cuenta = [](qint64 id, const QString& texto, const QString& cliente) {
        sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
            {id, texto, cliente});
    };
    // Accounts 2 and 3 are the same text and the same customer once case is ignored, which makes a
    // choice between two rows necessary.
    cuenta(1, QStringLiteral("ES0001"), QStringLiteral("Cli1"));
    cuenta(2, QStringLiteral("es0002"), QStringLiteral("OTRO"));
    cuenta(3, QStringLiteral("ES0002"), QStringLiteral("otro"));
    sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, NumDoc, Estado) VALUES (1, 1, 1, 'ab12', 1)"));

    TransaccionBD t;
    BusquedasImportacion b;
    // The three lists are customers, accounts and document numbers. "nuevo", "ES0003" and
    // "0000001" are named but have no row yet; they are announced further down.
    b.cargar({{QStringLiteral("CLI1"), QStringLiteral("nuevo"), QStringLiteral("otro"), largo},
              {QStringLiteral("es0001"), QStringLiteral("ES0002"), QStringLiteral("ES0003")},
              {QStringLiteral("AB12"), QStringLiteral("0000001")}});

    EXPECT_EQ(b.existeCliente(QStringLiteral("cli1")), std::optional<bool>(true));
    EXPECT_EQ(b.existeCliente(QStringLiteral("OTRO")), std::optional<bool>(true));
    EXPECT_EQ(b.existeCliente(QStringLiteral("NUEVO")), std::optional<bool>(false));
    EXPECT_EQ(b.existeCliente(QStringLiteral("nadie")), std::nullopt); // not in the file
    EXPECT_EQ(b.existeCliente(largo), std::nullopt);                   // too long to hold

    EXPECT_EQ(b.idCuenta(QStringLiteral("CLI1"), QStringLiteral("Es0001")), std::optional<double>(1));
    EXPECT_EQ(b.idCuenta(QStringLiteral("OTRO"), QStringLiteral("es0002")), std::optional<double>(3)); // the newest
    // ES0001 was loaded but belongs to Cli1, so the answer is a definite 0. ES0009 in the next
    // line was not among the loaded keys, so there is no answer.
    EXPECT_EQ(b.idCuenta(QStringLiteral("OTRO"), QStringLiteral("ES0001")), std::optional<double>(0));
    EXPECT_EQ(b.idCuenta(QStringLiteral("OTRO"), QStringLiteral("ES0009")), std::nullopt);
    using Otro = std::optional<std::pair<double, QString>>;
    // For another customer's account the lowest key is taken, 2 and not 3, and the owner comes
    // back as it was stored. For "Otro" itself both rows are its own, which gives 0 and no name.
    EXPECT_EQ(b.cuentaDeOtro(QStringLiteral("cli1"), QStringLiteral("ES0002")), Otro(std::pair{2.0, QStringLiteral("OTRO")}));
    EXPECT_EQ(b.cuentaDeOtro(QStringLiteral("Otro"), QStringLiteral("ES0002")), Otro(std::pair{0.0, QString()}));
    EXPECT_EQ(b.cuentaDeOtro(QStringLiteral("otro"), QStringLiteral("ES0001")), Otro(std::pair{1.0, QStringLiteral("Cli1")}));

    // The document is on account ES0001. The first argument is compared with the beginning of the
    // account's text and, unlike the document number, keeps its case: "ES00" finds it and "es00"
    // does not.
    EXPECT_EQ(b.existeDocumento(QStringLiteral("ES00"), QStringLiteral("AB12")), std::optional<bool>(true));
    EXPECT_EQ(b.existeDocumento(QStringLiteral("es00"), QStringLiteral("AB12")), std::optional<bool>(false));
    EXPECT_EQ(b.existeDocumento(QStringLiteral("ES00"), QStringLiteral("0000001")), std::optional<bool>(false));

    // The run's own rows, in another case than they are asked for.
    b.clienteInsertado(QStringLiteral("Nuevo"));
    // No row was written to the database: the announcement alone turns the earlier false into
    // true.
    EXPECT_EQ(b.existeCliente(QStringLiteral("NUEVO")), std::optional<bool>(true));
    b.cuentaInsertada(7, QStringLiteral("es0003"), QStringLiteral("Nuevo"));
    EXPECT_EQ(b.idCuenta(QStringLiteral("nuevo"), QStringLiteral("ES0003")), std::optional<double>(7));
    EXPECT_EQ(b.cuentaDeOtro(QStringLiteral("OTRO"), QStringLiteral("ES0003")), Otro(std::pair{7.0, QStringLiteral("Nuevo")}));
    // The account keeps key 7 and changes its owner, so the former customer now gets 0 for it.
    b.cuentaMovida(7, QStringLiteral("OTRO"));
    EXPECT_EQ(b.idCuenta(QStringLiteral("otro"), QStringLiteral("ES0003")), std::optional<double>(7));
    EXPECT_EQ(b.idCuenta(QStringLiteral("NUEVO"), QStringLiteral("ES0003")), std::optional<double>(0));
    // Account 7 was announced as "es0003", so here the lower-case beginning "es00" is the one that
    // matches.
    b.talonInsertado(9, QStringLiteral("0000001"), QVariant(qint64(7)), 1);
    EXPECT_EQ(b.existeDocumento(QStringLiteral("es00"), QStringLiteral("0000001")), std::optional<bool>(true));
    t.rollback();
}
