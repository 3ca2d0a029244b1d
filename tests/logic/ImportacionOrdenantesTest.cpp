// The users-and-companies file import: records by length and content, line
// ends, updates against inserts, links by company id, the one transaction
// and the CRC kept only after everything was stored.
#include "LogicaFixture.h"

#include "CImportacionOrdenantes.h"
#include "ClassRegistry.h"
#include "CodePage.h"
#include "Configuracion.h"
#include "Crc32.h"
#include "DigitosControl.h"
#include "IniFile.h"
#include "RegistroTemporal.h"

#include <memory>

namespace {

// Title of each box of this import; textos() checks it for every box it collects.
const QString kTitulo = QStringLiteral("Importación de usuarios");
const QString kExito = QStringLiteral("Importación realizada con exito");
// The closing box when no record was stored, whether the records were reported one by one or
// skipped in silence.
const QString kNinguno = QStringLiteral("No se Importó ningún usuario.\r\nFormato de archivo Incorrecto.");

// n is the number of the line in the file, counted from 1. One such box is shown for a faulty
// record, before the closing box.
QString faltan(int n)
{
    return QStringLiteral("Error en la linea %1 faltan datos necesarios.\r\n Los datos necesarios son : \r\n"
                          "CIF de Empresa.\r\nCuenta de Empresa.")
        .arg(n);
}

/// One record at the file's positions; `extra` follows position 109.
QByteArray registro(const QString& usuario, const QString& nombre, const QString& cif, const QString& empresa,
                    const QString& entidad = QStringLiteral("2100"), const QString& oficina = QStringLiteral("0418"),
                    const QString& numero = QStringLiteral("450200051"), const QString& extra = QString())
{
    // The widths are 7 + 12 + 30 + 10 + 30 + 4 + 4 + 2 + 7 + 3 = 109. So the name starts at
    // position 20, the CIF at 50, the company at 60, the entity at 90, the office at 94 and the
    // number at 98. The `true` arguments cut a text that is too long, so no field can move the
    // next one. The number goes in as 2 and 7 digits: "450200051" as "45" and "0200051".
    const QString r = usuario.leftJustified(7, QLatin1Char(' '), true) + QString(12, QLatin1Char(' '))
                      + nombre.leftJustified(30, QLatin1Char(' '), true) + cif.leftJustified(10, QLatin1Char(' '), true)
                      + empresa.leftJustified(30, QLatin1Char(' '), true) + entidad.leftJustified(4, QLatin1Char(' '), true)
                      + oficina.leftJustified(4, QLatin1Char(' '), true) + numero.left(2).leftJustified(2, QLatin1Char(' '))
                      + numero.mid(2).leftJustified(7, QLatin1Char(' '), true) + QStringLiteral("   ") + extra;
    // One byte per character, so the í of "Ferretería" takes a single place and left(108) on the
    // bytes takes off just the last blank.
    return CodePage::aWindows1252(r);
}

/// The stored account of entity, office and the nine digits of the file.
QString cuenta(const QString& entidadOficina = QStringLiteral("21000418"), const QString& nueve = QStringLiteral("450200051"))
{
    // The file has nine digits and an account number ten, so a zero goes in front: 450200051
    // becomes 0450200051. The check digits are worked out over the ten digits.
    const QString numero = QStringLiteral("0") + nueve;
    return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
}

// The last digit is the check digit: the doubled digits 1, 3, 5, 7 give 2 + 6 + 1 + 5 = 14, the
// others 2 + 4 + 6 = 12, together 26, and 4 is missing to 30. The invalid case uses the same
// number ending in 5.
const QString kCif = QStringLiteral("B12345674");
// Begins with A, so it sorts before kCif. The expected lists name it first even where its record
// comes second in the file.
const QString kCif2 = QStringLiteral("A58818501");

} // namespace

