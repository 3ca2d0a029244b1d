/*
 * Exercises a presence lock kept in a file beside a database: many holders may share it, one may
 * hold it alone, and a refused request surfaces as a Failure. Most cases set several lock objects
 * against each other inside one process; one case forks a child that locks the same file with
 * fcntl. The fixture supplies a fresh folder and a database path, and the lock cases work from
 * that path alone, without a database file. The last case leaves locking aside and checks the
 * permissions of a new file made to match the database.
 */
#include "BloqueoPresencia.h"
#include "Failure.h"
#include "TablaTextos.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Modo { Compartido, Exclusivo };

void tomar(BloqueoPresencia& b, Modo modo, const QString& ruta)
{
    if (modo == Modo::Compartido)
        b.compartir(ruta);
    else
        b.exclusivo(ruta);
}

// Turns a throw into a value, so a test can go on to inspect the locks after a refusal. An
// exception of any other type passes through and fails the test.
std::optional<Failure> falloDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Failure& f) {
        return f;
    }
    return std::nullopt;
}

class BloqueoPresenciaTest : public ZviTest {
protected:
    TempFolder carpeta;
    // Must stay below carpeta: members are initialised in declaration order and this initialiser
    // calls it.
    QString ruta = carpeta.file(QStringLiteral("datos.mcr"));
};

TEST_F(BloqueoPresenciaTest, SecondHolderIsAdmittedOnlyWhenBothShare)
{
    struct Caso {
        const char* nombre;
        Modo primero;
        Modo segundo;
        bool admitido;
    };
    const Caso casos[] = {
        {"shared + shared", Modo::Compartido, Modo::Compartido, true},
        {"shared + exclusive", Modo::Compartido, Modo::Exclusivo, false},
        {"exclusive + shared", Modo::Exclusivo, Modo::Compartido, false},
        {"exclusive + exclusive", Modo::Exclusivo, Modo::Exclusivo, false},
    };
    // Both locks are made inside the loop so that their destructors free the file before the next
    // row.
    for (const Caso& c : casos) {
        BloqueoPresencia primero;
        BloqueoPresencia segundo;
        tomar(primero, c.primero, ruta);
        // Classic POSIX record locks belong to the process and would not conflict here, so a
        // refusal between two objects of one process needs locks tied to something narrower.
        const std::optional<Failure> f = falloDe([&] { tomar(segundo, c.segundo, ruta); });
        EXPECT_EQ(!f.has_value(), c.admitido) << c.nombre;
        EXPECT_EQ(segundo.activo(), c.admitido) << c.nombre;
        EXPECT_TRUE(primero.activo()) << c.nombre;
        if (f) {
            EXPECT_EQ(f->number(), ErrNum::OpenedByOtherUser) << c.nombre;
            EXPECT_EQ(f->description(), QStringLiteral("La BBDD se encuentra abierta por otro usuario")) << c.nombre;
        }
    }
}

TEST_F(BloqueoPresenciaTest, RefusalTextIsTheOneUsersKnow)
{
    EXPECT_EQ(BloqueoPresencia::textoAbiertaPorOtro(), LoadResString(10681));
}

TEST_F(BloqueoPresenciaTest, ReleasingLetsTheUpkeepTakeItExclusively)
{
    BloqueoPresencia programa;
    BloqueoPresencia otro;
    BloqueoPresencia mantenimiento;
    programa.compartir(ruta);
    otro.compartir(ruta);
    programa.liberar();
    EXPECT_FALSE(programa.activo());
    EXPECT_TRUE(falloDe([&] { mantenimiento.exclusivo(ruta); }).has_value()) << "one holder is left";
    otro.liberar();
    otro.liberar(); // a second release changes nothing
    // Called without falloDe, so a refusal here would end the test. It also shows that an object
    // refused once can be used again.
    mantenimiento.exclusivo(ruta);
    EXPECT_TRUE(mantenimiento.esExclusivo());
    EXPECT_TRUE(falloDe([&] { programa.compartir(ruta); }).has_value());
    mantenimiento.liberar();
    programa.compartir(ruta);
    EXPECT_FALSE(programa.esExclusivo());
}

TEST_F(BloqueoPresenciaTest, AHolderThatEndsGivesUpItsLock)
{
    {
        // The inner scope ends without liberar(), which leaves the release to the destructor.
        BloqueoPresencia programa;
        programa.compartir(ruta);
    }
    BloqueoPresencia mantenimiento;
    mantenimiento.exclusivo(ruta);
    EXPECT_TRUE(mantenimiento.activo());
}

TEST_F(BloqueoPresenciaTest, TheSoleHolderMayTurnItsLockExclusiveAndBack)
{
    BloqueoPresencia b;
    b.compartir(ruta);
    b.exclusivo(ruta);
    EXPECT_TRUE(b.esExclusivo());
    b.compartir(ruta);
    EXPECT_FALSE(b.esExclusivo());
    // A second holder proves that the lock itself went back to shared, not just the answer of
    // esExclusivo().
    BloqueoPresencia otro;
    otro.compartir(ruta);
    EXPECT_TRUE(otro.activo());
}

TEST_F(BloqueoPresenciaTest, LocksAreKeptPerDatabase)
{
    BloqueoPresencia a;
    BloqueoPresencia b;
    a.exclusivo(ruta);
    b.exclusivo(carpeta.file(QStringLiteral("copia.mcr")));
    EXPECT_TRUE(b.activo());
}

