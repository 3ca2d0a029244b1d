/*
 * Builds starting databases with Semilla::crear and checks what comes out: schema, bank directory,
 * administrator, key, file mode, and what is left on disk after a refusal or an error. Most tests
 * create inicio.mcr in the fixture's own folder from the program's schema and the delivered bank
 * list, reopen it through BaseDatos::abrir with the same key and query it. Failing calls go
 * through fallaCon, whose Failure is then checked for number, source or description. Listing the
 * folder afterwards shows whether anything was left behind.
 */
#include "BDTemporal.h"
#include "BaseDatos.h"
#include "Failure.h"
#include "PasswordHash.h"
#include "Semilla.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Contains spaces, so each test that opens the file also passes a key with blanks inside it.
const QString kClave = QStringLiteral("clave de la semilla");
const QString kAdmin = QStringLiteral("ADMIN");
const QString kPassword = QStringLiteral("Supervisorial");

// Decodes as UTF-8, which the accented bank names need. A missing file throws instead of returning
// an empty text that a later comparison could mistake for content.
QString leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test input");
    return QString::fromUtf8(f.readAll());
}

// Reads the list from the source tree, so a change to that CSV is tested without touching this
// code.
QString bancosEntregados()
{
    return leer(sourcePath(QStringLiteral("src/resources/bancos.csv")));
}

// GoogleTest makes a new fixture object for each test, so each one starts with its own folder and
// can reuse the name inicio.mcr.
class SemillaTest : public ZviTest {
protected:
    // Does not pass the replace argument, so a second call with the same name in one test would be
    // refused with YaExiste.
    QString crear(const QString& nombre = QStringLiteral("inicio.mcr"))
    {
        const QString ruta = carpeta.file(nombre);
        Semilla::crear(ruta, kClave, kAdmin, kPassword, esquemaSql(), bancosEntregados());
        return ruta;
    }

    /// Files of the folder, hidden ones included.
    QStringList ficheros() const
    {
        // Sorted by name so that the result can be compared with a literal list.
        return QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TempFolder carpeta;
};

TEST_F(SemillaTest, OpensWithTheKeyAndHoldsTheFifteenTables)
{
    const QString ruta = crear();
    auto bd = BaseDatos::abrir(ruta, kClave);
    QStringList tablas;
    // SQLite keeps its own tables under the sqlite_ prefix; they are left out because they are not
    // part of the schema.
    for (Recordset rs = bd->consulta(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                    "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
         !rs.Eof(); rs.MoveNext())
        tablas.append(rs.value(0).toString());
    // Keep this in SQLite's default byte order, where capitals come before lower case:
    // cuentas_ordenantes goes last, after Usuarios. A new table in the schema has to be added here
    // too.
    const QStringList esperadas = {
        QStringLiteral("Bancos"), QStringLiteral("Clientes"), QStringLiteral("Cuentas_Cliente"),
        QStringLiteral("Cuentas_ordenantes_Usuarios"), QStringLiteral("Historicos"), QStringLiteral("Imagenes_Talones"),
        QStringLiteral("LogImportaciones"), QStringLiteral("Multireferencia"), QStringLiteral("Ordenantes"),
        QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("Remesas"), QStringLiteral("Remesas_Historico"),
        QStringLiteral("Talones"), QStringLiteral("Usuarios"), QStringLiteral("cuentas_ordenantes")};
    EXPECT_EQ(tablas, esperadas);
    // Only the directory and the administrator are delivered.
    for (const QString& vacia : {QStringLiteral("Talones"), QStringLiteral("Remesas"), QStringLiteral("Ordenantes"),
                                 QStringLiteral("Clientes")})
        EXPECT_EQ(bd->consulta(QStringLiteral("SELECT count(*) FROM ") + vacia).value(0).toLongLong(), 0) << vacia.toStdString();
}

TEST_F(SemillaTest, HoldsTheBankDirectoryWithTheOwnBank)
{
    const QString ruta = crear();
    const QList<Semilla::Banco> entregados = Semilla::leerBancos(bancosEntregados());
    // Without a minimum, an empty list would match an empty table and the loop below would check
    // nothing.
    ASSERT_GE(entregados.size(), 25);
    auto bd = BaseDatos::abrir(ruta, kClave);
    // Equal counts plus finding each code below means that the table holds the delivered banks and
    // no others, since a repeated code is refused on reading.
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT count(*) FROM Bancos")).value(0).toLongLong(), entregados.size());
    for (const Semilla::Banco& banco : entregados) {
        Recordset rs = bd->consulta(QStringLiteral("SELECT Nombre AS strNombre FROM Bancos WHERE Codigo = ?"), {banco.codigo});
        ASSERT_FALSE(rs.Eof()) << banco.codigo.toStdString();
        EXPECT_EQ(rs.value(QStringLiteral("strNombre")).toString(), banco.nombre);
    }
    // These names are written out because the loop above takes its expected values from leerBancos
    // itself: a name it misread would be wrong on both sides and still match.
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT Nombre FROM Bancos WHERE Codigo = '9163'")).value(0).toString(),
              QStringLiteral("ZELVARONE"));
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT Nombre FROM Bancos WHERE Codigo = '0049'")).value(0).toString(),
              QStringLiteral("BANCO SANTANDER, S.A."));
}