// The import needs more than the database: an INI file for the CRC, whose path it gets from the
// registry, and a list of account prefixes. SetUp makes all three inside the test folder. The
// tests then read the tables back as flat texts, fields parted by "|" and rows by ";", and compare
// them whole together with the boxes shown.
class ImportacionOrdenantes : public LogicaFixture {
protected:
    // The base comes first, because it provides the folder that the lines below write to.
    void SetUp() override
    {
        LogicaFixture::SetUp();
        // Must be in place before CreateKeyValue is called below, since that call stores a setting
        // meant to last no longer than this test.
        m_registro = std::make_unique<RegistroTemporal>(carpeta.file(QStringLiteral("registro.ini")));
        // The CRC starts out empty, so a test that expects no CRC to be written can compare with
        // an empty text.
        ini = carpeta.write(QStringLiteral("ZVIngresos.ini"), "[Datos ZVIngresos]\r\nCRC=\r\n");
        // The import is not handed the INI path; it has to find it under this key. The tests read
        // the same file through `ini`.
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("PathINI"), ini);
        // The one listed prefix, 012, matters for entity 9163: 0123456789 begins with it and is
        // accepted, 0993456789 is not. Entity 2100 is not held to the list, as 0450200051 is
        // accepted there.
        gstrFicheroCuentasValidas = carpeta.write(QStringLiteral("cuentas.ini"), "[CUENTAS]\r\n1=012\r\n");
    }
    void TearDown() override
    {
        // Released here and not left to the destructor, which runs after the base has finished its
        // own TearDown.
        m_registro.reset();
        LogicaFixture::TearDown();
    }

    /// Imports `contenido` answering `cajas` boxes with OK.
    QString importar(const QByteArray& contenido, int cajas = 1)
    {
        // The path is returned so that the caller can work out the CRC of the very file that was
        // imported.
        const QString fichero = carpeta.write(QStringLiteral("eZelvarone_Empresa.INI"), contenido);
        // Drops the boxes of an earlier import, so that shown() holds those of this run alone; the
        // answers for this run are queued after it.
        MsgBox::reset();
        for (int i = 0; i < cajas; ++i)
            MsgBox::nextAnswer(vb::vbOK);
        CImportacionOrdenantes().Importacion(fichero);
        return fichero;
    }
    // Opens the INI anew at each call, so it gives what is in the file after the import and not a
    // value kept from before.
    QString crcGuardado() const { return IniFile(ini).read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC")); }
    // Collects the texts in the order shown and checks each title on the way, so the tests compare
    // texts alone.
    static QStringList textos()
    {
        QStringList r;
        for (const MsgBox::Shown& s : shown()) {
            EXPECT_EQ(s.title, kTitulo);
            r << s.text;
        }
        return r;
    }
    // Users whose code begins with "sesion" are left out, so an expected empty text means that the
    // import added nobody. A missing password shows as "<null>", which keeps it apart from an
    // empty one.
    static QString usuarios() { return leer(gdbDatos->consulta(QStringLiteral(
        "SELECT CodUsuario, Nombre, coalesce(Pasword, '<null>'), Permisos, Activo FROM Usuarios "
        "WHERE CodUsuario NOT LIKE 'sesion%' ORDER BY CodUsuario"))).join(QLatin1Char(';')); }
    // Importada is part of the text, so the tests also see that a company which already existed is
    // marked when a file updates it.
    static QString empresas() { return leer(gdbDatos->consulta(QStringLiteral(
        "SELECT Idordenante, Nombre, Importada FROM Ordenantes ORDER BY Idordenante"))).join(QLatin1Char(';')); }
    // Alias, description and IBAN show as empty when they are NULL, so these comparisons do not
    // tell NULL from an empty text. An account with none of the three ends in "|||".
    static QString cuentas() { return leer(gdbDatos->consulta(QStringLiteral(
        "SELECT IdOrdenante, IdCuenta, coalesce(AliasCuenta, ''), coalesce(DescCuenta, ''), coalesce(IBAN, '') "
        "FROM cuentas_ordenantes ORDER BY IdOrdenante, IdCuenta"))).join(QLatin1Char(';')); }
    // Gives the user's code in place of the numeric IdUsuario, so the expected texts do not depend
    // on the ids handed out. A link whose user is gone would not show here, because of the join.
    static QString enlaces() { return leer(gdbDatos->consulta(QStringLiteral(
        "SELECT U.CodUsuario, O.Idordenante FROM Ordenantes_Usuarios O JOIN Usuarios U ON U.IdUsuario = O.IdUsuario "
        "ORDER BY 1, 2"))).join(QLatin1Char(';')); }
    // One row for each account a user may use, a separate table from the links to companies: a
    // record must give its user both.
    static QString derechos() { return leer(gdbDatos->consulta(QStringLiteral(
        "SELECT U.CodUsuario, C.Idordenante, C.IdCuenta FROM Cuentas_ordenantes_Usuarios C "
        "JOIN Usuarios U ON U.IdUsuario = C.IdUsuario ORDER BY 1, 2, 3"))).join(QLatin1Char(';')); }

    // Path of the INI whose CRC the import writes; valid from SetUp on.
    QString ini;

private:
    // Held by pointer so that it can start after the base SetUp and end before the base TearDown.
    std::unique_ptr<RegistroTemporal> m_registro;
};

