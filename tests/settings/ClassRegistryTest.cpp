/*
 * Exercises ClassRegistry, which keeps registry-like keys and values in a text file, by writing
 * through its methods and reading back, or by writing the file by hand first. The fixture puts the
 * store in a temporary folder, so a test starts with no file until something is written. Values
 * travel as QVariant: text comes back as QString and an unquoted dword entry as int. Several tests
 * also look at the file itself, for its bytes, permissions, group or absence. The test of an
 * unwritable folder may run this same program again as another user, and the RegistroOtroUsuario
 * test is the part that child executes.
 */
#include "ClassRegistry.h"

#include "RegistroTemporal.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint32 HKLM = ClassRegistry::HKEY_LOCAL_MACHINE;

class ClassRegistryTest : public ZviTest {
protected:
    TempFolder folder;
    // Members initialise in declaration order: the path needs folder, and registro needs the path,
    // so these three lines must keep their order.
    QString store = folder.file(QStringLiteral("reg/registro.ini"));
    RegistroTemporal registro{store};
    ClassRegistry reg;
    const QString key = ClassRegistry::clavePrograma();
};

TEST_F(ClassRegistryTest, WrittenValueReadsBackUnderAnySpellingOfKeyAndName)
{
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("PEPE")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Usuario")).toString(), QStringLiteral("PEPE"));
    // Letter case, slash direction and leading or trailing separators don't matter in a key; in a
    // value name, letter case doesn't either.
    EXPECT_EQ(reg.QueryKey(HKLM, QStringLiteral("software/zvingresostesselanda"), QStringLiteral("USUARIO")).toString(),
              QStringLiteral("PEPE"));
    EXPECT_EQ(reg.QueryKey(HKLM, QStringLiteral("\\SOFTWARE\\ZVINGRESOSTESSELANDA\\"), QStringLiteral("usuario")).toString(),
              QStringLiteral("PEPE"));
    // Another spelling writes the same value, not a second one.
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, QStringLiteral("Software/ZVIngresosTesselanda"), QStringLiteral("USUARIO"),
                                   QStringLiteral("ANA")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Usuario")).toString(), QStringLiteral("ANA"));
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counted in the raw bytes because QueryKey returns one value even if the file held the entry
    // twice.
    EXPECT_EQ(f.readAll().count("ANA"), 1);
}

TEST_F(ClassRegistryTest, MissingKeyOrValueReadsEmptyTextWithoutCreatingTheFile)
{
    const QVariant v = reg.QueryKey(HKLM, key, QStringLiteral("PathINI"));
    // A missing value is still a variant of type QString, so a caller can tell it from a dword but
    // not from a stored empty text.
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    EXPECT_EQ(v.toString(), QString());
    EXPECT_FALSE(reg.ExistKey(HKLM, key));
    // Failed deletes must leave the disk alone just as reads do; the check for the file below
    // covers the calls above it together.
    EXPECT_FALSE(reg.DeleteKey(HKLM, QStringLiteral("SOFTWARE\\NoExiste"), QStringLiteral("Hijo")));
    EXPECT_FALSE(reg.DeleteSubKey(HKLM, key, QStringLiteral("PathINI")));
    EXPECT_FALSE(QFileInfo::exists(store));
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("X")));
    // The key exists by now, so this is the case of a missing value in a present key. The next
    // check shows that the same key under another root is separate.
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Empresa")).toString(), QString());
    EXPECT_EQ(reg.QueryKey(ClassRegistry::HKEY_CURRENT_USER, key, QStringLiteral("Usuario")).toString(), QString());
}

TEST_F(ClassRegistryTest, WriteTrimsBlanksAndReadStopsAtNul)
{
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("InactivityTimer"), QStringLiteral(" 12 ")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("InactivityTimer")).toString(), QStringLiteral("12"));
    // QChar() is the NUL character, so the text passed is "ab", NUL, "cd", and "ab" comes back.
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Empresa"), QStringLiteral("ab") + QChar() + QStringLiteral("cd")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Empresa")).toString(), QStringLiteral("ab"));
    // A number is stored as text: 7 reads back as "7", not as a dword.
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Lectora"), 7));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Lectora")).toString(), QStringLiteral("7"));
}

