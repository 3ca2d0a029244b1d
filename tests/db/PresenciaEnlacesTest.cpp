/*
 * Checks that the presence lock and the compaction recognise one database whichever path leads to
 * it. The fixture makes a fresh encrypted database in real/ and builds links to it on request, and
 * the tests loop over those names. Two tests open the database under one name and expect exclusive
 * use through another to be refused with OpenedByOtherUser. The others check how the lock file's
 * path is derived and that locks can be taken and dropped repeatedly. The global connection is
 * shared state, so it is closed after every test.
 */
#include "BDTemporal.h"
#include "BloqueoPresencia.h"
#include "Failure.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <unistd.h>

// A database reached through another name (a symbolic link to it or to its
// folder, a hard link) is the same database to the presence lock and to the
// upkeep.
namespace {

const QString kClave = QStringLiteral("clave de los enlaces");

// Only a Failure is turned into a value; any other exception passes through and fails the test. An
// empty result means fn returned normally.
std::optional<Failure> falloDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Failure& f) {
        return f;
    }
    return std::nullopt;
}

class PresenciaEnlacesTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        gstrPasswordBD = kClave;
        ASSERT_TRUE(QDir(carpeta.path()).mkpath(QStringLiteral("real")));
        ASSERT_TRUE(QDir(carpeta.path()).mkpath(QStringLiteral("otra")));
        real = crearBDPrueba(carpeta, QStringLiteral("real/zvi.mcr"), kClave);
    }
    void TearDown() override
    {
        // One test ends with the database still open, and a failed ASSERT can leave it so too, so
        // the connection is closed here before the folder member is destroyed.
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ZviTest::TearDown();
    }

    struct Nombre {
        const char* caso;
        QString ruta;
    };
    /// Every other name of the database.
    QList<Nombre> otrosNombres()
    {
        const QString simbolico = carpeta.file(QStringLiteral("otra/simbolico.mcr"));
        const QString carpetaEnlazada = carpeta.file(QStringLiteral("enlazada"));
        const QString duro = carpeta.file(QStringLiteral("otra/duro.mcr"));
        const QString relativo = carpeta.file(QStringLiteral("otra/relativo.mcr"));
        // QFile::link fails when the link name is taken, so a second call within one test reuses
        // the existing links.
        if (!QFileInfo::exists(simbolico)) {
            EXPECT_TRUE(QFile::link(real, simbolico));
            EXPECT_TRUE(QFile::link(carpeta.file(QStringLiteral("real")), carpetaEnlazada));
            // QFile::link makes symbolic links on Unix, so the hard link needs the POSIX call.
            EXPECT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(duro).constData()), 0);
            // The target is resolved from the link's own folder: otra/ plus ../real/zvi.mcr leads
            // to real/zvi.mcr.
            EXPECT_EQ(::symlink("../real/zvi.mcr", QFile::encodeName(relativo).constData()), 0);
        }
        return {
            {"symbolic link", simbolico},
            {"linked folder", carpetaEnlazada + QStringLiteral("/zvi.mcr")},
            {"hard link in another folder", duro},
            {"relative symbolic link", relativo},
            {"dots in the path", carpeta.file(QStringLiteral("otra/../real/./zvi.mcr"))},
        };
    }

    TempFolder carpeta;
    QString real;
};

TEST_F(PresenciaEnlacesTest, ADatabaseOpenUnderAnotherNameKeepsItsUpkeepOut)
{
    for (const Nombre& n : otrosNombres()) {
        SCOPED_TRACE(n.caso);
        ASSERT_TRUE(gobjConexion->openConnection(n.ruta));
        BloqueoPresencia mantenimiento;
        const std::optional<Failure> f = falloDe([&] { mantenimiento.exclusivo(real); });
        ASSERT_TRUE(f.has_value()) << "the upkeep took the lock of an open database";
        EXPECT_EQ(f->number(), ErrNum::OpenedByOtherUser);

        const QString copia = carpeta.file(QStringLiteral("copia.mcr"));
        const std::optional<Failure> c = falloDe([&] { BaseDatos::compactar(real, copia, kClave); });
        ASSERT_TRUE(c.has_value()) << "the compaction copied an open database";
        EXPECT_EQ(c->number(), ErrNum::OpenedByOtherUser);
        EXPECT_FALSE(QFileInfo::exists(copia));

        ASSERT_TRUE(gobjConexion->closeConnection());
        // The refused mantenimiento is still in scope, so this also shows that its failed attempt
        // left nothing behind that blocks a compaction.
        BaseDatos::compactar(real, copia, kClave);
        EXPECT_TRUE(QFileInfo::exists(copia));
        // Without this, the next name would find the old copy and fail the check that a refused
        // compaction creates no file.
        QFile::remove(copia);
    }
}

TEST_F(PresenciaEnlacesTest, TheRealNameOpenKeepsTheUpkeepThroughALinkOut)
{
    ASSERT_TRUE(gobjConexion->openConnection(real));
    for (const Nombre& n : otrosNombres()) {
        SCOPED_TRACE(n.caso);
        BloqueoPresencia mantenimiento;
        const std::optional<Failure> f = falloDe([&] { mantenimiento.exclusivo(n.ruta); });
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->number(), ErrNum::OpenedByOtherUser);
        EXPECT_FALSE(mantenimiento.activo());
        const std::optional<Failure> c =
            falloDe([&] { BaseDatos::compactar(n.ruta, carpeta.file(QStringLiteral("c.mcr")), kClave); });
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->number(), ErrNum::OpenedByOtherUser);
    }
}

TEST_F(PresenciaEnlacesTest, TheLockFileIsNamedFromTheRealPath)
{
    for (const Nombre& n : otrosNombres()) {
        SCOPED_TRACE(n.caso);
        if (QByteArray(n.caso).startsWith("hard"))
            continue; // a hard link is a real name of its own
        EXPECT_EQ(BloqueoPresencia::rutaBloqueo(n.ruta), QFileInfo(real).canonicalFilePath() + QStringLiteral(".lck"));
    }
    // canonicalFilePath is empty for a missing file, so the expected value resolves the folder and
    // appends the name. The enlazada link exists because otrosNombres ran above.
    EXPECT_EQ(BloqueoPresencia::rutaBloqueo(carpeta.file(QStringLiteral("enlazada/nueva.mcr"))),
              QFileInfo(carpeta.file(QStringLiteral("real"))).canonicalFilePath() + QStringLiteral("/nueva.mcr.lck"))
        << "a database not made yet is named from its folder's real path";
}

TEST_F(PresenciaEnlacesTest, ReleasedLocksLetTheNextHolderInEveryTime)
{
    // Holders come and go many times; each release must really let go.
    const QList<Nombre> nombres = otrosNombres();
    // With five names, each gets ten rounds; round 7 takes index 2, the hard link. mantenimiento
    // is released only by going out of scope, and the next round's compartir depends on that.
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        BloqueoPresencia programa;
        programa.compartir(nombres.at(vuelta % nombres.size()).ruta);
        programa.liberar();
        BloqueoPresencia mantenimiento;
        mantenimiento.exclusivo(real);
        EXPECT_TRUE(mantenimiento.esExclusivo()) << vuelta;
    }
}

} // namespace