// One record of each kind: the boxes shown and what is stored.
TEST_F(ImportacionOrdenantes, EachRecordKindGivesItsBoxesAndRows)
{
    const QString c = cuenta();
    struct Caso {
        const char* nombreCaso;
        QByteArray registro;
        // The boxes expected, in order. Their number is also the number of answers queued for the
        // run.
        QStringList cajas;
        QString cuentas; ///< "" when nothing is stored
    };
    // 109 characters are the least a record needs; a description of 30 and an alias of 30 may
    // follow, and blanks around them are dropped. "b1234-5674" just fits the CIF's 10 places and
    // is stored as B12345674. A short record, a wrong CIF, or a blank company or user gets a box.
    // A refused account is skipped without one, even when the CIF is wrong too, so the account
    // decides first.
    const Caso casos[] = {
        {"exactly 109 characters", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")),
         {kExito}, kCif + QStringLiteral("|") + c + QStringLiteral("|||")},
        {"139 characters: a description", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                                   QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("450200051"),
                                                   QStringLiteral(" Cuenta principal").leftJustified(30)),
         {kExito}, kCif + QStringLiteral("|") + c + QStringLiteral("||Cuenta principal|")},
        {"169 characters: description and alias",
         registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"), QStringLiteral("2100"),
                  QStringLiteral("0418"), QStringLiteral("450200051"),
                  QStringLiteral("Cuenta principal").leftJustified(30) + QStringLiteral("PRINCIPAL").leftJustified(30)),
         {kExito}, kCif + QStringLiteral("|") + c + QStringLiteral("|PRINCIPAL|Cuenta principal|")},
        {"hyphens and lower case in the CIF", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), QStringLiteral("b1234-5674"),
                                                       QStringLiteral("Ferretería Sur")),
         {kExito}, kCif + QStringLiteral("|") + c + QStringLiteral("|||")},
        {"108 characters", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")).left(108),
         {faltan(1), kNinguno}, QString()},
        {"invalid CIF", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), QStringLiteral("B12345675"), QStringLiteral("Ferretería Sur")),
         {faltan(1), kNinguno}, QString()},
        {"blank company name", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QString()), {faltan(1), kNinguno}, QString()},
        {"blank user code", registro(QString(), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")), {faltan(1), kNinguno}, QString()},
        {"account not digits: skipped silently", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                                          QStringLiteral("21A0")),
         {kNinguno}, QString()},
        {"account part short of its width", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                                     QStringLiteral("210")),
         {kNinguno}, QString()},
        {"invalid CIF and a bad account: silent", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), QStringLiteral("X"), QString(),
                                                           QStringLiteral("    ")),
         {kNinguno}, QString()},
        {"own bank, prefix not listed", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                                 QStringLiteral("9163"), QStringLiteral("0001"), QStringLiteral("993456789")),
         {kNinguno}, QString()},
        {"own bank, prefix listed", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                             QStringLiteral("9163"), QStringLiteral("0001"), QStringLiteral("123456789")),
         {kExito}, kCif + QStringLiteral("|") + cuenta(QStringLiteral("91630001"), QStringLiteral("123456789")) + QStringLiteral("|||")},
        {"all-zero account", registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"),
                                      QStringLiteral("0000"), QStringLiteral("0000"), QStringLiteral("000000000")),
         {kNinguno}, QString()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombreCaso);
        // Rights and links go first, then accounts, then the companies they point to; the other
        // order would leave rows whose company is gone.
        for (const char* t : {"Cuentas_ordenantes_Usuarios", "Ordenantes_Usuarios", "cuentas_ordenantes", "Remesas", "Ordenantes"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Deletes the one user the cases create and leaves the users excluded by usuarios() where
        // they are.
        sql(QStringLiteral("DELETE FROM Usuarios WHERE CodUsuario = 'USR1'"));
        // A reported record needs two answers, one for its own box and one for the closing box; a
        // stored or silently skipped one needs just one.
        const QString fichero = importar(k.registro + "\n", int(k.cajas.size()));
        EXPECT_EQ(textos(), k.cajas);
        EXPECT_EQ(cuentas(), k.cuentas);
        // The CRC marks the file as dealt with, even when none of its records was good. Only a run
        // that fails or stops early leaves the old value.
        EXPECT_EQ(crcGuardado(), CImportacionOrdenantes().Comprobar_CRC(fichero)) << "written whatever the records gave";
        // A refused record must leave neither its user nor its company behind, so both lists are
        // checked as well as the accounts.
        if (k.cuentas.isEmpty()) {
            EXPECT_EQ(usuarios(), QString());
            EXPECT_EQ(empresas(), QString());
            continue;
        }
        // The rights 0010 and the state -1 are not in the record; they are what the import gives
        // to a new user.
        EXPECT_EQ(usuarios(), QStringLiteral("USR1|Ana|<null>|0010|-1")) << "a new user has no password";
        EXPECT_EQ(empresas(), kCif + QStringLiteral("|Ferretería Sur|1"));
        EXPECT_EQ(enlaces(), QStringLiteral("USR1|") + kCif);
        // section(1, 1) takes the second field of the expected account row, the account number, so
        // the right is checked against the same value as the account.
        EXPECT_EQ(derechos(), QStringLiteral("USR1|") + kCif + QStringLiteral("|") + k.cuentas.section(QLatin1Char('|'), 1, 1));
    }
}

