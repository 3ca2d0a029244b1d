// What a send-file import must not store, ask or lose: the account question
// asked before the run, documents around skipped blocks, signed numbers and
// amounts, accounts the other windows refuse, the error file, the name of an
// existing remittance, line ends and the preview of amounts it refuses; and
// the file's look-ups made once store what the per-document ones store.

#include "BaseDatos.h"
#include "DigitosControl.h"
#include "EnvioEnCursoPrueba.h"
#include "Failure.h"
#include "FormatoPantalla.h"
#include "FrmDetalleHistorico.h"
#include "ImportacionFixture.h"
#include "LectorLineasEnvio.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "fpSpread.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>

#include <functional>

namespace {

// Runs send-file imports on a test database and checks what they store, ask and report. A test
// seeds rows, builds fixed-position records, writes them with `escribir` and passes the path to
// `ejecutar`, whose engine reports into the shared `ventana`; the checks then read the tables, the
// message boxes and the window text. Answers must be queued in MsgBox before the run, because the
// import takes them while it works. `deAmbasFormas` repeats one import with per-document and
// whole-file look-ups, whose results must match. The look-up switch is static, so a test that sets
// it must put it back.
class ImportacionRechazos : public ImportacionTest {
protected:
    // Points the import at two small lists in the test's folder, after the base set-up so that
    // these paths are the ones in force. The sound records built below fit them: their codes begin
    // with 90 or 02 and their account numbers with 123.
    void SetUp() override
    {
        ImportacionTest::SetUp();
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.ini"), "[TIPOS]\r\n1=90\r\n2=02\r\n");
        gstrFicheroCuentasValidas = carpeta.write(QStringLiteral("cuentas.ini"), "[CUENTAS]\r\n1=123\r\n");
    }

    // Builds a 20-character account as entity and branch (8), check digits (2) and number (10):
    // 91630001 and 1230000001 get their two digits between them, at index 8 and 9. `documento`
    // cuts the account at these places, and one test spoils index 9 to get a refused account.
    static QString cuentaDe(const QString& numero, const QString& entidadOficina = QStringLiteral("91630001"))
    {
        return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
    }
    /// A sound record 20 of `cliente` for document `numero` on the account
    /// (20 characters, cut as the file carries it).
    static QString documento(const QString& cliente, const QString& numero,
                             const QString& centimos = QStringLiteral("0000000001000"),
                             const QString& cuenta = cuentaDe(QStringLiteral("1230000001")))
    {
        const QString codigo = QStringLiteral("9012");
        QString chk;
        // The check digit is worked out for a number that starts with a digit. Others, such as
        // -123456 or AB12, and an empty number get a plain 1 at position 34, so the record still
        // has something in that place.
        if (!numero.isEmpty() && numero.at(0).isDigit())
            chk = Globals::strDigitoControlDocumento(codigo + numero);
        // The record carries the account in another order than the 20-character string: entity at
        // 39, branch at 43, number at 47 and the check digits after it, at 57. Positions are
        // 1-based. Nothing is written at 35 to 38, where some tests put the start of an IBAN with
        // `conCampos`.
        return registro("20", {{15, cliente}, {27, numero}, {34, chk.isEmpty() ? QStringLiteral("1") : chk},
                               {39, cuenta.mid(0, 4)}, {43, cuenta.mid(4, 4)}, {47, cuenta.mid(10)},
                               {57, cuenta.mid(8, 2)}, {59, codigo}, {63, Globals::strDigitoControlEntidad(codigo)},
                               {64, centimos}, {77, QStringLiteral("160326")}, {83, QStringLiteral("N")}});
    }
    // Opens a block. Tests pass another type, such as OET or OEN, to get a block that an import
    // into ZVT skips together with its documents.
    static QString cabecera(const QString& tipo = QStringLiteral("ZVT"))
    {
        return registro("10", {{5, QStringLiteral("B01")}, {27, tipo}, {30, QStringLiteral("160326")},
                               {36, QStringLiteral("160326")}, {46, QStringLiteral("91630001123000000145")}});
    }
    // Hides the fixture's `referencia`, which stores a row instead of building a record. A test of
    // this class that wants the stored row has to call `EnvioTest::referencia`.
    static QString referencia(const QString& factura)
    {
        // The sign has a position of its own, 89, ahead of the 13-digit amount, so this line is
        // worth +100. A negative line needs '-' at 89 and not inside the amount.
        return registro("30", {{27, factura}, {89, QStringLiteral("+")}, {90, QStringLiteral("0000000000100")}});
    }
    static QString pie() { return registro("40", {}); }
    /// `linea` with some fields written over, at their 1-based positions.
    static QString conCampos(QString linea, std::initializer_list<std::pair<int, QString>> campos)
    {
        // Position 27 is index 26 of the string. As many characters are replaced as the value has,
        // so the fields behind keep their places. Check digits are not worked out again: a
        // document number changed here keeps the digit of the number it replaces.
        for (const auto& [pos, valor] : campos)
            linea.replace(pos - 1, valor.size(), valor);
        return linea;
    }

