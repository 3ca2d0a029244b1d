/*
 * Checks the shared rules for writing and reading the database: new keys taken as maximum plus
 * one, retries when a key clashes, error sources, and the conversion of dates, amounts, booleans
 * and LIKE prefixes. A small data class stands between most tests and the database; its insert
 * runs inside a retry object, which numbers the attempts from 1 and repeats one that reports
 * nothing written, up to six times, before showing a message. Forced clashes are registered by
 * member name before the call that should meet them, and answers to message boxes are queued
 * beforehand too. The remaining tests drive the retry object, the connection or the conversion
 * functions directly.
 */
#include "BDDatosPrueba.h"
#include "CDatosBase.h"
#include "ValoresDatos.h"
#include "Reloj.h"
#include "TransaccionBD.h"

#include <ostream>

// Readable parameter names in test output.
inline void PrintTo(const AvisoChoque& aviso, std::ostream* os)
{
    *os << aviso.miembro;
}

namespace {

// A small data class over Historicos built the way the real ones are.
class CHistoricosPrueba : public CDatosBase {
public:
    // The notice chooses both the message shown on giving up and the member name under which
    // forced clashes are found. With the default, tests must register them under
    // "CHistoricosDB.UpdateHistorico", not under this class's own name.
    explicit CHistoricosPrueba(const AvisoChoque& aviso = AvisosChoque::UpdateHistorico)
        : m_reintento(aviso)
    {
    }

    // An aggregate without GROUP BY returns one row even for an empty table, with Null as the
    // maximum. That Null reads as 0, so the first key becomes 1.
    double GetMaxIdHistorico()
    {
        return fuentePropia("CHistoricosPrueba.GetMaxIdHistorico", [&] {
            return leerMaximo(QStringLiteral("SELECT max(IdHistorico) AS maximo FROM Historicos"));
        });
    }

    /// Inserts a send with its link; `intentos` collects the counter seen by
    /// each attempt.
    double Insert(const QString& descripcion, QList<int>* intentos = nullptr)
    {
        // The key is read through another member that also names itself as error source. The
        // outermost wrapper wins: a failure while reading the maximum leaves here as
        // "CHistoricosPrueba.Insert".
        return fuentePropia("CHistoricosPrueba.Insert", [&] {
            double nuevo = 0;
            const bool escrito = m_reintento.ejecutar([&] {
                // Recorded before any database work, so an attempt that clashes later is still
                // listed.
                if (intentos)
                    intentos->append(m_reintento.contador());
                // Read again in each attempt. Taking the maximum once outside the lambda would
                // repeat the same refused key until the attempts ran out.
                nuevo = GetMaxIdHistorico() + 1;
                // A refused row ends the attempt with false before the link is written, which asks
                // for another attempt. Errors of other kinds leave as failures and are not
                // retried.
                if (!ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                             "VALUES (?, ?, ?)"),
                              {nuevo, ValoresDatos::fechaBD(Reloj::hoy()), descripcion}, true))
                    return false;
                ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"), {7, nuevo});
                return true;
            });
            // After giving up, nuevo still holds the last key tried, so it must not be returned.
            // Numbering starts at 1 on an empty table, which leaves 0 free to mean that nothing
            // was written.
            return escrito ? nuevo : 0.0;
        });
    }

    // The alias in the SELECT must match the column name passed to leerTexto, because the value is
    // looked up by name. No row and a Null both give an empty text.
    QString Descripcion(double id)
    {
        return fuenteRecibida("CHistoricosPrueba.Descripcion", [&] {
            return leerTexto(QStringLiteral("SELECT Descripcion AS strDescripcion FROM Historicos WHERE IdHistorico = ?"),
                             {id}, QStringLiteral("strDescripcion"));
        });
    }

    // Fails on purpose, since the table does not exist. It shows that fuenteRecibida lets the
    // source set lower down pass through, where fuentePropia would replace it with the member's
    // name.
    void Roto()
    {
        fuenteRecibida("CHistoricosPrueba.Roto", [&] { ejecutar(QStringLiteral("DELETE FROM NoExiste")); });
    }

    using CDatosBase::consulta;
    using CDatosBase::hayFilas;
    using CDatosBase::leerNumero;
    using CDatosBase::leerTexto;
    using CDatosBase::leerValor;

    // Public so that tests can read the counter. It is 0 between calls, runs from 1 during
    // attempts, and returns to 0 both after success and after giving up.
    ReintentoClave m_reintento;
};