// A file of CR LF lines imports as one of LF lines, and a last record
// without a line end is kept.
TEST_F(ImportacionOrdenantes, LineEndsDoNotChangeWhatIsImported)
{
    const QByteArray uno = registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"));
    // Another user, company and account, so both records must be read for the list of links to
    // come out right.
    const QByteArray dos = registro(QStringLiteral("USR2"), QStringLiteral("Luis"), kCif2, QStringLiteral("Talleres Norte"),
                                    QStringLiteral("0049"), QStringLiteral("1500"), QStringLiteral("051234567"));
    // The same two records each time. The last two files leave out the final line end, where a
    // reader that waits for one would lose USR2.
    const std::pair<const char*, QByteArray> ficheros[] = {
        {"LF", uno + "\n" + dos + "\n"},
        {"CR LF", uno + "\r\n" + dos + "\r\n"},
        {"CR LF, last without an end", uno + "\r\n" + dos},
        {"LF, last without an end", uno + "\n" + dos},
    };
    for (const auto& [nombreCaso, contenido] : ficheros) {
        SCOPED_TRACE(nombreCaso);
        for (const char* t : {"Cuentas_ordenantes_Usuarios", "Ordenantes_Usuarios", "cuentas_ordenantes", "Remesas", "Ordenantes"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Two users are created here, so the pattern covers both, where the test above names one.
        sql(QStringLiteral("DELETE FROM Usuarios WHERE CodUsuario LIKE 'USR%'"));
        importar(contenido);
        // A single closing box and none for a faulty line: the last line end must not count as a
        // further, empty record.
        EXPECT_EQ(textos(), QStringList{kExito});
        EXPECT_EQ(enlaces(), QStringLiteral("USR1|") + kCif + QStringLiteral(";USR2|") + kCif2);
    }
}

// Two records of one user: one user linked to both companies, each with its
// account right. A second import of the same file adds nothing and writes
// the same CRC.
TEST_F(ImportacionOrdenantes, OneUserOfTwoCompaniesAndASecondImportAddsNothing)
{
    const QByteArray fichero = registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")) + "\n"
                               + registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif2, QStringLiteral("Talleres Norte"),
                                          QStringLiteral("0049"), QStringLiteral("1500"), QStringLiteral("051234567"))
                               + "\n";
    importar(fichero);
    const QString crc = crcGuardado();
    // The state of the five tables in one text, taken before the second import and compared whole
    // after it.
    const QString antes = usuarios() + empresas() + cuentas() + enlaces() + derechos();
    // The row counts catch what the texts cannot show: a row hidden by a join, or a user left out
    // by the filter.
    const qint64 filasAntes = filas(QStringLiteral("Usuarios")) + filas(QStringLiteral("Ordenantes_Usuarios"))
                              + filas(QStringLiteral("Cuentas_ordenantes_Usuarios")) + filas(QStringLiteral("cuentas_ordenantes"));
    // The A company comes first because the query sorts by id, though its record is the second in
    // the file.
    EXPECT_EQ(enlaces(), QStringLiteral("USR1|") + kCif2 + QStringLiteral(";USR1|") + kCif);
    EXPECT_EQ(derechos(), QStringLiteral("USR1|") + kCif2 + QStringLiteral("|") + cuenta(QStringLiteral("00491500"), QStringLiteral("051234567"))
                              + QStringLiteral(";USR1|") + kCif + QStringLiteral("|") + cuenta());
    importar(fichero);
    // The second run still closes with success: a record that finds all its rows in place counts
    // as imported.
    EXPECT_EQ(textos(), QStringList{kExito});
    EXPECT_EQ(usuarios() + empresas() + cuentas() + enlaces() + derechos(), antes);
    EXPECT_EQ(filas(QStringLiteral("Usuarios")) + filas(QStringLiteral("Ordenantes_Usuarios"))
                  + filas(QStringLiteral("Cuentas_ordenantes_Usuarios")) + filas(QStringLiteral("cuentas_ordenantes")),
              filasAntes);
    // The CRC depends on the bytes of the file alone, so the same content must give the same
    // value.
    EXPECT_EQ(crcGuardado(), crc);
}

// An update keeps what the file cannot carry: the user's password, rights
// and state, and the account's IBAN.
TEST_F(ImportacionOrdenantes, AnUpdateNeverClearsAPasswordOrAnIban)
{
    const QString hash = hashBarato(QStringLiteral("secreta"));
    // The rights 0011 and the state 0 differ from the 0010 and -1 of a new user, so an update that
    // wrote the defaults again would show.
    usuario(QStringLiteral("USR1"), hash, QStringLiteral("0011"), 0, QStringLiteral("Antigua"));
    empresa(kCif, QStringLiteral("Nombre antiguo"));
    // The account exists with its own alias, description and IBAN. The first two can come from the
    // file and must change; the IBAN cannot and must stay.
    sql(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, AliasCuenta, DescCuenta, IBAN) VALUES (?, ?, 'A', 'D', ?)"),
        {cuenta(), kCif, QStringLiteral("ES76") + cuenta()});
    // The description fills positions 110 to 139 and the alias is the single character at 140. An
    // alias shorter than its 30 places is taken as it is.
    importar(registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"), QStringLiteral("2100"),
                      QStringLiteral("0418"), QStringLiteral("450200051"), QStringLiteral("Nueva").leftJustified(30) + QStringLiteral("N"))
             + "\n");
    // Just the name is new; hash, rights and state are those stored before the import.
    EXPECT_EQ(usuarios(), QStringLiteral("USR1|Ana|") + hash + QStringLiteral("|0011|0"));
    EXPECT_EQ(empresas(), kCif + QStringLiteral("|Ferretería Sur|1"));
    EXPECT_EQ(cuentas(), kCif + QStringLiteral("|") + cuenta() + QStringLiteral("|N|Nueva|ES76") + cuenta());
    // An existing user and an existing account had no right between them, so the import has to add
    // it as it does for new ones.
    EXPECT_EQ(derechos(), QStringLiteral("USR1|") + kCif + QStringLiteral("|") + cuenta());
}