TEST_F(SemillaTest, HoldsOneActiveAdministratorWithAHashedPassword)
{
    const QString ruta = crear();
    auto bd = BaseDatos::abrir(ruta, kClave);
    Recordset rs = bd->consulta(QStringLiteral("SELECT IdUsuario, CodUsuario, Pasword, Nombre, Permisos, Activo FROM Usuarios"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("CodUsuario")).toString(), kAdmin);
    EXPECT_EQ(rs.value(QStringLiteral("Permisos")).toString(), QStringLiteral("1111"));
    // True is stored as -1, the Visual Basic value, so a query that compares Activo with 1 would
    // not find this user.
    EXPECT_EQ(rs.value(QStringLiteral("Activo")).toLongLong(), -1);
    EXPECT_FALSE(rs.value(QStringLiteral("Nombre")).toString().isEmpty());
    EXPECT_GT(rs.value(QStringLiteral("IdUsuario")).toLongLong(), 0);
    const QString guardada = rs.value(QStringLiteral("Pasword")).toString();
    EXPECT_TRUE(PasswordHash::isHash(guardada));
    EXPECT_FALSE(guardada.contains(kPassword));
    EXPECT_TRUE(PasswordHash::verify(kPassword, guardada));
    // Differs from kPassword only in the case of its first letter: the password is case-sensitive,
    // unlike the user code.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("supervisorial"), guardada));
}

TEST_F(SemillaTest, TakesTheAdministratorCodeAndPasswordGiven)
{
    const QString ruta = carpeta.file(QStringLiteral("inicio.mcr"));
    // The code is given with blanks around it and in capitals, then looked up as 'jefe': the row
    // is found only if the blanks were trimmed and case does not count in the comparison.
    Semilla::crear(ruta, kClave, QStringLiteral("  JEFE "), QStringLiteral("Otra Clave"), esquemaSql(), bancosEntregados());
    auto bd = BaseDatos::abrir(ruta, kClave);
    Recordset rs = bd->consulta(QStringLiteral("SELECT Pasword FROM Usuarios WHERE CodUsuario = 'jefe'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Otra Clave"), rs.value(0).toString()));
}

TEST_F(SemillaTest, DoesNotOpenWithoutTheKeyOrWithAnotherKey)
{
    const QString ruta = crear();
    // No key, an unrelated key, and the right key with one letter more: a near miss must fail with
    // the same number as the others.
    for (const QString& clave : {QString(), QStringLiteral("lomu47vis85"), kClave + QStringLiteral("x")}) {
        const Failure f = fallaCon([&] { BaseDatos::abrir(ruta, clave); });
        EXPECT_EQ(f.number(), ErrBD::ClaveNoValida) << clave.toStdString();
    }
    // Nothing of the content is readable in the file itself.
    const QByteArray bytes = [&] {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A plain SQLite file starts with this header and keeps its CREATE TABLE statements as text,
    // so each of these would show up if the pages were not encrypted.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("ZELVARONE"));
    EXPECT_FALSE(bytes.contains("CREATE TABLE"));
}

TEST_F(SemillaTest, IsReadableByItsOwnerOnlyAndLeavesNoTemporaryFile)
{
    const QString ruta = crear();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("inicio.mcr")});
}

TEST_F(SemillaTest, RefusesAnExistingFileUnlessToldToReplaceIt)
{
    // The content is not a database, so reading it back unchanged shows that the refusal came
    // before anything was written to it.
    const QString ruta = carpeta.write(QStringLiteral("inicio.mcr"), "no tocar");
    const Failure f = fallaCon(
        [&] { Semilla::crear(ruta, kClave, kAdmin, kPassword, esquemaSql(), bancosEntregados()); });
    EXPECT_EQ(f.number(), ErrBD::YaExiste);
    EXPECT_EQ(f.source(), QStringLiteral("Semilla.crear"));
    EXPECT_EQ(leer(ruta), QStringLiteral("no tocar"));
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("inicio.mcr")});

    Semilla::crear(ruta, kClave, kAdmin, kPassword, esquemaSql(), bancosEntregados(), true);
    auto bd = BaseDatos::abrir(ruta, kClave);
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT count(*) FROM Usuarios")).value(0).toLongLong(), 1);
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("inicio.mcr")});
}