    // Writes the records as Windows-1252 bytes, with `fin` after the last one too. Tests pass LF
    // or nothing as `fin` to get a file whose line ends the import must refuse.
    QString escribir(const QStringList& lineas, const QString& nombre = QStringLiteral("envio.csb"),
                     const QByteArray& fin = "\r\n")
    {
        QByteArray bytes;
        for (const QString& l : lineas)
            bytes += CodePage::aWindows1252(l) + fin;
        return carpeta.write(nombre, bytes);
    }
    /// The whole import of the window, into `remesa` of ZVT.
    void ejecutar(const QString& ruta, const QString& remesa = QStringLiteral("IMPORTADA"))
    {
        // The new engine replaces the one of an earlier run, so nothing held in its members
        // carries over. The text and counters live in `ventana`, which stays, and a test that runs
        // several imports clears the text itself.
        motor = std::make_unique<CExportImport>(&ventana);
        motor->Importacion_global(ruta, remesa, QStringLiteral("ZVT"));
    }
    /// A send of remittance 50, "EXISTENTE", recorded and its send file not
    /// named yet.
    void enviandoseExistente() const
    {
        // Id 50 and the name EXISTENTE are those that the two tests of a send in progress seed
        // with `remesa`, and their checks expect that name in the refusal. Change them together.
        EnviosEnCurso::Fila f;
        f.token = QStringLiteral("en-curso");
        f.fecha = QDate(2026, 3, 16);
        f.remesas = QStringList{QStringLiteral("50")};
        f.descripciones = QStringList{QStringLiteral("EXISTENTE")};
        apuntarEnvioEnCurso(f, rutaBD);
    }
    static qint64 filasGuardadas()
    {
        // One sum over six tables, to be compared before and after an import that must store
        // nothing. Remittances of type SR are left out, as they are from the clean-up in
        // `deAmbasFormas`.
        return uno("SELECT (SELECT count(*) FROM Remesas WHERE IdTipo <> 'SR') + (SELECT count(*) FROM Talones) + "
                   "(SELECT count(*) FROM Clientes) + (SELECT count(*) FROM Cuentas_Cliente) + "
                   "(SELECT count(*) FROM Multireferencia) + (SELECT count(*) FROM LogImportaciones)");
    }
    /// Every stored row of the tables an import writes, with each value's
    /// stored type: 1000 and "1000" are not the same value.
    static QStringList volcado()
    {
        QStringList filas;
        for (const char* t : {"Clientes", "Cuentas_Cliente", "Remesas", "Talones", "Multireferencia",
                              "LogImportaciones"}) {
            // Ordered by rowid, so that the lists of two runs can be compared place by place: the
            // same rows stored in another order count as a difference.
            Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t)
                                              + QStringLiteral(" ORDER BY rowid"));
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList campos{QString::fromLatin1(t)};
                // A NULL becomes <nulo> while an empty text becomes ":QString", so the two stay
                // apart. A whole number 1000 reads 1000:qlonglong, and the same digits stored as
                // text read 1000:QString.
                for (int i = 0; i < rs.FieldCount(); ++i)
                    campos << (rs.value(i).isValid() ? rs.value(i).toString() + QLatin1Char(':')
                                                           + QString::fromLatin1(rs.value(i).typeName())
                                                     : QStringLiteral("<nulo>"));
                filas << campos.join(QLatin1Char('|'));
            }
        }
        return filas;
    }
    QStringList contadores() const
    {
        // The three customer counters come first because the test of foreign line ends takes them
        // with mid(0, 3). Keep that order when adding one.
        const ContadoresImportacion& c = ventana.contadores;
        return QStringList{QString::number(c.ClientesImp), QString::number(c.ClientesRepetidos),
                           QString::number(c.ClientesErroneos), QString::number(c.TalonesImp),
                           QString::number(c.TalonesErroneas)};
    }
    /// The import of `ruta` into `remesa` made the per-document way and the
    /// whole-file way, each after `preparar` and with `respuestas` to its
    /// questions: what each stored and counted, and the incidence text.
    QList<std::pair<QStringList, QString>> deAmbasFormas(const QString& ruta, const QString& remesa,
                                                         const std::function<void()>& preparar,
                                                         const QList<int>& respuestas)
    {
        QList<std::pair<QStringList, QString>> resultados;
        // The per-document pass comes first, so index 0 of the result is the reference and index 1
        // the whole-file run. The callers rely on this order.
        for (const bool porDocumento : {true, false}) {
            SCOPED_TRACE(porDocumento ? "per document" : "whole file");
            CExportImport::busquedasPorDocumento() = porDocumento;
            // The switch outlives the test. Without the guard, an import that throws would leave
            // the tests that follow on the per-document look-ups.
            const auto restaurar = qScopeGuard([] { CExportImport::busquedasPorDocumento() = false; });
            // Rows that point at others go before the rows they point at: reference lines and log
            // rows, then documents, accounts and customers, with the remittances last. `preparar`
            // thus starts from the same tables in both passes and can reuse its fixed ids.
            for (const char* t : {"Multireferencia", "LogImportaciones", "Talones", "Cuentas_Cliente", "Clientes"})
                gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            sql("DELETE FROM Remesas WHERE IdTipo <> 'SR'");
            preparar();
            MsgBox::reset();
            // Queued in the order in which the questions will come up, as a box takes the next
            // answer without looking at which question it belongs to.
            for (const int r : respuestas)
                MsgBox::nextAnswer(r);
            ventana.texto.clear();
            ejecutar(ruta, remesa);
            // One box for one answer: an extra question or a missing one fails here, even if both
            // ways go on to store the same rows.
            EXPECT_EQ(MsgBox::shown().size(), respuestas.size());
            // The counters are appended to the rows, so a run that stores the same but counts
            // otherwise also shows up as different.
            resultados.append({volcado() + contadores(), ventana.texto});
        }
        return resultados;
    }
};

// Imports two documents of CLI1 on an account held by OTRO. The queued answer is a function that
// writes through a second connection while the question is open, so a write lock held by the
// import at that moment appears as a failed write. Yes moves the account to CLI1 and No leaves it
// with OTRO, and the documents go on it in both cases.
TEST_F(ImportacionRechazos, TheAccountQuestionIsAskedOncePerAccountBeforeTheRunWithNoWriteLockHeld)
{
    const QString cuenta = cuentaDe(QStringLiteral("1230000001"));
    for (const int respuesta : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(respuesta == vb::vbYes ? "Yes" : "No");
        sql("DELETE FROM Talones");
        sql("DELETE FROM Remesas WHERE Descripcion = 'IMPORTADA'");
        sql("DELETE FROM Cuentas_Cliente");
        sql("DELETE FROM Clientes");
        cliente(QStringLiteral("OTRO"));
        // `this->` is needed because the local `cuenta` hides the fixture's method of that name.
        this->cuenta(1, cuenta, QStringLiteral("OTRO"));
        const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000777")),
                                       documento(QStringLiteral("CLI1"), QStringLiteral("0000778")), pie()});
        MsgBox::reset();
        // A short wait lets a blocked write fail soon instead of holding up the test.
        BaseDatos::fijarTiempoEspera(20);
        // Starts as "no box", is emptied by a successful write and takes the number and text of a
        // failed one. The empty string expected below therefore also proves that the question came
        // up.
        QString escritura = QStringLiteral("no box");
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            // Another workstation saves while the box is open.
            try {
                // The other workstation needs a connection of its own. A write through `gdbDatos`
                // would use the import's own connection and could not meet a lock that it holds.
                auto otra = BaseDatos::abrir(gstrRutaBD, gstrPasswordBD);
                otra->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = 'otro puesto' WHERE IdCliente = 'OTRO'"));
                escritura.clear();
            } catch (const Failure& f) {
                escritura = QString::number(f.number()) + QLatin1Char(' ') + f.description();
            }
            return respuesta;
        });
        ejecutar(ruta);
        // Boxes are picked by their title, so other messages of the run do not disturb the check.
        // Two documents share the account and one text is expected, which shows that the question
        // belongs to the account and not to the document.
        const QStringList asociar = [] {
            QStringList t;
            for (const MsgBox::Shown& s : MsgBox::shown())
                if (s.title == QStringLiteral("Asociar Cuenta Cliente"))
                    t << s.text;
            return t;
        }();
        EXPECT_EQ(asociar,
                  QStringList{QStringLiteral("La cuenta leída está asociada a cliente 'OTRO' , ¿desea asociarla al "
                                             "cliente 'CLI1'?")});
        EXPECT_EQ(escritura, QString()) << "the other workstation could not write while the box was open";
        EXPECT_EQ(texto("SELECT Nombre FROM Clientes WHERE IdCliente = 'OTRO'"), QStringLiteral("otro puesto"));
        // With No the documents still go on row 1, although it stays OTRO's; no second row of the
        // account is made for CLI1, as the next check confirms.
        EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdCuentaCliente = 1"), 2);
        EXPECT_EQ(uno("SELECT count(*) FROM Cuentas_Cliente"), 1);
        EXPECT_EQ(texto("SELECT IdCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = 1"),
                  respuesta == vb::vbYes ? QStringLiteral("CLI1") : QStringLiteral("OTRO"));
    }
}