TEST_F(ClassRegistryTest, AwkwardValuesSurviveTheFile)
{
    // These texts contain pieces of the file's own syntax: quotes, "=", ";", line breaks, a
    // section heading and the dword prefix. Written without some form of quoting or escaping, they
    // would be cut short or read as something else.
    const QStringList values{
        QStringLiteral("C:\\Programa\\ZVI.ini"), QStringLiteral("\"entre comillas\""), QStringLiteral("a=b;c#d"),
        QStringLiteral("dos\nlíneas\r\tfin"), QStringLiteral("dword:0000000c"), QStringLiteral("[Sección]"),
        QStringLiteral("Compañía Ñandú €"), QString(),
    };
    // The whole list is written before the first read, so a value that damages the lines next to
    // it is noticed too.
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("V%1").arg(i), values.at(i)));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = reg.QueryKey(HKLM, key, QStringLiteral("v%1").arg(i));
        // The type matters for "dword:0000000c": it was written as text and must not come back as
        // the int 12.
        EXPECT_EQ(v.typeId(), QMetaType::QString) << i;
        EXPECT_EQ(v.toString(), values.at(i)) << i;
    }
}

TEST_F(ClassRegistryTest, StoreIsReadableByItsOwnerOnly)
{
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("X")));
    // A common umask of 022 would leave a new file readable by group and others, so the store has
    // to narrow its rights itself.
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

// An installation may give every user its registry file in a folder they
// cannot write to: the last user and company are still written there, and
// the file keeps the rights it was given. A user who cannot write to the
// folder is a child run of this program under another id when the test
// runs as root, who may write anywhere.
TEST_F(ClassRegistryTest, AValueIsWrittenIntoAFileTheUserMayWriteInAFolderHeMayNot)
{
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("PEPE")));
    const QString carpetaRegistro = QFileInfo(store).absolutePath();
    // Another user needs to pass through the temporary folder to reach the store, hence 0755 here.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0666), 0);
    // With 0555 no file can be created or renamed in this folder, so replacing the store through a
    // temporary file can't work; the bytes have to go into the existing file.
    ASSERT_EQ(::chmod(QFile::encodeName(carpetaRegistro).constData(), 0555), 0);
    bool escrito = false;
    // Root ignores permission bits, so running the write here would prove nothing.
    if (::geteuid() == 0) {
        QProcess p;
        // The child starts from a copy of this environment, which keeps a ZVI_REGISTRY override if
        // one is set, and the added variable gives it the id to switch to.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVI_REGISTRO_OTRO_USUARIO"), QStringLiteral("4301"));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=RegistroOtroUsuario.Escribir")});
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        // A child that hangs, crashes or returns nonzero counts as not written. A skipped test
        // also exits with 0, so the read of Empresa below is what confirms the write.
        escrito = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    } else {
        escrito = reg.CreateKeyValue(HKLM, key, QStringLiteral("Empresa"), QStringLiteral("TALLERES"));
    }
    ::chmod(QFile::encodeName(carpetaRegistro).constData(), 0755);
    // The folder is writable again before the checks start, since its contents can't be removed by
    // an ordinary user while it is 0555.
    EXPECT_TRUE(escrito);
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Empresa")).toString(), QStringLiteral("TALLERES"));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Usuario")).toString(), QStringLiteral("PEPE"));
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadOther | QFile::WriteOther),
              QFile::ReadOther | QFile::WriteOther)
        << "the file lost the rights the installation gave it";
}