// The table name is joined into the statement because SQL parameters can stand for values but not
// for identifiers; callers here pass fixed names. count(*) returns a row even for an empty table,
// so reading column 0 needs no check.
qint64 filas(const QString& tabla)
{
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM ") + tabla);
    return rs.value(0).toLongLong();
}

} // namespace

class Convenciones : public BDDatosPrueba {};

// Gaps are not filled: after keys 1, 2 and a directly inserted 10, the next is 11. There are four
// rows in Historicos but three links, as the direct insert writes none.
TEST_F(Convenciones, KeysAreTheMaximumPlusOneFirstOne)
{
    CHistoricosPrueba db;
    EXPECT_EQ(db.GetMaxIdHistorico(), 0.0);
    EXPECT_EQ(db.Insert(QStringLiteral("uno")), 1.0);
    EXPECT_EQ(db.Insert(QStringLiteral("dos")), 2.0);
    sql(QStringLiteral("INSERT INTO Historicos (IdHistorico) VALUES (10)"));
    EXPECT_EQ(db.Insert(QStringLiteral("once")), 11.0);
    EXPECT_EQ(db.m_reintento.contador(), 0);
    EXPECT_EQ(filas(QStringLiteral("Remesas_Historico")), 3);
    // The literal date holds only while Reloj::hoy() gives 16 March 2026 during the test.
    EXPECT_EQ(valor(QStringLiteral("SELECT FechaGeneracion FROM Historicos WHERE IdHistorico = 1")).toString(),
              QStringLiteral("2026-03-16"));
    EXPECT_TRUE(shown().isEmpty());
}

// One forced clash makes the lambda run twice. The second attempt again finds an empty table and
// takes key 1, which proves that the first one's work was undone; otherwise the key would be 2 and
// there would be two links.
TEST_F(Convenciones, AClashIsWrittenOnTheSecondAttempt)
{
    CHistoricosPrueba db;
    ReintentoClave::forzarChoques(QStringLiteral("CHistoricosDB.UpdateHistorico"), 1);
    QList<int> intentos;
    EXPECT_EQ(db.Insert(QStringLiteral("uno"), &intentos), 1.0);
    EXPECT_EQ(intentos, (QList<int>{1, 2}));
    EXPECT_EQ(db.m_reintento.contador(), 0);
    // The pending count is static and kept per member name, so a clash left unused could hit a
    // later insert. Zero shows that the one registered was consumed.
    EXPECT_EQ(ReintentoClave::choquesPendientes(QStringLiteral("CHistoricosDB.UpdateHistorico")), 0);
    EXPECT_EQ(filas(QStringLiteral("Historicos")), 1);
    EXPECT_EQ(filas(QStringLiteral("Remesas_Historico")), 1) << "the clashing attempt left nothing behind";
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Convenciones, AKeyTakenMeanwhileIsRefusedAndTheNextMaximumIsUsed)
{
    // The first attempt writes with a stale maximum, as a workstation that
    // read it before another one stored its row.
    sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, Descripcion) VALUES (1, 'del otro puesto')"));
    ReintentoClave reintento(AvisosChoque::UpdateHistorico);
    double clave = 0;
    const bool escrito = reintento.ejecutar([&] {
        // Attempt 1 uses the occupied key 1 and is refused by the table itself, with no forced
        // clash involved. Attempt 2 reads the maximum, 1, and writes key 2.
        clave = reintento.contador() == 1 ? 1 : valor(QStringLiteral("SELECT max(IdHistorico) FROM Historicos")).toDouble() + 1;
        return gobjConexion->Execute(QStringLiteral("INSERT INTO Historicos (IdHistorico, Descripcion) VALUES (?, ?)"),
                                     {clave, QStringLiteral("mío")}, true);
    });
    EXPECT_TRUE(escrito);
    EXPECT_EQ(clave, 2.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Historicos WHERE IdHistorico = 1")).toString(),
              QStringLiteral("del otro puesto"));
    EXPECT_TRUE(shown().isEmpty());
}