// The question names OTRO, but when the answer comes back the account is already TERCERO's, so
// neither Yes nor No applies any longer. The import has to compare the holder it asked about with
// the one it finds when it writes. The expected rows are the same for both answers and for both
// look-up ways.
TEST_F(ImportacionRechazos, AnAccountGivenToAThirdCustomerWhileTheQuestionIsOpenStaysHisAndNoDocumentTakesIt)
{
    const QString cuenta = cuentaDe(QStringLiteral("1230000001"));
    for (const bool porDocumento : {false, true}) {
        SCOPED_TRACE(porDocumento ? "per document" : "whole file");
        CExportImport::busquedasPorDocumento() = porDocumento;
        const auto restaurar = qScopeGuard([] { CExportImport::busquedasPorDocumento() = false; });
        for (const int respuesta : {vb::vbYes, vb::vbNo}) {
            SCOPED_TRACE(respuesta == vb::vbYes ? "Yes" : "No");
            // The checks below read whole tables, the log included, so the rows of the previous
            // combination must be gone. Deleting the accounts and customers also frees the fixed
            // id 1 and the codes seeded next.
            for (const char* t : {"LogImportaciones", "Multireferencia", "Talones", "Cuentas_Cliente", "Clientes"})
                gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            sql("DELETE FROM Remesas WHERE Descripcion = 'IMPORTADA'");
            cliente(QStringLiteral("OTRO"));
            cliente(QStringLiteral("TERCERO"));
            this->cuenta(1, cuenta, QStringLiteral("OTRO"));
            const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000777")),
                                           documento(QStringLiteral("CLI1"), QStringLiteral("0000778")), pie()});
            MsgBox::reset();
            BaseDatos::fijarTiempoEspera(20);
            QString escritura = QStringLiteral("no box");
            MsgBox::nextAnswer([&](const MsgBox::Shown& caja) {
                // Another workstation gives the account to a third customer
                // while the clerk reads the question about OTRO.
                EXPECT_TRUE(caja.text.contains(QStringLiteral("'OTRO'"))) << caja.text.toStdString();
                try {
                    auto otra = BaseDatos::abrir(gstrRutaBD, gstrPasswordBD);
                    otra->ejecutar(
                        QStringLiteral("UPDATE Cuentas_Cliente SET IdCliente = 'TERCERO' WHERE IdCuentaCliente = 1"));
                    escritura.clear();
                } catch (const Failure& f) {
                    escritura = QString::number(f.number()) + QLatin1Char(' ') + f.description();
                }
                return respuesta;
            });
            ventana.texto.clear();
            ejecutar(ruta);
            EXPECT_EQ(MsgBox::shown().size(), 1);
            // Fatal, because the checks below mean nothing if the other write was blocked: the
            // account would still be OTRO's and the run would be an ordinary one.
            ASSERT_EQ(escritura, QString());
            EXPECT_EQ(texto("SELECT group_concat(IdCuentaCliente || IdCliente, ' ') FROM Cuentas_Cliente"),
                      QStringLiteral("1TERCERO"))
                << "never moved from a customer nobody was asked about";
            // A document reads number:state:account, with "-" for NULL, so 0000777:3:- is stored
            // in state 3 without an account. The inner select hands the rows over by id, which
            // keeps the text in file order.
            EXPECT_EQ(texto("SELECT group_concat(NumDoc || ':' || Estado || ':' || ifnull(IdCuentaCliente, '-'), ' ') "
                            "FROM (SELECT * FROM Talones ORDER BY IdTalon)"),
                      QStringLiteral("0000777:3:- 0000778:3:-"))
                << "stored as documents with an incidence, on nobody's account";
            EXPECT_EQ(uno("SELECT count(DISTINCT IdTalon) FROM LogImportaciones"), 2);
            // CLI1 is created although the account is not his: the refusal concerns the link
            // between document and account, not the customer.
            EXPECT_EQ(uno("SELECT count(*) FROM Clientes WHERE IdCliente = 'CLI1'"), 1);
            // DISTINCT folds the log rows of both documents into one text, so a second, different
            // reason would appear behind a comma and fail the check.
            EXPECT_EQ(texto("SELECT group_concat(DISTINCT Descripcion) FROM LogImportaciones"),
                      QStringLiteral("La cuenta leída está asociada ahora al cliente 'TERCERO', no al cliente 'OTRO' "
                                     "por el que se preguntó: no se asociará el documento a ninguna cuenta"))
                << "the log keeps the reason the box gives";
            // The window text numbers the documents by their place in the file, so the reason has
            // to appear once for 1 and once for 2.
            for (const char* n : {"1", "2"})
                EXPECT_TRUE(lineas().contains(QStringLiteral("Error en el documento nº ") + QString::fromLatin1(n)
                                              + QStringLiteral(" - La cuenta leída está asociada ahora al cliente "
                                                               "'TERCERO', no al cliente 'OTRO' por el que se "
                                                               "preguntó: no se asociará el documento a ninguna "
                                                               "cuenta")))
                    << ventana.texto.toStdString();
        }
    }
}

// Here the account at stake is not the one asked about. The import finds it free, then the
// question about another account keeps it waiting, and in that time TERCERO gets the free one. No
// answer covers this change, so the import must notice it by itself. It is tried with no row of
// the account and with a row that has no customer.
TEST_F(ImportacionRechazos, AnAccountNobodyHeldThatAThirdCustomerGetsBeforeTheRunStaysHisWithTheReasonLogged)
{
    const QString preguntada = cuentaDe(QStringLiteral("1230000001"));
    const QString libre = cuentaDe(QStringLiteral("1230000002"));
    const QString motivo = QStringLiteral("La cuenta leída no era de ningún cliente al comenzar la importación y ahora "
                                          "está asociada al cliente 'TERCERO': no se asociará el documento a ninguna "
                                          "cuenta");
    struct Caso {
        const char* nombre;
        bool filaSinTitular; ///< a row of the account with no customer, or no row at all
    };
    const Caso casos[] = {{"no row of the account", false}, {"a row of nobody's", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const bool porDocumento : {false, true}) {
            SCOPED_TRACE(porDocumento ? "per document" : "whole file");
            CExportImport::busquedasPorDocumento() = porDocumento;
            const auto restaurar = qScopeGuard([] { CExportImport::busquedasPorDocumento() = false; });
            for (const char* t : {"LogImportaciones", "Multireferencia", "Talones", "Cuentas_Cliente", "Clientes"})
                gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
            sql("DELETE FROM Remesas WHERE Descripcion = 'IMPORTADA'");
            cliente(QStringLiteral("OTRO"));
            cliente(QStringLiteral("TERCERO"));
            this->cuenta(1, preguntada, QStringLiteral("OTRO"));
            // The account ends as row 2 in both cases: here it is stored with a NULL customer,
            // otherwise the other workstation inserts it with the same id. That lets one expected
            // text, "1OTRO 2TERCERO", serve both.
            if (c.filaSinTitular)
                sql("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (2, ?, NULL)", {libre});
            // The free account comes first: it is looked at, and nobody holds
            // it, before the question about the other one is asked.
            const QString ruta =
                escribir({cabecera(),
                          documento(QStringLiteral("CLI1"), QStringLiteral("0000777"), QStringLiteral("0000000001000"),
                                    libre),
                          documento(QStringLiteral("CLI1"), QStringLiteral("0000778")), pie()});
            MsgBox::reset();
            BaseDatos::fijarTiempoEspera(20);
            QString escritura = QStringLiteral("no box");
            MsgBox::nextAnswer([&](const MsgBox::Shown& caja) {
                // The question is about the other account; meanwhile another
                // workstation gives the free one to a third customer.
                EXPECT_TRUE(caja.text.contains(QStringLiteral("'OTRO'"))) << caja.text.toStdString();
                try {
                    auto otra = BaseDatos::abrir(gstrRutaBD, gstrPasswordBD);
                    // An UPDATE would match nothing where there is no row, and the account would
                    // stay free, so that case needs the INSERT.
                    if (c.filaSinTitular)
                        otra->ejecutar(QStringLiteral("UPDATE Cuentas_Cliente SET IdCliente = 'TERCERO' "
                                                      "WHERE IdCuentaCliente = 2"));
                    else
                        otra->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                                                      "VALUES (2, ?, 'TERCERO')"),
                                       {libre});
                    escritura.clear();
                } catch (const Failure& f) {
                    escritura = QString::number(f.number()) + QLatin1Char(' ') + f.description();
                }
                // The answer is about OTRO's account alone. With No it stays his, and document
                // 0000778 is still expected on it.
                return vb::vbNo;
            });
            ventana.texto.clear();
            ejecutar(ruta);
            EXPECT_EQ(MsgBox::shown().size(), 1);
            ASSERT_EQ(escritura, QString());
            EXPECT_EQ(texto("SELECT group_concat(IdCuentaCliente || IdCliente, ' ') FROM "
                            "(SELECT * FROM Cuentas_Cliente ORDER BY IdCuentaCliente)"),
                      QStringLiteral("1OTRO 2TERCERO"))
                << "each account stays with its holder";
            // The change of holder must touch one document and not its neighbour: 0000777 ends in
            // state 3 with no account, while 0000778 is stored in state 1 on row 1.
            EXPECT_EQ(texto("SELECT group_concat(NumDoc || ':' || Estado || ':' || ifnull(IdCuentaCliente, '-'), ' ') "
                            "FROM (SELECT * FROM Talones ORDER BY IdTalon)"),
                      QStringLiteral("0000777:3:- 0000778:1:1"))
                << "the document takes nobody's account and has an incidence";
            EXPECT_TRUE(lineas().contains(QStringLiteral("Error en el documento nº 1 - ") + motivo))
                << ventana.texto.toStdString();
            // The document is refused its account because of the holder, so a message about wrong
            // customer data would send the clerk to the wrong field.
            EXPECT_FALSE(ventana.texto.contains(QStringLiteral("Datos de Cliente erroneos")))
                << "the customer's data were sound: " << ventana.texto.toStdString();
            // Log rows are joined to the document by its number and strung together, so an
            // additional reason for 0000777 would lengthen the text and fail the check.
            EXPECT_EQ(texto("SELECT group_concat(L.Descripcion, ' | ') FROM LogImportaciones L "
                            "JOIN Talones T ON T.IdTalon = L.IdTalon WHERE T.NumDoc = '0000777'"),
                      motivo)
                << "the log keeps the reason the box gives";
        }
    }
}