// A registry file the installation shares among the users of a group keeps
// its rights and its group when a logon writes the last user into it: the
// next user of the group still reads it.
TEST_F(ClassRegistryTest, AStoreSharedWithAGroupKeepsItsRightsAndGroupWhenRewritten)
{
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("PEPE")));
    const QByteArray nativo = QFile::encodeName(store);
    // As root any group will do; otherwise one of the user's own.
    const gid_t grupo = ::geteuid() == 0 ? gid_t(4302) : ::getegid();
    // An owner of -1 leaves the owner as it is and changes the group alone.
    ASSERT_EQ(::chown(nativo.constData(), uid_t(-1), grupo), 0);
    ASSERT_EQ(::chmod(nativo.constData(), 0660), 0);
    // Here the folder is writable, so the store may be replaced by a new file; a new one would get
    // the writer's default group and rights unless they are carried over.
    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("JUAN")));
    struct stat st {};
    ASSERT_EQ(::stat(nativo.constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permission and
    // special bits.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0660));
    EXPECT_EQ(st.st_gid, grupo);
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Usuario")).toString(), QStringLiteral("JUAN"));
}

// The child's side: as another user, writes the company; exit 0 when written.
TEST(RegistroOtroUsuario, Escribir)
{
    const QByteArray usuario = qgetenv("ZVI_REGISTRO_OTRO_USUARIO");
    if (usuario.isEmpty())
        GTEST_SKIP() << "run only as the child of the unwritable folder's test";
    const gid_t grupo = gid_t(usuario.toUInt());
    // Groups go first: once setuid has given up root, the process may no longer change them. The
    // one number serves as both group and user id, and exit code 2 marks a failed switch.
    if (::setgroups(1, &grupo) != 0 || ::setgid(grupo) != 0 || ::setuid(uid_t(usuario.toUInt())) != 0)
        std::_Exit(2);
    // There is no fixture here, so the store is found through the inherited environment. _Exit
    // ends the process at once, which makes the result of the write the exit code and skips
    // destructors and the test runner's own summary.
    std::_Exit(ClassRegistry().CreateKeyValue(HKLM, ClassRegistry::clavePrograma(), QStringLiteral("Empresa"),
                                              QStringLiteral("TALLERES"))
                   ? 0
                   : 1);
}

TEST_F(ClassRegistryTest, HandWrittenStoreIsRead)
{
    // A hand-made file may use the short root name, forward slashes, a comment line, blanks around
    // "=" and a line without "=", which is passed over.
    folder.write(QStringLiteral("reg/registro.ini"),
                 "; demo\n"
                 "[HKLM/Software/ZVIngresosTesselanda]\n"
                 "  PathINI = /opt/talvenor/ZVIngresos.ini  \n"
                 "InactivityTimer=dword:0000000a\n"
                 "Empresa=\"  con blancos  \"\n"
                 "línea sin igual\n");
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("pathini")).toString(), QStringLiteral("/opt/talvenor/ZVIngresos.ini"));
    const QVariant timer = reg.QueryKey(HKLM, key, QStringLiteral("InactivityTimer"));
    // Dword digits are hexadecimal: 0000000a gives the int 10.
    EXPECT_EQ(timer.typeId(), QMetaType::Int);
    EXPECT_EQ(timer.toInt(), 10);
    // Quotes keep the outer blanks that an unquoted value, such as PathINI above, loses.
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Empresa")).toString(), QStringLiteral("  con blancos  "));
    // SOFTWARE has no section of its own; it exists because a key below it does.
    EXPECT_TRUE(reg.ExistKey(HKLM, QStringLiteral("SOFTWARE")));
}

TEST_F(ClassRegistryTest, InstallationSampleIsRead)
{
    QFile sample(fixturePath(QStringLiteral("config/registro.ini")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    folder.write(QStringLiteral("reg/registro.ini"), sample.readAll());
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("PathINI")).toString(), QStringLiteral("/srv/talvenor/ZVIngresos.ini"));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Lectora")).toString(), QStringLiteral("simulador"));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Usuario")).toString(), QString());
}

TEST_F(ClassRegistryTest, GarbageStoreReadsAsEmpty)
{
    // The length is given because the data opens with a NUL byte, where a plain C string would
    // end.
    folder.write(QStringLiteral("reg/registro.ini"), QByteArray("\x00\xff\xfe[[[\n=\n]]]=x\n[\n", 17));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("PathINI")).toString(), QString());
    // Unreadable content doesn't block a later write, and the new value can be read back.
    EXPECT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("PathINI"), QStringLiteral("/x")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("PathINI")).toString(), QStringLiteral("/x"));
}