// Two companies of one name: the link test asks by id, so the user is
// linked to the company of his record.
TEST_F(ImportacionOrdenantes, CompaniesAreLinkedByTheirIdNotTheirName)
{
    // The user is already linked to a company called "Talleres", and the record names another
    // "Talleres" with its own CIF. A test by name would find the old link and skip the new one.
    empresa(kCif2, QStringLiteral("Talleres"));
    const qint32 id = usuario(QStringLiteral("USR1"), QVariant(), QStringLiteral("0010"));
    sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)"), {kCif2, id});
    importar(registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Talleres")) + "\n");
    // The new link is added beside the old one; an import removes no link that the file does not
    // mention.
    EXPECT_EQ(enlaces(), QStringLiteral("USR1|") + kCif2 + QStringLiteral(";USR1|") + kCif);
}

// A failure half-way leaves the database as it was and keeps the old CRC.
TEST_F(ImportacionOrdenantes, AFailureHalfWayStoresNothingAndKeepsTheOldCrc)
{
    // A value that is neither empty nor the CRC of this file, so both a cleared and a rewritten
    // CRC would be noticed.
    IniFile(ini).write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC"), QStringLiteral("0badc0de"));
    // Refuses the second company alone, so the failure comes after the first record has been
    // worked on. In SQLite, ABORT undoes the failing statement but leaves the transaction open, so
    // the first record's rows vanish only if the import rolls back.
    sql(QStringLiteral("CREATE TRIGGER rechazo BEFORE INSERT ON Ordenantes WHEN NEW.Idordenante = '%1' "
                       "BEGIN SELECT RAISE(ABORT, 'rechazado'); END").arg(kCif2));
    const QString fichero = carpeta.write(
        QStringLiteral("eZelvarone_Empresa.INI"),
        registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")) + "\n"
            + registro(QStringLiteral("USR2"), QStringLiteral("Luis"), kCif2, QStringLiteral("Talleres Norte")) + "\n");
    // Called directly and not through importar, since no box is expected and the failure must be
    // caught.
    const Failure f = fallaCon([&] { CImportacionOrdenantes().Importacion(fichero); });
    EXPECT_EQ(f.source(), QStringLiteral("CImportacionOrdenantes.Importacion"));
    // Neither user remains, not even the first, whose record was good.
    EXPECT_EQ(usuarios(), QString());
    EXPECT_EQ(empresas(), QString());
    EXPECT_EQ(crcGuardado(), QStringLiteral("0badc0de"));
    // The failure reaches the caller without a success box or any other box before it.
    EXPECT_TRUE(shown().isEmpty());
}