// Two rows hold the same account number, row 1 for OTRO and row 4 for CLI1. A look-up that stopped
// at the lowest id would land on OTRO's row and ask; the customer's own row has to win, and both
// rows stay as they were.
TEST_F(ImportacionRechazos, TheCustomersOwnRowOfTheAccountIsTakenWithoutAQuestion)
{
    const QString cuenta = cuentaDe(QStringLiteral("1230000001"));
    cliente(QStringLiteral("OTRO"));
    cliente(QStringLiteral("CLI1"));
    this->cuenta(1, cuenta, QStringLiteral("OTRO"));
    this->cuenta(4, cuenta, QStringLiteral("CLI1"));
    importar({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000777")), pie()});
    EXPECT_TRUE(MsgBox::shown().isEmpty());
    EXPECT_EQ(uno("SELECT IdCuentaCliente FROM Talones"), 4);
    EXPECT_EQ(texto("SELECT group_concat(IdCuentaCliente || IdCliente, ' ') FROM "
                    "(SELECT * FROM Cuentas_Cliente ORDER BY IdCuentaCliente)"),
              QStringLiteral("1OTRO 4CLI1"));
}

// The first two cases put a block of type OET behind a document whose own block has no totals
// line: that document must still be stored, and the skipped block's must not. The last two put a
// minus sign into a number and into an amount: the document is kept in state 3 and the reason is
// reported.
TEST_F(ImportacionRechazos, DocumentsAroundSkippedBlocksAndWithSignedFieldsAreStoredOrReportedAsTheyAre)
{
    const QString kOtra = cuentaDe(QStringLiteral("1230000002"));
    struct Caso {
        const char* nombre;
        QStringList lineas;
        // For example, -123456:3:1000:1 is a document in state 3 that kept its amount of 1000 and
        // its one reference line.
        QString documentos;   ///< NumDoc:Estado:Importe:reference lines, by id
        QStringList incidencias; ///< lines the box must hold
    };
    const QList<Caso> casos = {
        {"a document pending before a skipped last block",
         {cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), cabecera(QStringLiteral("OET")),
          documento(QStringLiteral("CLI2"), QStringLiteral("0000002"))},
         QStringLiteral("0000001:1:1000:0"),
         {}},
        {"a document pending before a skipped block followed by another block",
         {cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), cabecera(QStringLiteral("OET")),
          documento(QStringLiteral("CLI2"), QStringLiteral("0000002")), pie(), cabecera(),
          documento(QStringLiteral("CLI3"), QStringLiteral("0000003"), QStringLiteral("0000000001000"), kOtra), pie()},
         QStringLiteral("0000001:1:1000:0 0000003:1:1000:0"),
         {}},
        {"a signed document number",
         {cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")),
          documento(QStringLiteral("CLI2"), QStringLiteral("-123456"), QStringLiteral("0000000001000"), kOtra),
          referencia(QStringLiteral("F2")), pie()},
         QStringLiteral("0000001:1:1000:0 -123456:3:1000:1"),
         {"Error en el documento nº 2 - El número de documento debe ser numerico."}},
        {"a signed amount",
         {cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001"), QStringLiteral("-000000001234")),
          pie()},
         QStringLiteral("0000001:3:0:0"),
         {"Error en el documento nº 1 - El importe es incorrecto"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Opened before the import and rolled back after the checks, so a case leaves no documents
        // behind. `c.documentos` can therefore be compared with the whole table.
        TransaccionBD caso;
        ventana.texto.clear();
        importar(c.lineas);
        EXPECT_EQ(texto("SELECT group_concat(NumDoc || ':' || Estado || ':' || Importe || ':' || "
                        "(SELECT count(*) FROM Multireferencia M WHERE M.IdTalon = T.IdTalon), ' ') "
                        "FROM (SELECT * FROM Talones ORDER BY IdTalon) T"),
                  c.documentos);
        for (const QString& l : c.incidencias)
            EXPECT_TRUE(lineas().contains(l)) << ventana.texto.toStdString();
        // Taken as it is written, the signed amount would make the remittance's total -1234. The
        // document is stored with 0 instead, so the total may not fall below zero.
        EXPECT_GE(uno("SELECT min(Importe) FROM Remesas"), 0);
        caso.rollback();
    }
}

// Tries an account of twenty zeros and one with letters in the entity and the number. In both
// cases no account row may be made, no document may be linked to one, and the window has to give
// the reason.
TEST_F(ImportacionRechazos, AccountsThatTheOtherWindowsRefuseAreNotStored)
{
    // ABCD0001 is entity and branch, 00 keeps the place of the check digits and 12300000AB is the
    // number, 20 characters together.
    const QString letras = QStringLiteral("ABCD0001") + QStringLiteral("00") + QStringLiteral("12300000AB");
    QString letrasDc = letras;
    // If check digits can be worked out for letters, they replace the 00 at index 8, so that the
    // account is not refused merely for wrong digits. If the function throws, the 00 stays and the
    // account is tried as it is.
    try {
        letrasDc.replace(8, 2, Globals::strDigitosControl(letras.left(8), letras.mid(10)));
    } catch (const Failure&) {
    }
    for (const QString& cuenta : {QString(20, QLatin1Char('0')), letrasDc}) {
        SCOPED_TRACE(cuenta.toStdString());
        TransaccionBD caso;
        ventana.texto.clear();
        importar({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001"), QStringLiteral("0000000001000"),
                                        cuenta),
                  pie()});
        EXPECT_EQ(uno("SELECT count(*) FROM Cuentas_Cliente"), 0);
        EXPECT_EQ(uno("SELECT count(*) FROM Talones WHERE IdCuentaCliente IS NOT NULL"), 0);
        EXPECT_TRUE(ventana.texto.contains(
            QStringLiteral("Cuenta de Cliente erronea, no se asociará el documento a ninguna cuenta")))
            << ventana.texto.toStdString();
        caso.rollback();
    }
}

TEST_F(ImportacionRechazos, AFileNamedLikeAnErrorFileIsNotOverwrittenByItsErrors)
{
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()},
                                  QStringLiteral("remesa.err"));
    const QByteArray antes = leer(ruta);
    ejecutar(ruta);
    EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 1);
    EXPECT_EQ(leer(ruta), antes);
    // The error file holds the text of the window in Windows-1252, followed by one more CR LF.
    EXPECT_EQ(leer(carpeta.file(QStringLiteral("remesa.err.err"))),
              CodePage::aWindows1252(ventana.texto + QStringLiteral("\r\n")));
}