TEST_F(ClassRegistryTest, KeysAreCreatedAndDeleted)
{
    // The missing levels in between are created too: the next two checks find the parent and Hijo,
    // though neither was asked for by itself.
    EXPECT_TRUE(reg.CreateKey(HKLM, key + QStringLiteral("\\Hijo\\Nieto")));
    EXPECT_TRUE(reg.ExistKey(HKLM, key));
    EXPECT_TRUE(reg.ExistKey(HKLM, key + QStringLiteral("/hijo")));
    // A key with keys below it stays.
    EXPECT_FALSE(reg.DeleteKey(HKLM, key, QStringLiteral("Hijo")));
    // DeleteKey takes the parent key and the child's name, which matches in any letter case.
    EXPECT_TRUE(reg.DeleteKey(HKLM, key + QStringLiteral("\\Hijo"), QStringLiteral("NIETO")));
    EXPECT_FALSE(reg.ExistKey(HKLM, key + QStringLiteral("\\Hijo\\Nieto")));
    EXPECT_FALSE(reg.DeleteKey(HKLM, key, QStringLiteral("Otro")));

    ASSERT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Lectora"), QStringLiteral("simulador")));
    // DeleteSubKey removes a value, not a key; a second call finds nothing and returns false.
    EXPECT_TRUE(reg.DeleteSubKey(HKLM, key, QStringLiteral("LECTORA")));
    EXPECT_EQ(reg.QueryKey(HKLM, key, QStringLiteral("Lectora")).toString(), QString());
    EXPECT_FALSE(reg.DeleteSubKey(HKLM, key, QStringLiteral("Lectora")));
}

TEST_F(ClassRegistryTest, NamesThatCannotBeStoredAreRefused)
{
    // A "=" would split the name, a line break would end the entry and a "]" would close the
    // section heading early. The last call is refused for its unknown root. None of the four may
    // create the file.
    EXPECT_FALSE(reg.CreateKeyValue(HKLM, key, QStringLiteral("a=b"), QStringLiteral("x")));
    EXPECT_FALSE(reg.CreateKeyValue(HKLM, key, QStringLiteral("a\nb"), QStringLiteral("x")));
    EXPECT_FALSE(reg.CreateKeyValue(HKLM, key + QStringLiteral("\\a]b"), QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_FALSE(reg.CreateKeyValue(12345, key, QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(store));
}

TEST_F(ClassRegistryTest, StoreLivesInTheConfigFolderWithoutOverride)
{
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // decides how to restore it.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qunsetenv("ZVI_REGISTRY");
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    // The checks up to the restore are EXPECT, not ASSERT, so a failure doesn't return early and
    // leave the changed environment to later tests.
    EXPECT_EQ(ClassRegistry::rutaAlmacen(), folder.file(QStringLiteral("ZVIngresosTesselanda/registro.ini")));
    EXPECT_TRUE(reg.CreateKeyValue(HKLM, key, QStringLiteral("Usuario"), QStringLiteral("X")));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("ZVIngresosTesselanda/registro.ini"))));
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", oldXdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    qputenv("ZVI_REGISTRY", store.toLocal8Bit());
}

TEST_F(ClassRegistryTest, LeerValorRegistroReadsStringValuesOnly)
{
    folder.write(QStringLiteral("reg/registro.ini"),
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZVIngresosTesselanda]\n"
                 "Lectora=simulador\n"
                 "InactivityTimer=dword:00000005\n");
    // Starting from a non-empty text shows that a successful read replaces it and, further down,
    // that a failed one clears it.
    QString value = QStringLiteral("previo");
    EXPECT_TRUE(Tools::blnLeerValorRegistro(HKLM, key, QStringLiteral("lectora"), value));
    EXPECT_EQ(value, QStringLiteral("simulador"));
    EXPECT_FALSE(Tools::blnLeerValorRegistro(HKLM, key, QStringLiteral("Nada"), value));
    EXPECT_EQ(value, QString());
    value = QStringLiteral("previo");
    // The value exists but is a dword, so the read fails and the output is emptied, as for a
    // missing value.
    EXPECT_FALSE(Tools::blnLeerValorRegistro(HKLM, key, QStringLiteral("InactivityTimer"), value));
    EXPECT_EQ(value, QString());
    EXPECT_FALSE(Tools::blnLeerValorRegistro(HKLM, QStringLiteral("SOFTWARE\\Otra"), QStringLiteral("Lectora"), value));
}

TEST_F(ClassRegistryTest, InformacionSistemaShowsFactsInABox)
{
    // The answer is queued before the call so that the box has one ready.
    MsgBox::nextAnswer(vb::vbOK);
    Tools::InformacionSistema();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().text.contains(QStringLiteral("Sistema operativo: ")));
    EXPECT_EQ(shown().first().style, vb::vbOKOnly | vb::vbInformation);
}

} // namespace