TEST_F(SemillaTest, AFailedBuildLeavesNoFileBehind)
{
    const QString ruta = carpeta.file(QStringLiteral("inicio.mcr"));
    const Failure f = fallaCon([&] {
        // The schema is valid up to its last statement, which is cut short, so the error comes
        // from the end of the script.
        Semilla::crear(ruta, kClave, kAdmin, kPassword, esquemaSql() + QStringLiteral("\nCREATE TABLE roto ("),
                       bancosEntregados());
    });
    EXPECT_EQ(f.source(), QStringLiteral("Semilla.crear"));
    EXPECT_TRUE(ficheros().isEmpty()) << ficheros().join(u' ').toStdString();

    // A replacement that fails keeps the file it was to replace.
    carpeta.write(QStringLiteral("inicio.mcr"), "anterior");
    fallaCon([&] { Semilla::crear(ruta, kClave, kAdmin, kPassword, QStringLiteral("CREATE TABLE ("), bancosEntregados(), true); });
    EXPECT_EQ(leer(ruta), QStringLiteral("anterior"));
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("inicio.mcr")});
}

TEST_F(SemillaTest, RefusesAnEmptyAdministratorCodeOrKey)
{
    const QString ruta = carpeta.file(QStringLiteral("inicio.mcr"));
    struct Caso {
        const char* nombre;
        QString usuario;
        QString clave;
    };
    // Two blanks count as an empty code once trimmed, and 21 characters is over the length
    // allowed.
    const Caso casos[] = {
        {"empty code", QStringLiteral("  "), kClave},
        {"code too long", QString(21, QLatin1Char('A')), kClave},
        {"empty key", kAdmin, QString()},
    };
    for (const Caso& c : casos) {
        const Failure f = fallaCon([&] { Semilla::crear(ruta, c.clave, c.usuario, kPassword, esquemaSql(), bancosEntregados()); });
        EXPECT_EQ(f.number(), ErrNum::InvalidCall) << c.nombre;
        // Also keeps the cases apart: a file left by one would make the next fail with YaExiste
        // instead of InvalidCall.
        EXPECT_TRUE(ficheros().isEmpty()) << c.nombre;
    }
}

TEST_F(SemillaTest, AMalformedBankLineIsAClearFailure)
{
    const QString cabecera = QStringLiteral("Codigo;Nombre\n0049;BANCO SANTANDER, S.A.\n");
    struct Caso {
        const char* nombre;
        QString texto;
        int linea;     // 0: no line named
        const char* motivo;
    };
    const Caso casos[] = {
        {"no header", QStringLiteral("0049;BANCO\n"), 1, "cabecera"},
        {"other header", QStringLiteral("Entidad;Nombre\n0049;BANCO\n"), 1, "cabecera"},
        {"one field", cabecera + QStringLiteral("0081 BANCO DE SABADELL\n"), 3, "dos campos"},
        {"three fields", cabecera + QStringLiteral("0081;BANCO;SABADELL\n"), 3, "dos campos"},
        {"three digits", cabecera + QStringLiteral("081;BANCO DE SABADELL\n"), 3, "cuatro dígitos"},
        {"letters", cabecera + QStringLiteral("00A1;BANCO DE SABADELL\n"), 3, "cuatro dígitos"},
        {"empty name", cabecera + QStringLiteral("# comentario\n\n0081;  \n"), 5, "nombre"},
        {"repeated code", cabecera + QStringLiteral("0049;OTRO\n"), 3, "repetido"},
        {"empty file", QStringLiteral("# nada\n\n"), 0, "vacío"},
    };
    const QString ruta = carpeta.file(QStringLiteral("inicio.mcr"));
    for (const Caso& c : casos) {
        const Failure f = fallaCon([&] { Semilla::crear(ruta, kClave, kAdmin, kPassword, esquemaSql(), c.texto); });
        EXPECT_EQ(f.number(), ErrNum::InvalidCall) << c.nombre;
        EXPECT_EQ(f.source(), QStringLiteral("Semilla.crear")) << c.nombre;
        // The reasons are UTF-8 literals with accents, so they are decoded before the search.
        EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.motivo))) << c.nombre << ": " << f.description().toStdString();
        if (c.linea > 0) {
            EXPECT_TRUE(f.description().contains(QStringLiteral("línea %1 ").arg(c.linea)))
                << c.nombre << ": " << f.description().toStdString();
        }
        EXPECT_TRUE(ficheros().isEmpty()) << c.nombre;
    }
}

TEST_F(SemillaTest, ReadsBankLinesWithCrLfCommentsAndBlanks)
{
    // The header is accepted with blanks and in any mix of case. Fields lose the blanks around
    // them and the carriage return, while those inside a name stay, as in "BANCO SANTANDER, S.A.".
    const auto bancos = Semilla::leerBancos(
        QStringLiteral("# directorio\r\n\r\n codigo ; NOMBRE \r\n0049 ; BANCO SANTANDER, S.A. \r\n9163;ZELVARONE\r\n"));
    ASSERT_EQ(bancos.size(), 2);
    EXPECT_EQ(bancos.at(0).codigo, QStringLiteral("0049"));
    EXPECT_EQ(bancos.at(0).nombre, QStringLiteral("BANCO SANTANDER, S.A."));
    EXPECT_EQ(bancos.at(1).codigo, QStringLiteral("9163"));
    EXPECT_EQ(bancos.at(1).nombre, QStringLiteral("ZELVARONE"));
}

} // namespace