// A failure to write the error file must not undo or hide the import. The document stays stored,
// and the notice comes behind the closing line of the window text with the path that failed.
TEST_F(ImportacionRechazos, AnErrorFileThatCannotBeWrittenIsReportedWithTheResult)
{
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()});
    // The disk is full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), carpeta.file(QStringLiteral("envio.err"))));
    // envio.err now leads to a device that can be opened but takes no bytes, so the error comes up
    // when writing and not when opening.
    ejecutar(ruta);
    EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 1);
    EXPECT_TRUE(ventana.texto.endsWith(QStringLiteral("** IMPORTACIÓN FINALIZADA **\r\n"
                                                      "No se ha podido escribir el fichero de errores ")
                                       + carpeta.file(QStringLiteral("envio.err")) + QStringLiteral("\r\n")))
        << ventana.texto.toStdString();
}

// The name given ends in a blank and the stored one does not. A comparison that kept the blank
// would miss row 50 and make a second remittance without asking. The question has to come up, and
// the Yes removes document 900, so 0000001 is the one left.
TEST_F(ImportacionRechazos, ARemittanceNameWithATrailingBlankIsTheExistingRemittance)
{
    remesa(50, QStringLiteral("EXISTENTE"), QStringLiteral("ZVT"));
    talon({.id = 900, .remesa = 50, .numDoc = QStringLiteral("0000009"), .centimos = 700});
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()});
    MsgBox::nextAnswer(vb::vbYes);
    ejecutar(ruta, QStringLiteral("EXISTENTE "));
    // Fatal, because first() below needs at least one box in the list.
    ASSERT_FALSE(MsgBox::shown().isEmpty());
    EXPECT_EQ(MsgBox::shown().first().text,
              QStringLiteral("La remesa elegida ya existe.\r\n¿Desea eliminar sus Documentos actuales?"));
    EXPECT_EQ(texto("SELECT group_concat(NumDoc) FROM Talones WHERE IdRemesa = 50"), QStringLiteral("0000001"));
    EXPECT_EQ(uno("SELECT count(*) FROM Remesas WHERE Descripcion = 'EXISTENTE'"), 1);
}

// The remittance of a send still in progress (recorded, its send file not
// named yet) keeps its documents: the import into it is refused before any
// question, and nothing is imported.
TEST_F(ImportacionRechazos, AnImportIntoTheRemittanceOfASendInProgressIsRefusedAndImportsNothing)
{
    remesa(50, QStringLiteral("EXISTENTE"), QStringLiteral("ZVT"));
    talon({.id = 900, .remesa = 50, .numDoc = QStringLiteral("0000009"), .centimos = 700});
    // Recorded before the import starts, so its first check already finds the send. The next test
    // records it later, while a question is open.
    enviandoseExistente();
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()});
    MsgBox::nextAnswer(vb::vbOK);
    ejecutar(ruta, QStringLiteral("EXISTENTE"));
    // Exactly one box: the refusal takes the place of the question whether to empty the
    // remittance, which must not come up before or after it.
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().first().text, LoadResString(11591).arg(QStringLiteral("EXISTENTE")));
    EXPECT_EQ(MsgBox::shown().first().icon, vb::vbExclamation);
    // Reads the whole table and not just remittance 50, so a document imported into some other
    // remittance would also be seen.
    EXPECT_EQ(texto("SELECT group_concat(NumDoc) FROM Talones"), QStringLiteral("0000009"));
}

// Another workstation starts a send of the remittance while he is asked
// whether to empty it: the import, which checked it before asking, finds
// the send under its own write lock and imports nothing into it.
TEST_F(ImportacionRechazos, ASendStartedWhileHeIsAskedKeepsTheImportOutOfItsRemittance)
{
    remesa(50, QStringLiteral("EXISTENTE"), QStringLiteral("ZVT"));
    talon({.id = 900, .remesa = 50, .numDoc = QStringLiteral("0000009"), .centimos = 700});
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()});
    // Both answers are tried because both would change the remittance if the import went on: Yes
    // would remove 0000009, and No would add 0000001 beside it.
    for (const int vaciar : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(vaciar == vb::vbYes ? "his documents emptied" : "his documents kept");
        // The table may not exist until a first send is recorded, and a DELETE would then fail.
        // Once it exists it has to be emptied, or the second pass would be refused before its
        // question.
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            sql("DELETE FROM EnviosEnCurso");
        sql("DELETE FROM Talones WHERE IdTalon <> 900");
        MsgBox::reset();
        MsgBox::nextAnswer([this, vaciar](const MsgBox::Shown&) {
            enviandoseExistente();
            return vaciar;
        });
        // Found this late, the send is reported by a thrown Failure with text 11591 and not by a
        // box as in the test above. If `fallo` stays empty, the import ran through.
        QString fallo;
        try {
            ejecutar(ruta, QStringLiteral("EXISTENTE"));
        } catch (const Failure& f) {
            fallo = f.description();
        }
        EXPECT_EQ(fallo, LoadResString(11591).arg(QStringLiteral("EXISTENTE")));
        // 0000009 has to be there after a Yes as well: the answer alone must not cost the
        // remittance its documents when the import is then refused.
        EXPECT_EQ(texto("SELECT group_concat(NumDoc) FROM Talones"), QStringLiteral("0000009"));
    }
}

// Writes sound records with LF alone and with no line end. To a reader that looks for CR LF such a
// file is one single line, and the import must refuse it as a whole instead of storing part of it.
TEST_F(ImportacionRechazos, AFileWithoutTheSendFilesLineEndsCreatesNothingAndSaysSo)
{
    const QStringList bloque{cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()};
    for (const QByteArray& fin : {QByteArray("\n"), QByteArray()}) {
        SCOPED_TRACE(fin.isEmpty() ? "no line end" : "LF");
        ventana.texto.clear();
        // The number of rows is compared with the one before the run and not with zero, so rows
        // that were already stored do not matter.
        const qint64 antes = filasGuardadas();
        // Seven blocks of three records give a long stretch of bytes without a CR LF. Short files,
        // which may pass for a single record, are tried in the next test.
        ejecutar(escribir(bloque + bloque + bloque + bloque + bloque + bloque + bloque, QStringLiteral("envio.csb"), fin));
        EXPECT_EQ(filasGuardadas(), antes);
        EXPECT_EQ(ventana.contadores.TalonesImp, 0);
        EXPECT_TRUE(lineas().contains(QStringLiteral("Los fines de línea del fichero no son los de un fichero de envío "
                                                     "(CR LF): no se ha importado nada.")))
            << ventana.texto.toStdString();
    }
}