// A line far longer than a record, or a file without line ends, is refused
// before any box or row, and is never held whole.
TEST_F(ImportacionOrdenantes, ALineLongerThanAnyRecordIsRefusedBeforeAnythingIsStored)
{
    IniFile(ini).write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC"), QStringLiteral("0badc0de"));
    const QByteArray bueno = registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur"));
    // Grows by 109 bytes at a time to 100062, which is 918 copies. Its first 109 bytes are a good
    // record, so reading just those would store USR1.
    QByteArray sinFines;
    while (sinFines.size() < 100000)
        sinFines += bueno;
    // The first file has a good record before the long line: it must not be stored either, so the
    // lines are measured before any writing.
    const std::pair<QByteArray, int> casos[] = {
        {bueno + "\n" + QByteArray(5000, 'X') + "\n", 2},
        {sinFines, 1},
    };
    for (const auto& [contenido, linea] : casos) {
        SCOPED_TRACE(linea);
        // Clears the boxes of the case before, so that the empty list checked below speaks for
        // this case.
        MsgBox::reset();
        const QString fichero = carpeta.write(QStringLiteral("eZelvarone_Empresa.INI"), contenido);
        const Failure f = fallaCon([&] { CImportacionOrdenantes().Importacion(fichero); });
        EXPECT_EQ(f.number(), 321);
        EXPECT_EQ(f.source(), QStringLiteral("CImportacionOrdenantes.Importacion"));
        // The same wording, limit and number as in the customer import, so a change to the message
        // has to be made in both tests.
        EXPECT_EQ(f.description(), QStringLiteral("La línea %1 del archivo '%2' tiene más de 4096 caracteres: el "
                                                  "archivo no tiene el formato esperado o le faltan los fines de línea.")
                                       .arg(linea)
                                       .arg(fichero));
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_EQ(usuarios(), QString());
        EXPECT_EQ(empresas(), QString());
        // A refused file does not count as dealt with, so the CRC must stay, unlike that of a file
        // that was read and gave no record.
        EXPECT_EQ(crcGuardado(), QStringLiteral("0badc0de"));
    }
}