// Runs once for each notice listed in the instantiation below, so a new notice is covered only
// when it is added there.
class ChoquesDeCadaMiembro : public BDDatosPrueba, public ::testing::WithParamInterface<AvisoChoque> {};

TEST_P(ChoquesDeCadaMiembro, SixClashesShowTheMembersMessageOnceAndGiveUp)
{
    const AvisoChoque aviso = GetParam();
    CHistoricosPrueba db(aviso);
    // Exactly as many clashes as there are attempts. With five, the sixth attempt would succeed
    // and show no message; with seven, one would be left over and the later insert of "y" would
    // need two attempts.
    ReintentoClave::forzarChoques(aviso.textoMiembro(), 6);
    // Queued before the insert because the box appears inside that call, when the attempts run
    // out.
    MsgBox::nextAnswer(vb::vbOK);
    QList<int> intentos;
    EXPECT_EQ(db.Insert(QStringLiteral("x"), &intentos), 0.0);
    EXPECT_EQ(intentos, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(db.m_reintento.contador(), 0);
    // ASSERT rather than EXPECT: the next lines call first(), which must not run on an empty list.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, aviso.textoMensaje());
    EXPECT_EQ(shown().first().title, aviso.textoTitulo());
    EXPECT_EQ(shown().first().style, vb::vbOKOnly | vb::vbInformation);
    EXPECT_EQ(filas(QStringLiteral("Historicos")), 0);
    EXPECT_EQ(filas(QStringLiteral("Remesas_Historico")), 0);

    intentos.clear();
    EXPECT_EQ(db.Insert(QStringLiteral("y"), &intentos), 1.0) << "the next call starts again at attempt 1";
    EXPECT_EQ(intentos, (QList<int>{1}));
    // Still one message in total: the successful insert added none.
    EXPECT_EQ(shown().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Avisos, ChoquesDeCadaMiembro,
    ::testing::Values(AvisosChoque::InsertTalon, AvisosChoque::UpdateReferenciasTalonImport, AvisosChoque::UpdateRemesa,
                      AvisosChoque::InsertRemesaImportacion, AvisosChoque::UpdateRemesaAUTO,
                      AvisosChoque::InsertCuentaImport, AvisosChoque::Updatecuenta, AvisosChoque::UpdateHistorico),
    [](const ::testing::TestParamInfo<AvisoChoque>& caso) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "CTalonesDB.InsertTalon" becomes "CTalonesDB_InsertTalon".
        return QString::fromUtf8(caso.param.miembro).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

// An UPDATE that finds no row counts as not written, just like a refused key. Only remesa 1 exists
// and the statement asks for 2, so all six attempts change nothing and the message appears once.
TEST_F(Convenciones, AnUpdateOfARowDeletedMeanwhileIsTriedSixTimesThenGivesUp)
{
    sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion) VALUES (1, 'B1', 'uno')"));
    ReintentoClave reintento(AvisosChoque::UpdateRemesa);
    MsgBox::nextAnswer(vb::vbOK);
    int intentos = 0;
    const bool escrito = reintento.ejecutar([&] {
        ++intentos;
        return gobjConexion->Execute(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = ?"),
                                     {QStringLiteral("otra"), 2}, true);
    });
    EXPECT_FALSE(escrito);
    EXPECT_EQ(intentos, 6);
    EXPECT_EQ(reintento.contador(), 0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text,
              QStringLiteral("La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma "
                             "acción "));
    EXPECT_EQ(shown().first().title, QStringLiteral("Grabar Remesa"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 1")).toString(), QStringLiteral("uno"))
        << "no other row is touched";
    // Giving up must also close the transaction of the last attempt, or later writes would join
    // it.
    EXPECT_FALSE(gdbDatos->enTransaccion());
}

TEST_F(Convenciones, TheMessagesAreTheUsersOwnTexts)
{
    // Four of them end in a blank, as users have always seen them.
    EXPECT_TRUE(AvisosChoque::UpdateRemesa.textoMensaje().endsWith(QStringLiteral("misma acción ")));
    EXPECT_TRUE(AvisosChoque::UpdateHistorico.textoMensaje().endsWith(QStringLiteral("misma acción ")));
    EXPECT_TRUE(AvisosChoque::UpdateReferenciasTalonImport.textoMensaje().endsWith(QStringLiteral("misma acción ")));
    EXPECT_TRUE(AvisosChoque::InsertTalon.textoMensaje().endsWith(QStringLiteral("misma acción")));
    EXPECT_TRUE(AvisosChoque::InsertCuentaImport.textoMensaje().endsWith(QStringLiteral("misma acción")));
    EXPECT_EQ(AvisosChoque::InsertTalon.textoMensaje(),
              QStringLiteral("El Talon no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción"));

    // Shared by the three remesa notices. It ends in a blank while the cuenta text does not, and
    // the comparison below is exact, so the difference must be kept.
    const QString remesa =
        QStringLiteral("La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ");
    const QString cuenta = QStringLiteral(
        "La Cuenta de cliente no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción");
    struct Caso {
        // A reference, so the loop checks the very objects that the data classes use.
        const AvisoChoque& aviso;
        const char* miembro;
        QString mensaje;
        const char* titulo;
    };
    const Caso casos[] = {
        {AvisosChoque::InsertTalon, "CTalonesDB.InsertTalon",
         QStringLiteral("El Talon no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción"),
         "Grabar Talones"},
        {AvisosChoque::UpdateReferenciasTalonImport, "CTalonesDB.UpdateReferenciasTalonImport",
         QStringLiteral("El Registro de multireferencia no se pudo grabar por solapamiento con otro usuario que está "
                        "realizando la misma acción "),
         "Grabar Referencias de Talones"},
        {AvisosChoque::UpdateRemesa, "CRemesasDB.UpdateRemesa", remesa, "Grabar Remesa"},
        {AvisosChoque::InsertRemesaImportacion, "CRemesasDB.InsertRemesaImportacion", remesa, "Grabar Remesa"},
        {AvisosChoque::UpdateRemesaAUTO, "CRemesasDB.UpdateRemesaAUTO", remesa, "Grabar Remesa"},
        {AvisosChoque::InsertCuentaImport, "CClientesDB.InsertCuentaImport", cuenta, "Grabar Cuentas de Clientes"},
        {AvisosChoque::Updatecuenta, "CClientesDB.Updatecuenta", cuenta, "Grabar Cuentas de Clientes"},
        {AvisosChoque::UpdateHistorico, "CHistoricosDB.UpdateHistorico",
         QStringLiteral("El Registro de historicos no se pudo grabar por solapamiento con otro usuario que está "
                        "realizando la misma acción "),
         "Grabar Historicos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_EQ(c.aviso.textoMiembro(), QString::fromUtf8(c.miembro));
        EXPECT_EQ(c.aviso.textoMensaje(), c.mensaje);
        EXPECT_EQ(c.aviso.textoTitulo(), QString::fromUtf8(c.titulo));
    }
}

// The first INSERT works and the second fails, so finding no rows shows the whole attempt was
// undone. The failure passes through with its own source and without a retry; the counter stays at
// 1, unlike after success or giving up.
TEST_F(Convenciones, AFailureInAnAttemptIsRolledBackAndKeepsTheCounter)
{
    ReintentoClave reintento(AvisosChoque::InsertTalon);
    const Failure f = fallaCon([&] {
        reintento.ejecutar([&] {
            gobjConexion->Execute(QStringLiteral("INSERT INTO Historicos (IdHistorico) VALUES (1)"));
            gobjConexion->Execute(QStringLiteral("INSERT INTO Tabla_que_falta VALUES (1)"));
            return true;
        });
    });
    EXPECT_EQ(f.source(), QStringLiteral("CConexion.Execute"));
    EXPECT_EQ(reintento.contador(), 1);
    EXPECT_EQ(filas(QStringLiteral("Historicos")), 0);
    EXPECT_FALSE(gdbDatos->enTransaccion());
}

// A clash inside an open transaction must undo only its own attempt. Insert "a" clashes once and
// still gets key 1, "b" then sees that uncommitted row and gets 2, and the caller's transaction
// remains open.
TEST_F(Convenciones, AttemptsNestInsideTheCallersTransaction)
{
    CHistoricosPrueba db;
    {
        TransaccionBD todo;
        ReintentoClave::forzarChoques(QStringLiteral("CHistoricosDB.UpdateHistorico"), 1);
        EXPECT_EQ(db.Insert(QStringLiteral("a")), 1.0);
        EXPECT_EQ(db.Insert(QStringLiteral("b")), 2.0);
        EXPECT_TRUE(gdbDatos->enTransaccion());
    }
    // Leaving the block without commit() undoes both rows, even though each insert had succeeded.
    // Key 1 is therefore free again for the next block.
    EXPECT_EQ(filas(QStringLiteral("Historicos")), 0) << "the caller did not commit";
    {
        TransaccionBD todo;
        EXPECT_EQ(db.Insert(QStringLiteral("a")), 1.0);
        todo.commit();
    }
    EXPECT_EQ(filas(QStringLiteral("Historicos")), 1);
}

// A missing row and a Null column read alike, as 0 or an empty text. hayFilas tells them apart:
// row 1 exists with a Null description, row 3 does not exist.
TEST_F(Convenciones, SingleValuesReadNullAsZeroOrEmpty)
{
    CHistoricosPrueba db;
    sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, Descripcion) VALUES (1, NULL), (2, 'dos')"));
    const QString porId = QStringLiteral("SELECT Descripcion AS strDescripcion, IdHistorico AS dblId FROM Historicos "
                                         "WHERE IdHistorico = ?");
    EXPECT_EQ(db.Descripcion(2), QStringLiteral("dos"));
    EXPECT_EQ(db.Descripcion(1), QString());
    EXPECT_EQ(db.Descripcion(3), QString());
    EXPECT_FALSE(db.leerValor(porId, {1}, QStringLiteral("strDescripcion")).isValid());
    // Column names are matched without regard to case: "DBLID" finds the alias dblId.
    EXPECT_EQ(db.leerNumero(porId, {2}, QStringLiteral("DBLID")), 2.0);
    EXPECT_EQ(db.leerNumero(porId, {3}, QStringLiteral("dblId")), 0.0);
    EXPECT_TRUE(db.hayFilas(porId, {1}));
    EXPECT_FALSE(db.hayFilas(porId, {3}));
    // A column that the query does not return is an error even though the row exists; it does not
    // read as empty.
    EXPECT_EQ(fallaCon([&] { db.leerTexto(porId, {2}, QStringLiteral("strNombre")); }).number(), 3265);

    // Everything after this runs without a database, so checks that need one belong above. Reads
    // then give 0, empty or false and raise no failure.
    gobjConexion->closeConnection();
    EXPECT_TRUE(db.consulta(porId, {1}).isNull()) << "no database open: no set";
    EXPECT_EQ(db.GetMaxIdHistorico(), 0.0);
    EXPECT_EQ(db.Descripcion(2), QString());
    EXPECT_FALSE(db.hayFilas(porId, {2}));
}

TEST_F(Convenciones, FailuresCarryTheMembersNameOrTheirOwnSource)
{
    CHistoricosPrueba db;
    // Removing the table makes each read or write of Historicos fail. Roto would fail anyway,
    // because its table never existed.
    sql(QStringLiteral("DROP TABLE Historicos"));
    const Failure propia = fallaCon([&] { db.GetMaxIdHistorico(); });
    EXPECT_EQ(propia.source(), QStringLiteral("CHistoricosPrueba.GetMaxIdHistorico"));
    EXPECT_EQ(propia.number(), 3000);
    EXPECT_EQ(fallaCon([&] { db.Insert(QStringLiteral("x")); }).source(), QStringLiteral("CHistoricosPrueba.Insert"));
    EXPECT_EQ(fallaCon([&] { db.Roto(); }).source(), QStringLiteral("CConexion.Execute"));
    EXPECT_EQ(fallaCon([&] { db.Descripcion(1); }).source(), QStringLiteral("CConexion.openrecordset"));
}

// Stored dates are yyyy-mm-dd text without the time. A text already in that order is read as such
// whatever format is given, and without a format 05/03/2009 is taken day first, as 5 March. A
// month of 13 is refused rather than swapped with the day.
TEST_F(Convenciones, DatesAreStoredAsIsoText)
{
    struct Caso {
        const char* nombre;
        QVariant valor;
        QString formato;
        QVariant esperado; // invalid: Null; "13": refused
    };
    // A marker compared by value in the loop; it works because no expected date is the text "13".
    const QVariant refused(QStringLiteral("13"));
    const Caso casos[] = {
        {"date", QDate(2009, 3, 15), QString(), QStringLiteral("2009-03-15")},
        {"date and time", QDateTime(QDate(2009, 3, 5), QTime(23, 59)), QString(), QStringLiteral("2009-03-05")},
        {"day first", QStringLiteral("05/03/2009"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("2009-03-05")},
        {"month first", QStringLiteral("03/05/2009"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("2009-03-05")},
        {"other separator", QStringLiteral("5-3-2009"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("2009-03-05")},
        {"with a time", QStringLiteral("05/03/2009 10:00:00"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("2009-03-05")},
        {"iso", QStringLiteral("2009-03-05"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("2009-03-05")},
        {"run's order", QStringLiteral("05/03/2009"), QString(), QStringLiteral("2009-03-05")},
        {"null", QVariant(), QString(), QVariant()},
        {"empty", QStringLiteral("  "), QString(), QVariant()},
        {"impossible", QStringLiteral("31/02/2009"), QStringLiteral("dd/mm/yyyy"), refused},
        {"month 13", QStringLiteral("01/13/2009"), QStringLiteral("dd/mm/yyyy"), refused},
        {"not a date", QStringLiteral("mañana"), QString(), refused},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.esperado == refused) {
            EXPECT_EQ(fallaCon([&] { ValoresDatos::fechaBD(c.valor, c.formato); }).number(), ErrNum::TypeMismatch);
        } else {
            const QVariant v = ValoresDatos::fechaBD(c.valor, c.formato);
            // Compared separately because an invalid QVariant also turns into an empty string, so
            // the text alone would not tell Null from an empty value.
            EXPECT_EQ(v.isValid(), c.esperado.isValid());
            EXPECT_EQ(v.toString(), c.esperado.toString());
        }
    }
    EXPECT_EQ(ValoresDatos::fechaDeBD(QStringLiteral("2009-03-05")), QDate(2009, 3, 5));
    EXPECT_FALSE(ValoresDatos::fechaDeBD(QVariant()).isValid());
}

// Texts use a decimal comma and optional dots for thousands; numbers are euros, so 12 becomes 1200
// cents. A number with too many decimals is rounded, but a text such as "12,345" is refused.
TEST_F(Convenciones, AmountsAreStoredInCents)
{
    struct Caso {
        const char* nombre;
        QVariant valor;
        QVariant centimos; // invalid: Null
    };
    const Caso casos[] = {
        {"record text", QStringLiteral("1234,5"), qint64(123450)},
        {"grouped", QStringLiteral("1.234,56"), qint64(123456)},
        {"negative", QStringLiteral("-0,05"), qint64(-5)},
        {"euros as number", 1234.5, qint64(123450)},
        {"rounded half away", 0.125, qint64(13)},
        {"whole number", 12, qint64(1200)},
        {"empty", QString(), QVariant()},
        {"null", QVariant(), QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QVariant v = ValoresDatos::centimosBD(c.valor);
        // Null converts to 0 as a number, so validity is checked on its own to keep an empty
        // amount distinct from a zero one.
        EXPECT_EQ(v.isValid(), c.centimos.isValid());
        EXPECT_EQ(v.toLongLong(), c.centimos.toLongLong());
    }
    EXPECT_EQ(fallaCon([] { ValoresDatos::centimosBD(QStringLiteral("12,345")); }).number(), ErrNum::TypeMismatch);
    EXPECT_EQ(fallaCon([] { ValoresDatos::centimosBD(QStringLiteral("doce")); }).number(), ErrNum::TypeMismatch);

    // "0,1" euros is stored as the integer 10. The second row's Null is skipped by sum() and reads
    // back as 0 euros.
    sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Importe) VALUES (1, 'B1', ?), (2, 'B1', NULL)"),
        {ValoresDatos::centimosBD(QStringLiteral("0,1"))});
    const QVariant diez = valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1"));
    EXPECT_EQ(ValoresDatos::importeDeBD(diez), Importe::deCentimos(10));
    EXPECT_DOUBLE_EQ(ValoresDatos::eurosDeBD(diez), 0.1);
    EXPECT_EQ(ValoresDatos::eurosDeBD(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 2"))), 0.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT sum(Importe) FROM Remesas")).toLongLong(), 10) << "sums are exact cents";

    // True is stored as -1, not 1, so SQL that compares with 1 would miss these rows. Null reads
    // as false.
    EXPECT_EQ(ValoresDatos::booleanoBD(true), -1);
    EXPECT_EQ(ValoresDatos::booleanoBD(false), 0);
    EXPECT_TRUE(ValoresDatos::booleanoDeBD(-1));
    EXPECT_FALSE(ValoresDatos::booleanoDeBD(QVariant()));
}

// Without escaping, the prefix 10%_ would also match "10xya", since % and _ are wildcards. The
// escape character must itself be escaped: a lone backslash before the added % would turn that
// wildcard into a literal percent sign.
TEST_F(Convenciones, LikePrefixesMatchTheirTextLiterally)
{
    sql(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES ('1', '10%_a'), ('2', '10xya'), ('3', 'a\\b'), "
                       "('4', 'AXB')"));
    // group_concat joins the codes of the matching rows into one value, so a single comparison
    // shows both missing and extra matches. The ESCAPE clause must name the character that
    // escaparLike inserts.
    const QString sqlPrefijo =
        QStringLiteral("SELECT group_concat(Codigo) FROM Bancos WHERE Nombre LIKE ? || '%' ESCAPE '\\'");
    EXPECT_EQ(valor(sqlPrefijo, {ValoresDatos::escaparLike(QStringLiteral("10%_"))}).toString(), QStringLiteral("1"));
    EXPECT_EQ(valor(sqlPrefijo, {ValoresDatos::escaparLike(QStringLiteral("a\\"))}).toString(), QStringLiteral("3"));
    EXPECT_EQ(valor(sqlPrefijo, {ValoresDatos::escaparLike(QStringLiteral("10"))}).toString(), QStringLiteral("1,2"));
}

// The overload for QString must agree with the one for QVariant, so callers can pass either. It
// needs no database and therefore no fixture.
TEST(ValoresDatosTexto, ATextReadsAsTheQVariantHoldingIt)
{
    for (const QString& t : {QString(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("a|b|"), QStringLiteral("|"),
                             QString::fromUtf8("\xc3\xb1|\xe2\x82\xac"), QStringLiteral("  | ")}) {
        SCOPED_TRACE(t.toStdString());
        const QString directo = ValoresDatos::texto(t);
        const QString porVariant = ValoresDatos::texto(QVariant(t));
        EXPECT_EQ(directo, porVariant);
        // Qt's == treats a null QString and an empty one as equal, so the line above cannot notice
        // a difference between them.
        EXPECT_EQ(directo.isNull(), porVariant.isNull());
    }
}