// Covers two other ways into the engine with the same kind of file. `Importacion_Benef` gives the
// reason in the window text, between the opening and closing lines. `Importacion_global` with a
// preview window gives it in a box, with one more sentence, and returns false.
TEST_F(ImportacionRechazos, TheCustomersOnlyImportAndThePreviewSayWhyTheyRefuseForeignLineEnds)
{
    const QString aviso = QStringLiteral("Los fines de línea del fichero no son los de un fichero de envío (CR LF): no "
                                         "se ha importado nada.");
    const QStringList bloque{cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()};
    // `largo` holds 7 x 3 = 21 records, while `bloque` alone is the short file.
    QStringList largo;
    for (int i = 0; i < 7; ++i)
        largo += bloque;
    struct Caso {
        const char* nombre;
        QStringList lineas;
        QByteArray fin;
    };
    const Caso casos[] = {
        // Shorter than a line may be: read as one line that begins as a
        // document.
        {"LF, a short file that begins with a document",
         {documento(QStringLiteral("CLI1"), QStringLiteral("0000001")), pie()},
         "\n"},
        {"LF, a short file", bloque, "\n"},
        {"LF", largo, "\n"},
        {"no line end", largo, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = escribir(c.lineas, QStringLiteral("envio.csb"), c.fin);
        const qint64 antes = filasGuardadas();
        ventana.texto.clear();
        // The customer counters start at -1, so the three zeros expected below are values that the
        // import set itself and not leftovers.
        ventana.contadores = ContadoresImportacion{.ClientesImp = -1, .ClientesRepetidos = -1, .ClientesErroneos = -1};
        CExportImport(&ventana).Importacion_Benef(ruta);
        EXPECT_EQ(filasGuardadas(), antes);
        EXPECT_EQ(contadores().mid(0, 3), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(ventana.texto, QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\r\n\r\n") + aviso
                                     + QStringLiteral("\r\n\r\n\r\n** IMPORTACIÓN FINALIZADA **\r\n"));

        for (const bool clientes : {false, true}) {
            SCOPED_TRACE(clientes ? "customers' preview" : "preview");
            MsgBox::reset();
            MsgBox::nextAnswer(vb::vbOK);
            FrmDetalleHistorico vista;
            // The preview gets no import window: the pointer is null and is cast to name the
            // constructor wanted. With no window text to write to, the reason has to come in a
            // box.
            EXPECT_FALSE(CExportImport(static_cast<ControlesImportacion*>(nullptr))
                             .Importacion_global(ruta, QString(), QStringLiteral("ZVT"), &vista, true, clientes))
                << "no empty window is shown";
            ASSERT_EQ(MsgBox::shown().size(), 1);
            EXPECT_EQ(MsgBox::shown().first().text, aviso + QStringLiteral("\r\nNo se puede mostrar el fichero."));
            EXPECT_EQ(MsgBox::shown().first().style, vb::vbInformation);
            EXPECT_EQ(MsgBox::shown().first().title, QStringLiteral("Relación de Históricos"));
            // Tree and sheet must both be empty, which shows that nothing was filled in before the
            // refusal.
            EXPECT_EQ(vista.trwRemesas->Count(), 0);
            EXPECT_EQ(vista.sprTalones->MaxRows(), 0);
        }
    }
}

// Feeds the reader a good line and then one of 4 MiB. `leer` returns the first, then gives up on
// the second and sets `excedida`, which tells a line that is too long from the plain end of the
// data. It needs no database and so does not use the fixture.
TEST(LectorLineasEnvioLimite, ALineLongerThanTheBoundStopsTheReadingWithoutHoldingIt)
{
    QByteArray bytes = "corta\r\n" + QByteArray(4 * 1024 * 1024, 'x') + "\r\notra\r\n";
    // The buffer works directly on `bytes`, which must therefore stay alive as long as the buffer
    // is read.
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    LectorLineasEnvio lector(b);
    QString l;
    ASSERT_TRUE(lector.leer(l));
    EXPECT_EQ(l, QStringLiteral("corta"));
    EXPECT_FALSE(lector.leer(l));
    EXPECT_TRUE(lector.excedida());
    // The position tells how much was taken from the device. The bound is twice the line limit
    // plus 65536 bytes, which leaves room for reading in blocks. If kLargoMaximo grows until this
    // bound nears 4 MiB, the long line above must grow as well, or the check proves nothing.
    EXPECT_LE(b.pos(), 2 * (LectorLineasEnvio::kLargoMaximo + (1 << 16))) << "the long line was read whole";
}

// The first amount fills its 13 positions with nines, above the 0999999999999 that other tests see
// stored, and the second carries a sign. Both documents keep their row in the preview, with zero
// euros in column 4, so the clerk is not shown a sum that the import would not store.
TEST_F(ImportacionRechazos, ThePreviewShowsAnAmountTheImportRefusesAsNone)
{
    const QString ruta = escribir({cabecera(), documento(QStringLiteral("CLI1"), QStringLiteral("0000001"),
                                                         QStringLiteral("9999999999999")),
                                   documento(QStringLiteral("CLI1"), QStringLiteral("0000002"),
                                             QStringLiteral("-000000001234")),
                                   pie()});
    FrmDetalleHistorico vista;
    ASSERT_TRUE(CExportImport(static_cast<ControlesImportacion*>(nullptr))
                    .Importacion_global(ruta, QString(), QString(), &vista, true));
    // Fatal, because the loop below reads rows 1 and 2.
    ASSERT_EQ(vista.sprTalones->MaxRows(), 2);
    for (int fila : {1, 2})
        EXPECT_EQ(vista.sprTalones->GetText(4, fila), FormatoPantalla::importeEuros(0)) << fila;
}

// Imports one long file from the same seeded tables with both look-up ways and compares rows,
// counters and window text. The records are chosen so that the searches for customers, accounts
// and duplicates meet hits, misses and other letter case. Two runs that stored nothing would also
// be equal, so the last part checks for particular rows.
TEST_F(ImportacionRechazos, TheWholeFilesLookUpsStoreWhatThePerDocumentLookUpsStore)
{
    const auto cta = [](const char* numero) { return cuentaDe(QString::fromLatin1(numero)); };
    // Stored before the run: a customer and its account, two accounts of
    // other customers, documents that are duplicates (active, of this and of
    // another company, letters in another case) and some that are not (not
    // active, on another bank, on an account that is gone), and a reference
    // line left behind above the last document.
    const auto preparar = [&] {
        // The ids below are fixed, so what the first pass stored has to be gone before the second
        // pass seeds them again.
        for (const char* t : {"Multireferencia", "LogImportaciones", "Talones", "Cuentas_Cliente", "Clientes"})
            gdbDatos->ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        sql("DELETE FROM Remesas WHERE IdTipo <> 'SR'");
        remesa(11, QStringLiteral("GUARDADA"), QStringLiteral("ZVT"));
        // This remittance belongs to company Z99. Its document 0000200 must still count as a
        // duplicate when the file brings that number.
        remesa(12, QStringLiteral("AJENA"), QStringLiteral("ZVT"), QVariant(), QString(), QString(), QStringLiteral("Z99"));
        cliente(QStringLiteral("Cli1"));
        cliente(QStringLiteral("OTRO"));
        cliente(QStringLiteral("OTRO2"));
        cuenta(1, cta("1230000001"), QStringLiteral("Cli1"));
        cuenta(2, cta("1230000002"), QStringLiteral("OTRO"));
        cuenta(3, cta("1230000003"), QStringLiteral("OTRO2"));
        cuenta(4, cuentaDe(QStringLiteral("1230000004"), QStringLiteral("20950001")), QStringLiteral("OTRO2"));
        talon({.id = 1, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("0000100")});
        talon({.id = 2, .remesa = 12, .cuenta = 2, .numDoc = QStringLiteral("0000200")});
        talon({.id = 3, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("0000300"), .estado = 3});
        talon({.id = 4, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("ab12")});
        talon({.id = 5, .remesa = 11, .cuenta = 4, .numDoc = QStringLiteral("0000500")});
        // Account 99 has no row, so nothing tells which bank this document belongs to, and 0000700
        // in the file is not a duplicate of it.
        talon({.id = 6, .remesa = 11, .cuenta = 99, .numDoc = QStringLiteral("0000700")});
        EnvioTest::referencia(7, 4, QStringLiteral("RESTO"), QString(), 100);
    };

    const auto doc = [](const char* cliente, const char* numero, const QString& cuenta) {
        return documento(QString::fromLatin1(cliente), QString::fromLatin1(numero), QStringLiteral("0000000001000"),
                         cuenta);
    };
    QString malaCuenta = cta("1230000010");
    // Index 9 is the second check digit. It goes up by one, or from 9 to 0, so it remains a digit
    // but is the wrong one: a pair ending in 5 would end in 6.
    malaCuenta[9] = malaCuenta[9] == QLatin1Char('9') ? QLatin1Char('0') : QChar(malaCuenta[9].unicode() + 1);
    // The order of the records counts. CLI3's question must come before CLI4's to match the queued
    // answers, and the second 0000101 and 0000108 are duplicates because the first ones stand
    // above them. `replace(63, 13, ...)` counts from 0 and so writes the amount at position 64,
    // whereas `conCampos` counts from 1.
    const QString ruta = escribir({
        cabecera(),
        doc("cli1", "0000100", cta("1230000001")),    // stored customer in another case; stored duplicate
        registro("25", {{15, QStringLiteral("cli1")}, {27, QStringLiteral("NOMBRE | UNO")}, {71, QStringLiteral("600111222")}}),
        referencia(QStringLiteral("F1")),
        referencia(QStringLiteral("F2")),
        doc("NUEVO", "0000101", cta("1230000011")),   // new customer, new account
        registro("25", {{15, QStringLiteral("NUEVO")}, {27, QStringLiteral("NOMBRE NUEVO")}}),
        referencia(QStringLiteral("F3")),
        doc("NUEVO", "0000101", cta("1230000011")),   // again: a duplicate inside the file
        doc("nuevo", "0000102", cta("1230000012")),   // the same customer in another case, another account
        doc("CLI3", "0000103", cta("1230000002")),    // another customer's account: Yes
        doc("CLI4", "0000104", cta("1230000003")),    // another customer's account: No
        doc("CLI3", "0000105", cta("1230000002")),    // the moved account again
        // A generic record on a held account, its IBAN (put right) going to the holder's row.
        conCampos(doc("GENERICO", "0000106", cta("1230000001")), {{35, QStringLiteral("ES00")}}),
        registro("25", {{15, QStringLiteral("GENERICO")}, {27, QStringLiteral("NO SE GUARDA")}}),
        doc(" generico", "0000118", cta("1230000023")), // a generic record with a new account
        doc("CLI6", "0000200", cta("1230000013")),    // another company's duplicate
        doc("CLI6", "0000300", cta("1230000013")),    // a stored document that is not active
        doc("CLI7", "AB12", cta("1230000014")),       // letters, a duplicate in another case
        doc("CLI8", "0000500", cta("1230000015")),    // stored on another bank
        doc("CLI9", "0000700", cta("1230000016")),    // stored on an account that is gone
        doc("CLI9", "0000107", malaCuenta),           // refused account
        doc("CLIA", "0000108", cta("1230000017")),
        doc("CLIB", "0000108", cta("1230000018")),    // a duplicate inside the file, another customer
        // The record 20's own reference line, then records 30 that replace
        // it: a negative amount, a sign that is no sign, a "|" in the texts,
        // a line without its invoice number (refused).
        conCampos(doc("CLIC", "0000109", cta("1230000019")), {{84, QStringLiteral("REF|20")}}),
        registro("25", {{15, QStringLiteral("CLIC")}, {27, QStringLiteral("NOMBRE | C")}, {62, QStringLiteral("912345678")},
                        {71, QStringLiteral("6X")}, {80, QStringLiteral("c@c.es")}}),
        registro("30", {{27, QStringLiteral("F|4")}, {39, QStringLiteral("CONCEPTO | 4")}, {89, QStringLiteral("-")},
                        {90, QStringLiteral("0000000012345")}}),
        registro("30", {{27, QStringLiteral("F5")}, {89, QStringLiteral("x")}, {90, QStringLiteral("0999999999999")}}),
        registro("30", {{39, QStringLiteral("SIN FACTURA")}, {89, QStringLiteral("+")}, {90, QStringLiteral("0000000000001")}}),
        conCampos(doc("CLIC", "0000110", cta("1230000019")), {{84, QStringLiteral("  SOLA  ")}}), // its reference alone
        // Refused and odd documents: no amount, the largest amount, a number
        // with a "|", a code that is not dated (today's date, no indicator),
        // blank check digits, a customer without an account.
        doc("CLID", "0000111", cta("1230000020")).replace(63, 13, QStringLiteral("0000000000000")),
        doc("CLID", "0000112", cta("1230000020")).replace(63, 13, QStringLiteral("0999999999999")),
        conCampos(doc("CLID", "0000113", cta("1230000020")), {{27, QStringLiteral("00|0113")}}),
        conCampos(doc("CLID", "0000114", cta("1230000020")),
                  {{59, QStringLiteral("0212")}, {63, Globals::strDigitoControlEntidad(QStringLiteral("0212"))},
                   {77, QStringLiteral("      ")}, {83, QStringLiteral("S")}}),
        conCampos(doc("CLID", "0000115", cta("1230000020")), {{34, QStringLiteral(" ")}, {63, QStringLiteral(" ")}}),
        conCampos(doc("CLIE", "0000116", cta("1230000021")), {{39, QString(20, QLatin1Char(' '))}}),
        conCampos(doc("CLIF", "0000119", cta("1230000024")), {{35, QStringLiteral("es99")}}), // new account, IBAN
        referencia(QStringLiteral("F6")),
        conCampos(doc("", "0000117", cta("1230000022")), {}), // no customer: the document has no account
        referencia(QStringLiteral("F7")),
        pie(),
    });

    QList<std::pair<QStringList, QString>> resultados;
    for (const bool porDocumento : {true, false}) {
        SCOPED_TRACE(porDocumento ? "per document" : "whole file");
        CExportImport::busquedasPorDocumento() = porDocumento;
        // Per document, the run also reads the file again.
        const qsizetype limite = CExportImport::limiteLineasRevisadas();
        if (porDocumento)
            CExportImport::limiteLineasRevisadas() = 0;
        // Puts back the line limit alone. The look-up switch is reset after the loop, so keep
        // fatal assertions out of the loop: leaving early would keep the switch set for later
        // tests.
        const auto restaurar = qScopeGuard([&] { CExportImport::limiteLineasRevisadas() = limite; });
        preparar();
        MsgBox::reset();
        // Yes is for CLI3 on OTRO's account 2, and the No that follows is for CLI4 on OTRO2's
        // account 3. The generic record on Cli1's account raises no question, hence the two boxes
        // expected.
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbNo);
        ventana.texto.clear();
        ejecutar(ruta);
        EXPECT_EQ(MsgBox::shown().size(), 2);
        resultados.append({volcado() + contadores(), ventana.texto});
    }
    CExportImport::busquedasPorDocumento() = false;
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados.at(1).first, resultados.at(0).first);
    EXPECT_EQ(resultados.at(1).second, resultados.at(0).second);

    // What both stored, so that the comparison is not of two empty runs.
    const QString incidencias = resultados.at(0).second;
    const auto repetidos = incidencias.count(QStringLiteral("El Número de Documento ya existe para la Entidad."));
    // The five are 0000100, the second 0000101, 0000200, AB12 against the stored ab12, and the
    // second 0000108. 0000300 is not active, 0000500 is on another bank and 0000700 on a lost
    // account, so these three do not count.
    EXPECT_EQ(repetidos, 5) << incidencias.toStdString();
    const QStringList filas = resultados.at(0).first;
    // These are beginnings of dumped rows, table name first. NUEVO has the name from the record 25
    // that follows his first document.
    for (const char* esperada : {"Clientes|NUEVO:QString|NOMBRE NUEVO:QString", "Multireferencia|7:qlonglong|5:qlonglong|F1:QString"}) {
        const bool hallada = std::any_of(filas.cbegin(), filas.cend(), [&](const QString& f) {
            return f.startsWith(QString::fromLatin1(esperada));
        });
        EXPECT_TRUE(hallada) << esperada;
    }
    // The Yes moved row 2 to CLI3 in place: same id, same number, new customer and still no IBAN.
    EXPECT_TRUE(filas.contains(QStringLiteral("Cuentas_Cliente|2:qlonglong|") + cta("1230000002")
                               + QStringLiteral(":QString|CLI3:QString|<nulo>")))
        << filas.join(QLatin1Char('\n')).toStdString();
    // The No left row 3 with OTRO2, although CLI4's document came with that account.
    EXPECT_TRUE(filas.contains(QStringLiteral("Cuentas_Cliente|3:qlonglong|") + cta("1230000003")
                               + QStringLiteral(":QString|OTRO2:QString|<nulo>")))
        << filas.join(QLatin1Char('\n')).toStdString();
    // The odd documents and lines were stored, so that they were compared.
    for (const char* esperada : {"Multireferencia|", "|F/4:QString|CONCEPTO / 4:QString|-12345:qlonglong",
                                 "|SOLA:QString|:QString|0:qlonglong", "|REF/20:QString", "|00/0113:QString",
                                 "|NOMBRE / C:QString", "Clientes|Cli1:QString|NOMBRE / UNO:QString|",
                                 "|Cli1:QString|ES", "|CLIF:QString|ES", "|F5:QString|:QString|999999999999:qlonglong",
                                 "|N:QString|999999999999:qlonglong", "|0212:QString|2:QString|2026-03-16:QString|:QString|"}) {
        // The pieces may stand anywhere in a row. A "|" in a text is stored as "/", so F|4 reads
        // F/4, and its sign "-" turns 12345 into -12345. The reference SOLA loses its blanks and
        // gets amount 0. The sign "x" of F5 counts as positive.
        const bool hallada = std::any_of(filas.cbegin(), filas.cend(), [&](const QString& f) {
            return f.contains(QString::fromLatin1(esperada));
        });
        EXPECT_TRUE(hallada) << esperada << "\n" << filas.join(QLatin1Char('\n')).toStdString();
    }
}