TEST_F(BloqueoPresenciaTest, LockFileSitsBesideTheDatabaseReadableByItsOwnerOnly)
{
    BloqueoPresencia b;
    b.compartir(ruta);
    // The suffix follows the whole name: datos.mcr gives datos.mcr.lck.
    const QString lck = ruta + QStringLiteral(".lck");
    EXPECT_EQ(BloqueoPresencia::rutaBloqueo(ruta), QFileInfo(lck).absoluteFilePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lck).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(ruta)) << "the database itself is not touched";
    b.liberar();
    // If a release deleted the file, a newcomer could lock a new file of the same name while
    // others still held the old one.
    EXPECT_TRUE(QFileInfo::exists(lck)) << "the lock file stays for the other holders";
}

TEST_F(BloqueoPresenciaTest, AFolderThatDoesNotExistIsAFailureOfItsOwn)
{
    BloqueoPresencia b;
    const std::optional<Failure> f = falloDe([&] { b.compartir(carpeta.file(QStringLiteral("no/existe/datos.mcr"))); });
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->number(), ErrNum::PathNotFound);
    EXPECT_FALSE(b.activo());
}

// Another program (a child process) holding the file open keeps the upkeep
// out until it ends.
TEST_F(BloqueoPresenciaTest, AnotherProcessHoldingItSharedRefusesTheExclusiveLock)
{
    // Worked out before the fork, because encoding the name allocates memory and the child must
    // not.
    const QByteArray lck = QFile::encodeName(BloqueoPresencia::rutaBloqueo(ruta));
    // Two pipes put the processes in step without sleeps: listo tells the parent that the child
    // has tried its lock, fin tells the child to end.
    int listo[2];
    int fin[2];
    ASSERT_EQ(::pipe(listo), 0);
    ASSERT_EQ(::pipe(fin), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Only async-signal-safe calls in the child.
        const int fd = ::open(lck.constData(), O_RDWR | O_CREAT, 0600);
        // With l_start and l_len at zero the lock covers the whole file whatever its length. Open
        // file description locks also require l_pid to be zero.
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        char ok = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0) ? '1' : '0';
        if (::write(listo[1], &ok, 1) != 1)
            ::_exit(2);
        // Blocks until the parent writes, which keeps the descriptor open and the lock held.
        char c;
        const ssize_t leidos = ::read(fin[0], &c, 1);
        ::_exit(leidos == 1 ? 0 : 3);
    }
    ::close(listo[1]);
    ::close(fin[0]);
    char ok = '0';
    ASSERT_EQ(::read(listo[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');

    BloqueoPresencia mantenimiento;
    const std::optional<Failure> f = falloDe([&] { mantenimiento.exclusivo(ruta); });
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->number(), ErrNum::OpenedByOtherUser);
    BloqueoPresencia programa;
    // Sharing beside the child's shared lock must succeed. It is released again so that it cannot
    // stand in the way of the exclusive lock below.
    programa.compartir(ruta);
    programa.liberar();

    const char c = 'x';
    EXPECT_EQ(::write(fin[1], &c, 1), 1);
    int estado = 0;
    // Once the child is reaped its descriptors are closed, so the exclusive request that follows
    // cannot come too early.
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    ::close(listo[0]);
    ::close(fin[1]);

    mantenimiento.exclusivo(ruta);
    EXPECT_TRUE(mantenimiento.esExclusivo());
}

// A user who may not give a file the database's group (he is not in it)
// must not hand the group's rights to the file's own group: the file he
// makes for the database keeps no rights for any group. Needs root to act
// as such a user.
TEST_F(BloqueoPresenciaTest, AFileThatCannotTakeTheDatabasesGroupKeepsNoRightsForAnyGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a user outside the database's group";
    const uid_t nadie = 65534;
    const gid_t grupoAjeno = 4243;
    // The child gives up root before it creates its file, so the folder must be writable by
    // others.
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta.path()).constData(), 0777), 0);
    QFile(ruta).open(QIODevice::WriteOnly);
    const QByteArray bd = QFile::encodeName(ruta);
    // An owner of -1 leaves the owner unchanged and sets only the group.
    ASSERT_EQ(::chown(bd.constData(), uid_t(-1), grupoAjeno), 0);
    ASSERT_EQ(::chmod(bd.constData(), 0660), 0);
    const QByteArray otro = QFile::encodeName(carpeta.file(QStringLiteral("envio.tmp")));

    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    // The identity is dropped in this order because setgroups and setgid need the privileges that
    // setuid gives away.
    if (hijo == 0) {
        // The child stands for that user: his own group only.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nadie) != 0 || ::setuid(nadie) != 0)
            ::_exit(2);
        const int fd = ::open(otro.constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        if (fd < 0)
            ::_exit(3);
        BloqueoPresencia::comoLaBaseDeDatos(fd, ruta);
        ::close(fd);
        ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    // Exit code 2 means the identity could not be dropped, 3 that the file could not be created.
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << WEXITSTATUS(estado);
    struct stat st {};
    ASSERT_EQ(::stat(otro.constData(), &st), 0);
    EXPECT_NE(st.st_gid, grupoAjeno);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file's own group gained the database group's rights";
}

} // namespace