// The file is read twice, once to tell its faulty records and once to store
// the rest; a file changed in between stores nothing and keeps the old CRC.
TEST_F(ImportacionOrdenantes, AFileChangedWhileItsRecordsAreToldStoresNothing)
{
    IniFile(ini).write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC"), QStringLiteral("0badc0de"));
    // The short first line is needed: its box is the one moment between the two readings at which
    // the test can step in.
    const QString fichero = carpeta.write(
        QStringLiteral("eZelvarone_Empresa.INI"),
        QByteArray("corto\n") + registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("Ferretería Sur")) + "\n");
    // The answer is a function, run while the box is up. It puts a different file in place of the
    // one just read and then answers OK.
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        carpeta.write(QStringLiteral("eZelvarone_Empresa.INI"),
                      registro(QStringLiteral("USR2"), QStringLiteral("Luis"), kCif2, QStringLiteral("Talleres Norte")) + "\n");
        return vb::vbOK;
    });
    const Failure f = fallaCon([&] { CImportacionOrdenantes().Importacion(fichero); });
    EXPECT_EQ(f.number(), ErrNum::FileIo);
    EXPECT_EQ(f.description(), QStringLiteral("El archivo '%1' cambió mientras se importaba: no se ha importado nada.").arg(fichero));
    // ASSERT and not EXPECT, because the next line reads the first box and must not run when there
    // is none. One box also means that no closing box followed.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, faltan(1));
    // Neither USR1 of the first content nor USR2 of the second is stored.
    EXPECT_EQ(usuarios(), QString());
    EXPECT_EQ(empresas(), QString());
    EXPECT_EQ(crcGuardado(), QStringLiteral("0badc0de"));
}

// Two conditions stop the import before it reads a record, each told in a box and not raised as a
// failure. The second is an empty path for the list of prefixes.
TEST_F(ImportacionOrdenantes, MissingFileAndMissingPrefixListImportNothing)
{
    MsgBox::nextAnswer(vb::vbOK);
    CImportacionOrdenantes().Importacion(carpeta.file(QStringLiteral("no-existe.INI")));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, QStringLiteral("El fichero elegido no existe.\r\nNo se puede realizar la importación"));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);

    // Without this the box of the first part would still be counted below, giving three instead of
    // two.
    MsgBox::reset();
    // SetUp assigns this global again for each test, so clearing it here does not reach the next
    // one.
    gstrFicheroCuentasValidas.clear();
    // Two boxes appear in this run, so two answers are queued; the checks below look at the
    // second.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    CImportacionOrdenantes().Importacion(
        carpeta.write(QStringLiteral("e.INI"), registro(QStringLiteral("USR1"), QStringLiteral("Ana"), kCif, QStringLiteral("F")) + "\n"));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(1).text, QStringLiteral("No se puede realizar la importación"));
    EXPECT_EQ(shown().at(1).title, kTitulo);
    EXPECT_EQ(shown().at(1).icon, vb::vbInformation);
    EXPECT_EQ(usuarios(), QString());
    // Still the empty value from SetUp: a run stopped for want of the prefix list writes no CRC,
    // so the file does not pass for imported.
    EXPECT_EQ(crcGuardado(), QString());
}

// The CRC of an empty file is 0 and must still be written with all eight digits, as leading zeros
// are part of the stored text.
TEST_F(ImportacionOrdenantes, TheCrcIsEightLowerCaseDigitsOfTheFileBytes)
{
    EXPECT_EQ(CImportacionOrdenantes().Comprobar_CRC(fixturePath(QStringLiteral("crc/empresa.ini"))), QStringLiteral("25754cb6"));
    EXPECT_EQ(CImportacionOrdenantes().Comprobar_CRC(carpeta.write(QStringLiteral("vacio"), QByteArray())), QStringLiteral("00000000"));
    // Here a missing file is a failure, while Importacion tells the user of it in a box.
    const Failure f = fallaCon([&] { CImportacionOrdenantes().Comprobar_CRC(carpeta.file(QStringLiteral("no-existe"))); });
    // The comparison is exact, and this source has a small "o" in "ordenantes" where that of
    // Importacion has a capital.
    EXPECT_EQ(f.source(), QStringLiteral("CImportacionordenantes.Comprobar_CRC"));
    EXPECT_EQ(f.number(), ErrNum::FileNotFound);
}