// `deAmbasFormas` runs each starting total both ways and compares the dumps. The remittance's row
// is then checked against a figure worked out by hand, because two equal but wrong totals would
// pass the comparison.
TEST_F(ImportacionRechazos, TheRemittanceTotalOfTheWholeFilesRunIsThePerDocumentSavesTotal)
{
    // Blocks that end with and without their totals line, a block of another
    // type skipped after a pending document, refused documents and the
    // largest amount, imported into a new remittance and into a stored one
    // whose total is none, a whole number, one the documents take past the
    // whole numbers, and totals that are no whole number.
    const auto doc = [](const char* cliente, const char* numero, const char* cuenta,
                        const QString& centimos = QStringLiteral("0000000001000")) {
        return documento(QString::fromLatin1(cliente), QString::fromLatin1(numero), centimos,
                         cuentaDe(QString::fromLatin1(cuenta)));
    };
    const QString ruta = escribir({
        cabecera(),
        doc("CLA1", "0000201", "1230000031"),
        doc("CLA2", "0000202", "1230000032", QStringLiteral("0000000000000")),
        doc("CLA3", "0000203", "1230000033", QStringLiteral("0999999999999")),
        cabecera(QStringLiteral("OEN")),
        doc("CLA4", "0000204", "1230000034"),
        pie(),
        cabecera(),
        conCampos(doc("CLA5", "0000205", "1230000035"), {{77, QStringLiteral("150326")}}), // another due date
        referencia(QStringLiteral("F1")),
        doc("CLA5", "0000205", "1230000035"), // refused: a duplicate inside the file
        pie(),
        cabecera(),
        doc("CLA6", "0000206", "1230000036"),
    });
    // 999999999999 from 0000203 plus four times 1000, from 0000201, both records 0000205 and
    // 0000206: the duplicate is refused but its amount counts. 0000202 adds 0, and 0000204 lies in
    // the skipped OEN block.
    const QString suma = QStringLiteral("1000000003999");
    // The stored type is checked along with the value. 250 + 1000000003999 = 1000000004249 stays a
    // whole number. 9223372036854775000 is 807 below the largest 64-bit integer, so that sum turns
    // into a double. 0.5 also gives a double, and the text x12 counts as 0.
    const struct {
        const char* caso;
        QString remesa;
        QVariant guardado; // the stored remittance's total; none for a new remittance
        QString final;     // how the remittance's row ends
    } casos[] = {
        {"new remittance", QStringLiteral("NUEVA"), QVariant(), QStringLiteral("|") + suma + QStringLiteral(":qlonglong")},
        {"no total", QStringLiteral("GUARDADA"), QVariant(), QStringLiteral("|") + suma + QStringLiteral(":qlonglong")},
        {"whole number", QStringLiteral("GUARDADA"), qint64(250), QStringLiteral("|1000000004249:qlonglong")},
        {"past the whole numbers", QStringLiteral("GUARDADA"), qint64(9223372036854775000), QStringLiteral(":double")},
        {"a fraction", QStringLiteral("GUARDADA"), 0.5, QStringLiteral("|1000000003999.5:double")},
        {"a text", QStringLiteral("GUARDADA"), QStringLiteral("x12"), QStringLiteral("|") + suma + QStringLiteral(":qlonglong")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A stored remittance raises the question whether to empty it, so one answer is queued. A
        // new one must ask nothing, and the count in `deAmbasFormas` fails if it does.
        const bool guardada = c.remesa == QLatin1String("GUARDADA");
        const auto resultados = deAmbasFormas(
            ruta, c.remesa,
            [&] {
                // GUARDADA is stored in the NUEVA case too, where the import makes a second row
                // beside it. An invalid QVariant as the total leaves the column NULL.
                remesa(11, QStringLiteral("GUARDADA"), QStringLiteral("ZVT"));
                sql("UPDATE Remesas SET Importe = ? WHERE IdRemesa = 11", {c.guardado});
            },
            guardada ? QList<int>{vb::vbNo} : QList<int>{}); // it keeps its documents
        ASSERT_EQ(resultados.size(), 2);
        EXPECT_EQ(resultados.at(1).first, resultados.at(0).first);
        EXPECT_EQ(resultados.at(1).second, resultados.at(0).second);
        // The remittance took the documents' amounts.
        const QStringList filas = resultados.at(1).first;
        // The row is looked up by its name, since two remittances may be there, and its end is
        // compared because the total is the last column.
        const bool hallada = std::any_of(filas.cbegin(), filas.cend(), [&](const QString& f) {
            return f.startsWith(QStringLiteral("Remesas|")) && f.contains(QStringLiteral("|") + c.remesa + QLatin1Char(':'))
                   && f.endsWith(c.final);
        });
        EXPECT_TRUE(hallada) << filas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ImportacionRechazos, AnAccountMovedByTheRunIsTheNewHoldersOwnForHisNextDocuments)
{
    // Moved by the answer Yes, the account is then the customer's own row:
    // his next documents go on it without a question, and the IBAN of a
    // record goes to it.
    const QString movida = cuentaDe(QStringLiteral("1230000002"));
    const QString ruta = escribir({
        cabecera(),
        documento(QStringLiteral("CLM1"), QStringLiteral("0000301"), QStringLiteral("0000000001000"), movida),
        conCampos(documento(QStringLiteral("CLM1"), QStringLiteral("0000302"), QStringLiteral("0000000001000"), movida),
                  {{35, QStringLiteral("ES00")}}),
        documento(QStringLiteral("clm1"), QStringLiteral("0000303"), QStringLiteral("0000000001000"), movida),
        pie(),
    });
    // Two answers for one account: the questions come before the run, when row 2 is still OTRO's,
    // and CLM1 and clm1 are asked about separately. In the run the first document moves the row,
    // and the later ones must find their own customer as its holder, whatever the letter case.
    const auto resultados = deAmbasFormas(
        ruta, QStringLiteral("IMPORTADA"),
        [&] {
            cliente(QStringLiteral("OTRO"));
            cuenta(2, movida, QStringLiteral("OTRO"));
        },
        {vb::vbYes, vb::vbYes}); // asked for each spelling of the code
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados.at(1).first, resultados.at(0).first);
    EXPECT_EQ(resultados.at(1).second, resultados.at(0).second);
    const QStringList filas = resultados.at(1).first;
    // One row proves both points. The holder is CLM1, spelled as in the first document, and the
    // next column begins with ES, the IBAN that came with the second record.
    const bool hallada = std::any_of(filas.cbegin(), filas.cend(), [&](const QString& f) {
        return f.startsWith(QStringLiteral("Cuentas_Cliente|2:qlonglong|") + movida + QStringLiteral(":QString|CLM1:QString|ES"));
    });
    EXPECT_TRUE(hallada) << filas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
