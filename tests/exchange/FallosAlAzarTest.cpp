// Exports and recoveries on a share and a database that fail at random: each
// seam a naming passes (rename, exchange, link, an open, the look at a
// file's identity, a no-link mark's move or removal) answers now and then
// with what a share gives (EIO, EACCES, an ENOENT that is not true, a rename,
// an exchange or a removal done and answered with an error, a node numbered
// anew, no birth time), the database is held by
// another workstation for a while or from one of an export's steps, exports
// are killed at random steps, and recoveries, the clerk's Yes and new
// Generar clicks run in between, some with his list as his window showed it
// before the sends still in progress were recorded. At a random step of
// what runs here, another workstation opens a read (every commit refused
// while it lasts), the journal's writes are refused, the bank takes the send
// files, a backup is taken, or the no-link marks can be neither made nor set
// aside; another reads while he reads the recovery's box; some rounds run as
// a user who may not list the send folder, on a share whose send files
// cannot be opened now, or on one that keeps no birth time and shows the two
// names a link gives one file as two nodes; between rounds a backup puts
// temporary send files and marks back. The bank copies the send files and
// removes them; the clerk moves them to it or does the same. An export
// killed may have had a backup taken at its step before, put back once the
// bank took its files and before anything else runs; right after a kill,
// another may log on as a user who may not list the send folder.
// What must hold whatever happened, as the bank sees it (every file that
// ever stood under a send name, those it took included, one file under two
// names at once under each, by the remittances it carries): each remittance
// is in at most one of them; nothing told done is marked (while the database
// is the one that told it, not one taken for a backup put back since); a
// send marked for anything but doubt has no file holding its bytes under its
// name; no export
// starts while an earlier send is in progress (one completed and told done
// is not, whether or not its row could go); no send is left in progress
// without a box; the clerk's chosen file is never lost; once the faults
// stop, every send ends named, marked or taken back.
//
// The seed is printed; ZVI_FALLOS_SEMILLA runs it again, ZVI_FALLOS_VUELTAS
// runs more rounds than the default.

#include "ExportacionHijasFixture.h"
#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "LecturaAbierta.h"
#include "PasosRecuperacion.h"
#include "SinSaltarPermisos.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

// The faults' own draws, shared by the seams while a round runs with them.
QRandomGenerator g_fallos;
bool g_activos = false;

/// One in `n` of the calls while the faults are on.
bool cada(quint32 n) { return g_activos && g_fallos.bounded(n) == 0; }

/// Whether `ruta` is a no-link mark beside a temporary file, set aside or not.
bool esMarca(const char* ruta)
{
    const QByteArrayView r(ruta);
    return r.endsWith(".sinenlace") || r.endsWith(".sinenlace.apartada");
}

} // namespace

// The no-link marks as a share moves and removes them: done now and then,
// and answered with an input/output error. Every call of this test program
// reaches these; only a mark's, while the faults are on, is answered so.
extern "C" int rename(const char* origen, const char* destino) noexcept
{
    if (::renameat(AT_FDCWD, origen, AT_FDCWD, destino) != 0)
        return -1;
    if (esMarca(origen) && cada(3)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

extern "C" int unlink(const char* ruta) noexcept
{
    if (::unlinkat(AT_FDCWD, ruta, 0) != 0)
        return -1;
    if (esMarca(ruta) && cada(3)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

namespace {

/// A rename or an exchange as a share may answer it.
int comoUnShare(int (*real)(const char*, const char*), const char* origen, const char* destino)
{
    if (!cada(4))
        return real(origen, destino);
    switch (g_fallos.bounded(4)) {
    case 0:
        errno = EIO;
        return -1;
    case 1:
        errno = EACCES;
        return -1;
    case 2:
        // Nothing is missing.
        errno = ENOENT;
        return -1;
    default:
        // Done, and answered with an error.
        if (real(origen, destino) != 0)
            return -1;
        errno = EIO;
        return -1;
    }
}

int renombrarReal(const char* origen, const char* destino)
{
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}
int intercambiarReal(const char* uno, const char* otro)
{
    return ::renameat2(AT_FDCWD, uno, AT_FDCWD, otro, RENAME_EXCHANGE);
}
// A share that numbers its own nodes and keeps no birth time: the second
// name a link gives a file in the send folder shows a node of its own.
bool g_sinNacimiento = false;
QString g_carpetaExport;
// Each such second name by its node and birth, with the file it names.
std::map<std::pair<quint64, qint64>, std::pair<quint64, qint64>> g_segundosNombres;

/// The file `ruta` by its node and birth, as the share shows it.
std::pair<quint64, qint64> nodoDe(const char* ruta)
{
    struct statx st {};
    if (::statx(AT_FDCWD, ruta, 0, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    return {quint64(st.stx_ino), qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec};
}

/// The file a name shows, by its node and birth: a second name a link gave
/// it counts as the file it names.
std::pair<quint64, qint64> elFichero(std::pair<quint64, qint64> clave)
{
    for (auto s = g_segundosNombres.find(clave); s != g_segundosNombres.end(); s = g_segundosNombres.find(clave))
        clave = s->second;
    return clave;
}

/// Such a link: the new name shows another node with the same bytes, and
/// the call answers now and then with an input/output error.
int enlazarConOtroNodo(const char* origen, const char* destino)
{
    QFile de(QFile::decodeName(origen));
    if (!de.open(QIODevice::ReadOnly))
        return -1;
    const int fd = ::open(destino, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const QByteArray bytes = de.readAll();
    const bool escrito = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!escrito)
        return -1;
    g_segundosNombres[nodoDe(destino)] = nodoDe(origen);
    if (g_fallos.bounded(2) == 0) {
        errno = EIO;
        return -1;
    }
    return 0;
}

int renombrar(const char* origen, const char* destino) { return comoUnShare(&renombrarReal, origen, destino); }
int intercambiar(const char* uno, const char* otro) { return comoUnShare(&intercambiarReal, uno, otro); }
int enlazar(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (g_sinNacimiento && QDir(f.absolutePath()) == QDir(g_carpetaExport)
        && !f.fileName().startsWith(QLatin1Char('.')))
        return enlazarConOtroNodo(origen, destino);
    return comoUnShare(&::link, origen, destino);
}

// The send folder as a share lists it to a user who may not, where the
// thread's rights to pass permissions by could not be let go.
QString g_sinListar;
// The send folder of a share whose files cannot be opened now.
QString g_sinAbrir;

/// An open as a share may answer it: an input/output error, a permission
/// refused; a folder that cannot be listed, files that cannot be opened.
int abrir(const char* ruta, int flags)
{
    if (!g_sinListar.isEmpty() && (flags & O_DIRECTORY) && !(flags & O_PATH)
        && QFile::decodeName(ruta) == g_sinListar) {
        errno = EACCES;
        return -1;
    }
    if (!g_sinAbrir.isEmpty() && !(flags & (O_DIRECTORY | O_PATH))
        && QFileInfo(QFile::decodeName(ruta)).absolutePath() == g_sinAbrir) {
        errno = g_fallos.bounded(2) ? EIO : EACCES;
        return -1;
    }
    if (cada(8)) {
        errno = g_fallos.bounded(2) ? EIO : EACCES;
        return -1;
    }
    return ::open(ruta, flags);
}

/// A file's identity as a share may give it: not at all, under a node
/// number of its own, or without a birth time.
Identidad leida(const Identidad& j)
{
    const Identidad i = g_sinNacimiento ? Identidad{j.dispositivo, j.nodo, 0} : j;
    if (!cada(6))
        return i;
    switch (g_fallos.bounded(3)) {
    case 0:
        return {};
    case 1:
        return {i.dispositivo, i.nodo + 7919, 0};
    default:
        return {i.dispositivo, i.nodo, 0};
    }
}

class FallosAlAzar : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        quitarFallos();
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        CExportImport::alPaso() = {};
        g_sinNacimiento = false;
        g_sinListar.clear();
        g_sinAbrir.clear();
        g_segundosNombres.clear();
        sql("DROP TRIGGER IF EXISTS temp.envio_rehusado_UPDATE");
        sql("DROP TRIGGER IF EXISTS temp.envio_rehusado_DELETE");
        ::chmod(QFile::encodeName(carpetaExport).constData(), 0755);
        ExportacionConHijas::TearDown();
    }
    static void ponerFallos()
    {
        g_activos = true;
        FicheroEnvioTemporal::fijarRenombrar(&renombrar);
        FicheroEnvioTemporal::fijarIntercambiar(&intercambiar);
        FicheroEnvioTemporal::fijarEnlazar(&enlazar);
        FicheroEnvioTemporal::fijarIdentidadLeida(&leida);
        ArchivosEnvio::fijarAbrir(&abrir);
    }
    static void quitarFallos()
    {
        g_activos = false;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ArchivosEnvio::fijarAbrir(nullptr);
    }
    /// The tokens of the sends in progress.
    static std::set<QString> enCursoAhora()
    {
        std::set<QString> t;
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
                if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
                    t.insert(f.token);
        return t;
    }
    /// The tokens of every row of the journal, marked ones too.
    static std::set<QString> filasAhora()
    {
        std::set<QString> t;
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
                t.insert(f.token);
        return t;
    }
    /// Whether a send was marked as doubt: a file under its name the share
    /// could not confirm as its own or that is another's, or the clerk's Yes
    /// to a send that could not be looked at. Its bytes may stand there.
    static bool esDuda(const QString& motivo)
    {
        for (const int n : {11572, 11550, 11594, 11544}) {
            const QString texto = LoadResString(n);
            const QString fijo = texto.left(texto.indexOf(QLatin1Char('%')));
            if (motivo == texto || (!fijo.isEmpty() && motivo.startsWith(fijo)))
                return true;
        }
        return false;
    }
};

TEST_F(FallosAlAzar, NoRemittanceIsSentTwiceNorASendLeftUntoldWhateverTheShareAndTheDatabaseAnswer)
{
    const quint32 semilla = qEnvironmentVariableIsSet("ZVI_FALLOS_SEMILLA")
                                ? quint32(qEnvironmentVariable("ZVI_FALLOS_SEMILLA").toULong())
                                : QRandomGenerator::system()->generate();
    const int vueltas = qEnvironmentVariableIsSet("ZVI_FALLOS_VUELTAS")
                            ? qEnvironmentVariableIntValue("ZVI_FALLOS_VUELTAS")
                            : 130;
    std::printf("ZVI_FALLOS_SEMILLA=%u\n", semilla);
    std::fflush(stdout);
    SCOPED_TRACE("ZVI_FALLOS_SEMILLA=" + std::to_string(semilla));
    QRandomGenerator azar(semilla);
    g_fallos.seed(semilla ^ 0x5eedu);

    const char* const pasos[] = {"escrito", "copia", "transaccion", "registrado", "enlace",
                                 "enlazado", "nombrado", "intercambiado", "aparte", "deshecho"};
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("elegido.csb"));
    const QString banco = QDir(carpetaExport).absoluteFilePath(QStringLiteral("../banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    g_carpetaExport = carpetaExport;
    // The sends told done, by their rows, with the id the database had
    // then. One the program takes for another database since (put back
    // from a backup: the share showed its file as another node without a
    // birth time) judges them as that backup's, where a row told done long
    // ago and kept comes back: marked there, never told done again.
    std::map<QString, QString> dichos;
    const auto idBase = [] {
        try {
            if (const std::optional<EnviosEnCurso::Lugar> l = EnviosEnCurso::lugar(*gdbDatos))
                return l->id;
        } catch (const Failure&) {
        }
        return QString();
    };
    const auto decir = [&](const QString& token) { dichos.insert_or_assign(token, idBase()); };
    qint64 siguiente = 100;
    // Every send file ever written, by its node and birth (taking it to the
    // bank keeps them; a second name a link gave it counts as the file it
    // names), with its bytes.
    std::map<std::pair<quint64, qint64>, QByteArray> escritos;
    // Where each was first seen.
    std::map<std::pair<quint64, qint64>, QString> vistos;
    // The files the bank took; one of them under a send name again is a
    // second delivery, kept with its bytes and where it was seen.
    std::set<std::pair<quint64, qint64>> llevados;
    std::vector<std::pair<QString, QByteArray>> otraVez;
    // The second names of files seen under two at once, counted there once.
    std::set<std::pair<std::pair<quint64, qint64>, QString>> dobles;
    // A file is moved away, or copied and removed (`copiando`, as the bank
    // takes it): then a second name a link gave it, still there, is its
    // only one.
    const auto llevar = [&](const QString& ruta, const QString& a, bool copiando) {
        const auto clave = elFichero(nodoYNacimiento(ruta));
        if (copiando ? QFile::copy(ruta, a) && QFile::remove(ruta) : QFile::rename(ruta, a))
            llevados.insert(clave);
    };
    int vueltaAhora = 0;
    // The clerk's own file under his chosen name, told apart by its round.
    int anterior = -1;
    const auto textoAnterior = [](int vuelta) { return QStringLiteral("el anterior %1\r\n").arg(vuelta).toLatin1(); };
    const auto recoger = [&] {
        if (anterior >= 0 && QFileInfo::exists(elegido) && !leer(elegido).startsWith("el anterior"))
            anterior = -1; // he agreed: the send took its name
        std::map<std::pair<quint64, qint64>, QString> aLaVez;
        for (const QString& n : visibles(carpetaExport))
            if (n != QFileInfo(elegido).fileName() || !leer(elegido).startsWith("el anterior")) {
                const QString ruta = QDir(carpetaExport).filePath(n);
                const auto clave = elFichero(nodoYNacimiento(ruta));
                const QString donde = n + QStringLiteral(" round ") + QString::number(vueltaAhora);
                // Two names of one file standing at once: the bank takes it
                // under each.
                const auto [primero, solo] = aLaVez.emplace(clave, n);
                if (!solo) {
                    if (dobles.emplace(clave, n).second)
                        otraVez.emplace_back(donde + QStringLiteral(" beside ") + primero->second, leer(ruta));
                    continue;
                }
                if (llevados.erase(clave) > 0)
                    otraVez.emplace_back(donde + QStringLiteral(" again"), leer(ruta));
                else if (escritos.emplace(clave, leer(ruta)).second)
                    vistos[clave] = donde;
            }
    };
    const auto guardado = [&](int vuelta) {
        for (const QString& c : {carpetaExport, banco})
            for (const QString& n : entradas(c))
                if (leer(QDir(c).filePath(n)) == textoAnterior(vuelta))
                    return true;
        return false;
    };
    const auto nueva = [&] { remesaConReferencia(siguiente++); };
    const auto sinEnviar = &sinEnviarDesde100;
    // Whether the send file `bytes` carries the remittance `r`: its
    // reference, not the start of a longer one.
    const auto lleva = [](const QByteArray& bytes, qint64 r) {
        const QByteArray ref = QStringLiteral("RMS%1").arg(r).toLatin1();
        for (qsizetype i = bytes.indexOf(ref); i >= 0; i = bytes.indexOf(ref, i + 1)) {
            const qsizetype fin = i + ref.size();
            if (fin >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes.at(fin))))
                return true;
        }
        return false;
    };
    // Each remittance in at most one send file ever written.
    const auto unaVez = [&] {
        for (qint64 r = 100; r < siguiente; ++r) {
            QStringList donde;
            for (const auto& [i, bytes] : escritos)
                if (lleva(bytes, r))
                    donde << vistos[i];
            for (const auto& [visto, bytes] : otraVez)
                if (lleva(bytes, r))
                    donde << visto;
            const qsizetype n = donde.size();
            EXPECT_LE(n, 1) << "remittance " << r << " in " << n << " send files: "
                            << donde.join(QStringLiteral(", ")).toStdString();
        }
    };
    // No send taken back while a file holding it stands: every remittance
    // of a send file ever written stays recorded as sent.
    const auto registradas = [&] {
        for (qint64 r = 100; r < siguiente; ++r) {
            if (std::none_of(escritos.cbegin(), escritos.cend(), [&](const auto& e) { return lleva(e.second, r); }))
                continue;
            EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = %1")
                                 .arg(r)
                                 .toUtf8()
                                 .constData()),
                      1)
                << "remittance " << r << " is in a send file and not recorded as sent";
        }
    };
    // Nothing both named and marked: a send marked for any reason but a file
    // the share could not confirm, or the clerk's Yes to a send that could
    // not be looked at, has no very file of its own under a name of its
    // folder (one taken to the bank meanwhile is out of its sight).
    const auto nadaNombradoYMarcado = [&] {
        if (!EnviosEnCurso::hayTabla(*gdbDatos))
            return;
        const QStringList dudas{LoadResString(11572), LoadResString(11550), LoadResString(11594)};
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado) || dudas.contains(f.motivo))
                continue;
            for (const QString& n : visibles(carpetaExport))
                EXPECT_NE(
                    FicheroEnvioTemporal::examinar(QDir(carpetaExport).filePath(n), Identidad::leer(f.temporalId), f.huella)
                        .contenido,
                    FicheroEnvioTemporal::Contenido::Propio)
                    << "marked (" << f.motivo.toStdString() << ") while its very file is " << n.toStdString();
        }
    };
    // As the bank sees it: a send marked for anything but doubt has no file
    // holding its bytes under its name, and none told done is marked.
    const auto marcadoSinSusBytes = [&] {
        if (!EnviosEnCurso::hayTabla(*gdbDatos))
            return;
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
                continue;
            const auto dicho = dichos.find(f.token);
            EXPECT_FALSE(dicho != dichos.end() && dicho->second == idBase())
                << "told done and marked (" << f.motivo.toStdString() << ")";
            if (esDuda(f.motivo) || f.envio.isEmpty() || f.huella.isEmpty())
                continue;
            const QString nombre = QDir(carpetaExport).filePath(QFileInfo(f.envio).fileName());
            // A second name a link gave its file shows another node: doubt,
            // whatever a later look on a share that changed since took it for.
            if (g_segundosNombres.count(nodoYNacimiento(nombre)) > 0)
                continue;
            EXPECT_NE(FicheroEnvioTemporal::huella(nombre), f.huella)
                << "marked (" << f.motivo.toStdString() << ") while its bytes stand under its name "
                << nombre.toStdString();
        }
    };
    // A send marked as perhaps named and taken away since had its file under
    // a name once: one of its node was seen there.
    const auto nombradoAntesDeMarcado = [&] {
        if (!EnviosEnCurso::hayTabla(*gdbDatos))
            return;
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado) || f.motivo != LoadResString(11517))
                continue;
            const quint64 nodo = Identidad::leer(f.temporalId).nodo;
            EXPECT_TRUE(std::any_of(escritos.cbegin(), escritos.cend(),
                                    [nodo](const auto& e) { return e.first.first == nodo; }))
                << "marked as perhaps named, never named: " << f.token.toStdString();
        }
    };
    // What acts at one step of what runs here this round.
    struct Actores {
        int paso = -1; ///< how many steps pass before they act (none: -1)
        bool lectura = false;  ///< another workstation opens a read: every commit is refused
        bool rehusada = false; ///< the journal's rows can be neither changed nor removed
        bool banco = false;    ///< the bank takes the send files
        int marcas = 0;        ///< 1: no mark can be made; 2: none can be set aside nor removed
        bool respaldo = false; ///< a backup of the send folder is taken
        bool hecho = false;
    } actores;
    LecturaAbierta lectura(rutaBD, clave());
    const int esperaDeSiempre = gdbDatos->esperaConexion();
    // Another workstation's read while the clerk reads a box of the
    // recovery, ended by the next step of what runs here.
    LecturaAbierta lecturaAlAviso(rutaBD, clave());
    int esperaAntesDelAviso = esperaDeSiempre;
    const auto abrirLecturaAlAviso = [&] {
        if (lecturaAlAviso.abierta())
            return;
        try {
            lecturaAlAviso.abrir();
            esperaAntesDelAviso = gdbDatos->esperaConexion();
            gdbDatos->fijarEsperaConexion(50);
        } catch (const Failure&) {
            // The database held by this run as the box shows.
        }
    };
    const auto acabarLecturaAlAviso = [&] {
        if (!lecturaAlAviso.abierta())
            return;
        try {
            lecturaAlAviso.cerrar();
        } catch (const Failure&) {
        }
        if (!lectura.abierta())
            gdbDatos->fijarEsperaConexion(esperaAntesDelAviso);
    };
    bool sinListar = false;     // run as a user who may not list the send folder
    bool sinAbrir = false;      // on a share whose send files cannot be opened now
    bool sinNacimiento = false; // on a share that keeps no birth time
    int llevadas = 0;
    // The bank takes every send file of the folder but the clerk's own.
    const auto alBanco = [&] {
        recoger();
        for (const QString& n : visibles(carpetaExport))
            if (n != QFileInfo(elegido).fileName())
                llevar(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QStringLiteral("p%1").arg(llevadas++) + n),
                       true);
    };
    // The temporary send files of the send folder and the marks beside them
    // as a backup keeps them (taken here, or a copy of the folder another
    // took), and put back where they are missing: copies, other files with
    // the same bytes at the same paths.
    std::map<QString, QByteArray> respaldo;
    const auto respaldarDe = [&](const QString& de) {
        respaldo.clear();
        const QStringList suyos = temporales(de);
        for (const QString& n : entradas(de)) {
            QFile f(QDir(de).filePath(n));
            const bool marca = n.endsWith(QLatin1String(".sinenlace")) || n.endsWith(QLatin1String(".sinenlace.apartada"))
                               || n.endsWith(QLatin1String(".salido"));
            if (n.startsWith(QLatin1Char('.')) && (marca || suyos.contains(n)) && f.open(QIODevice::ReadOnly))
                respaldo[n] = f.readAll();
        }
    };
    const auto respaldar = [&] { respaldarDe(carpetaExport); };
    const auto reponer = [&] {
        for (const auto& [n, bytes] : respaldo)
            if (!QFileInfo::exists(QDir(carpetaExport).filePath(n)))
                escribir(QDir(carpetaExport).filePath(n), bytes);
    };
    // A folder where each temporary file's mark (1) or its set-aside mark
    // (2) goes: no mark can be made, or none set aside nor removed.
    const auto sinMarcas = [&](int como) {
        for (const QString& t : temporales(carpetaExport)) {
            const QString m = QDir(carpetaExport).filePath(t)
                              + (como == 1 ? QStringLiteral(".sinenlace") : QStringLiteral(".sinenlace.apartada"));
            if (!QFileInfo::exists(m))
                QDir().mkpath(m + QStringLiteral("/dentro"));
        }
    };
    const auto conMarcas = [&] {
        for (const QString& d : QDir(carpetaExport).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir(QDir(carpetaExport).filePath(d)).removeRecursively();
    };
    const auto enElPaso = [&](const char*) {
        acabarLecturaAlAviso();
        if (actores.hecho || actores.paso < 0 || actores.paso-- > 0)
            return;
        actores.hecho = true;
        if (actores.respaldo)
            respaldar();
        if (actores.banco)
            alBanco();
        if (actores.marcas)
            sinMarcas(actores.marcas);
        if (actores.lectura) {
            try {
                lectura.abrir();
                gdbDatos->fijarEsperaConexion(50);
            } catch (const Failure&) {
                // The database held by this run as it is opened.
            }
        }
        if (actores.rehusada) {
            try {
                for (const char* que : {"UPDATE", "DELETE"})
                    gdbDatos->ejecutar(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS envio_rehusado_%1 BEFORE %1 ON "
                                                      "EnviosEnCurso BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                                           .arg(QLatin1String(que)));
            } catch (const Failure&) {
                // No journal yet.
            }
        }
    };
    const auto acabarActores = [&] {
        CExportImport::alPaso() = {};
        acabarLecturaAlAviso();
        try {
            lectura.cerrar();
        } catch (const Failure&) {
        }
        gdbDatos->fijarEsperaConexion(esperaDeSiempre);
        sql("DROP TRIGGER IF EXISTS temp.envio_rehusado_UPDATE");
        sql("DROP TRIGGER IF EXISTS temp.envio_rehusado_DELETE");
        actores = {};
    };
    // What runs here, as this round's user on this round's share.
    const auto comoLaVuelta = [&](const std::function<void()>& f) {
        if (sinNacimiento) {
            g_sinNacimiento = true;
            FicheroEnvioTemporal::fijarIdentidadLeida(&leida);
            FicheroEnvioTemporal::fijarEnlazar(&enlazar);
            FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        }
        if (sinAbrir) {
            g_sinAbrir = QFileInfo(carpetaExport).absoluteFilePath();
            ArchivosEnvio::fijarAbrir(&abrir);
        }
        if (!sinListar) {
            f();
        } else {
            ::chmod(QFile::encodeName(carpetaExport).constData(), 0300);
            {
                const SinSaltarPermisos permisos;
                if (!permisos.vale()) {
                    g_sinListar = carpetaExport;
                    ArchivosEnvio::fijarAbrir(&abrir);
                }
                f();
            }
            g_sinListar.clear();
            ::chmod(QFile::encodeName(carpetaExport).constData(), 0755);
            ArchivosEnvio::fijarAbrir(g_activos ? &abrir : nullptr);
        }
        if (sinAbrir) {
            g_sinAbrir.clear();
            ArchivosEnvio::fijarAbrir(g_activos ? &abrir : nullptr);
        }
        if (sinNacimiento) {
            g_sinNacimiento = false;
            if (g_activos)
                ponerFallos();
            else
                quitarFallos();
        }
    };
    // A recovery: every send it leaves in progress is told pending, or
    // told done (its row may have been kept from going).
    // What the last recovery said.
    QString dichoAlFinal;
    const auto recuperar = [&] {
        RecuperacionEnvios hecho;
        comoLaVuelta([&] { hecho = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion); });
        dichoAlFinal = hecho.texto();
        std::set<QString> terminados;
        for (const RecuperacionEnvios::Terminado& t : hecho.terminados)
            if (!t.token.isEmpty())
                terminados.insert(t.token);
        for (const QString& t : terminados)
            decir(t);
        recoger();
        QStringList etapas;
        qsizetype quedan = 0;
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
                if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado)) {
                    etapas << f.etapa;
                    if (terminados.count(f.token) == 0)
                        ++quedan;
                }
        // Sends that could not be read at all are all told by one box.
        if (hecho.sinComprobar.isEmpty()) {
            EXPECT_GE(hecho.pendientes.size(), quedan)
                << "left in progress without a box (stages: " << etapas.join(QLatin1Char(',')).toStdString()
                << "):\n"
                << hecho.texto().toStdString();
        }
    };
    // The database held by another workstation while `f` runs.
    const auto conBaseOcupada = [&](const std::function<void()>& f) {
        std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(rutaBD, clave());
        otro->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
        const int antes = gdbDatos->esperaConexion();
        gdbDatos->fijarEsperaConexion(50);
        f();
        gdbDatos->fijarEsperaConexion(antes);
        otro->ejecutar(QStringLiteral("ROLLBACK"));
    };
    // The clerk's list as his window showed it before the sends still in
    // progress were recorded: their remittances with those never sent.
    const auto conLasEnCurso = [&] {
        std::set<qint64> ids;
        for (const QString& id : sinEnviar().split(QLatin1Char('~'), Qt::SkipEmptyParts))
            ids.insert(id.toLongLong());
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
                if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
                    for (const QString& r : f.remesas)
                        ids.insert(r.trimmed().toLongLong());
        QString lista;
        for (const qint64 id : ids)
            lista += QString::number(id) + QLatin1Char('~');
        return lista;
    };
    // Whether a box asks to end a send that cannot be finished, its
    // remittances then going in the new one.
    const auto preguntaSalida = [](const MsgBox::Shown& s) {
        const QString texto = LoadResString(11593);
        return s.text.startsWith(texto.left(texto.indexOf(QLatin1Char('%'))));
    };
    // An export in this process, the clerk answering Yes to every box that
    // asks (but to end an earlier send whose remittances his list still
    // shows, `antigua`): it starts no send while an earlier one stays in
    // progress.
    const auto exportarAqui = [&](bool elegida, bool antigua = false, bool leeAlAviso = false) {
        const std::set<QString> antes = enCursoAhora();
        const std::set<QString> filasAntes = filasAhora();
        const QString lista = antigua ? conLasEnCurso() : sinEnviar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        for (int i = 0; i < 8; ++i)
            MsgBox::nextAnswer([&, antigua, leeAlAviso](const MsgBox::Shown& s) {
                if (antigua && preguntaSalida(s))
                    return vb::vbNo;
                if (s.text.contains(QLatin1Char('?')))
                    return vb::vbYes;
                if (leeAlAviso)
                    abrirLecturaAlAviso();
                return vb::vbOK;
            });
        std::optional<CExportImport::TotalesExportacion> r;
        comoLaVuelta([&] {
            try {
                r = exportar(lista, false, elegida ? elegido : QString(), elegida);
            } catch (const Failure&) {
            }
        });
        recoger();
        if (r && !r->cancelada) {
            // Told done: its row, should it have stayed, is this send's.
            for (const QString& t : filasAhora())
                if (filasAntes.count(t) == 0)
                    decir(t);
            // A send completed and told done is settled, whether or not
            // its row could go; one told pending is not.
            const auto dichoPendiente = [](const EnviosEnCurso::Fila& f) {
                const QString pendiente = LoadResString(recuperacion::TextoPendiente)
                                              .arg(recuperacion::cualEnvio(f.fecha, f.descripciones));
                const QList<MsgBox::Shown> cajas = MsgBox::shown();
                return std::any_of(cajas.cbegin(), cajas.cend(),
                                   [&pendiente](const MsgBox::Shown& c) { return c.text.contains(pendiente); });
            };
            if (EnviosEnCurso::hayTabla(*gdbDatos))
                for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
                    if (antes.count(f.token) > 0 && f.etapa != QLatin1String(EnviosEnCurso::kMarcado)) {
                        EXPECT_TRUE(f.etapa == QLatin1String(EnviosEnCurso::kCompletado) && !dichoPendiente(f))
                            << "an export started while the send " << f.token.toStdString()
                            << " stayed in progress (stage '" << f.etapa.toStdString() << "')";
                    }
        }
        MsgBox::reset();
        MsgBox::setStrict(false);
    };

    MsgBox::setStrict(false);
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        SCOPED_TRACE("round " + std::to_string(vuelta));
        vueltaAhora = vuelta;
        nueva();
        nueva();
        const bool conElegido = azar.bounded(3) == 0;
        // His list shown before the sends still in progress were recorded.
        const bool listaAntigua = azar.bounded(2) == 0;
        // Another workstation reads the database while he reads the
        // recovery's box.
        const bool leeAlAviso = azar.bounded(2) == 0;
        if (conElegido && !QFileInfo::exists(elegido)) {
            if (anterior >= 0) {
                EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
            }
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(textoAnterior(vuelta));
            anterior = vuelta;
        }
        actores = {};
        if (azar.bounded(4)) {
            actores.paso = int(azar.bounded(6));
            actores.lectura = azar.bounded(5) == 0;
            actores.rehusada = azar.bounded(4) == 0;
            actores.banco = azar.bounded(3) == 0;
            actores.marcas = azar.bounded(4) == 0 ? 1 + int(azar.bounded(2)) : 0;
            actores.respaldo = azar.bounded(3) == 0;
        }
        sinListar = azar.bounded(8) == 0;
        sinAbrir = azar.bounded(6) == 0;
        sinNacimiento = azar.bounded(4) == 0;
        if (!respaldo.empty() && azar.bounded(5) == 0)
            reponer();
        // Every commit waits for the read, a moment only.
        if (actores.lectura)
            gdbDatos->fijarEsperaConexion(50);
        CExportImport::alPaso() = enElPaso;
        switch (azar.bounded(5)) {
        case 0: {
            // An export killed at a step, on a share that may fail it; one
            // time in three right after its file had a second name (a link)
            // or its name.
            const char* const trasNombre[] = {"enlazado", "nombrado"};
            const char* paso = azar.bounded(3) == 0 ? trasNombre[azar.bounded(2)]
                                                    : pasos[azar.bounded(int(std::size(pasos)))];
            std::map<QString, QString> extra{{QStringLiteral("ZVI_EXPORTAR_REMESAS"), sinEnviar()}};
            // A backup of the send folder taken by it at the step before.
            const auto en = std::find_if(std::begin(pasos), std::end(pasos),
                                         [paso](const char* p) { return std::strcmp(p, paso) == 0; });
            const QString suRespaldo = QDir(carpetaExport).absoluteFilePath(QStringLiteral("../respaldo"));
            QDir(suRespaldo).removeRecursively();
            const bool conRespaldo = en != std::begin(pasos) && azar.bounded(3) != 0;
            if (conRespaldo) {
                extra[QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN")] = QString::fromLatin1(*(en - 1));
                extra[QStringLiteral("ZVI_EXPORTAR_RESPALDO")] = suRespaldo;
            }
            if (conElegido || std::strcmp(paso, "aparte") == 0 || std::strcmp(paso, "intercambiado") == 0)
                extra[QStringLiteral("ZVI_EXPORTAR_ELEGIDO")] = elegido;
            if (std::strcmp(paso, "aparte") == 0 || azar.bounded(3) == 0)
                extra[QStringLiteral("ZVI_EXPORTAR_SIN_INTERCAMBIO")] = QStringLiteral("1");
            if (std::strstr(paso, "enla"))
                extra[QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")] = QStringLiteral("1");
            else if (std::strcmp(paso, "deshecho") == 0)
                extra[QStringLiteral("ZVI_EXPORTAR_SIN_PERMISO")] = QStringLiteral("1");
            else if (azar.bounded(3) == 0)
                extra[QStringLiteral("ZVI_EXPORTAR_NOMBRE_SIN_RESPUESTA")] = QStringLiteral("1");
            matadaEn(paso, extra);
            for (auto& h : hijas)
                h->waitForFinished();
            recoger();
            // Before anything else runs: the bank takes the send files and
            // that backup is put back, its no-link marks with it.
            if (conRespaldo && QFileInfo::exists(suRespaldo)) {
                respaldarDe(suRespaldo);
                alBanco();
                reponer();
            }
            // Then, now and then, another logs on as a user who may not
            // list the send folder.
            if (azar.bounded(3)) {
                const bool listaba = sinListar;
                sinListar = true;
                recuperar();
                sinListar = listaba;
            }
            break;
        }
        case 1:
            // A Generar click on the failing share.
            ponerFallos();
            exportarAqui(conElegido, listaAntigua, leeAlAviso);
            quitarFallos();
            break;
        case 2:
            // A recovery on the failing share, or with the database held.
            if (azar.bounded(2)) {
                ponerFallos();
                recuperar();
                quitarFallos();
            } else {
                conBaseOcupada(recuperar);
            }
            break;
        case 3:
            // A Generar click while another workstation holds the database.
            conBaseOcupada([&] { exportarAqui(conElegido, listaAntigua, leeAlAviso); });
            break;
        default: {
            // A Generar click, another workstation taking the database at
            // one of its steps, on a share that may name only by a link.
            const char* paso = pasos[azar.bounded(int(std::size(pasos)))];
            if (azar.bounded(2))
                FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
            std::unique_ptr<BaseDatos> otro;
            CExportImport::alPaso() = [&](const char* p) {
                enElPaso(p);
                if (otro || std::strcmp(p, paso) != 0)
                    return;
                try {
                    std::unique_ptr<BaseDatos> b = BaseDatos::abrir(rutaBD, clave());
                    b->fijarEsperaConexion(50);
                    b->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
                    otro = std::move(b);
                } catch (const Failure&) {
                    // This export holds it there.
                }
            };
            const int antes = gdbDatos->esperaConexion();
            gdbDatos->fijarEsperaConexion(50);
            exportarAqui(conElegido, listaAntigua, leeAlAviso);
            gdbDatos->fijarEsperaConexion(antes);
            CExportImport::alPaso() = {};
            FicheroEnvioTemporal::fijarRenombrar(nullptr);
            if (otro)
                otro->ejecutar(QStringLiteral("ROLLBACK"));
            break;
        }
        }
        acabarActores();
        unaVez();
        registradas();
        nadaNombradoYMarcado();
        nombradoAntesDeMarcado();
        marcadoSinSusBytes();
        // The clerk takes some send files to the bank.
        for (const QString& n : visibles(carpetaExport))
            if (n != QFileInfo(elegido).fileName() && azar.bounded(2))
                llevar(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QString::number(vuelta) + n),
                       azar.bounded(2) == 0);
        if (azar.bounded(4) == 0)
            respaldar();
        if (azar.bounded(2))
            conMarcas();
    }

    // The faults stop: every send ends named, marked or taken back, and
    // what was sent, was sent once.
    sinListar = false;
    sinAbrir = false;
    sinNacimiento = false;
    conMarcas();
    for (int i = 0; i < 3 && !enCursoAhora().empty(); ++i)
        recuperar();
    EXPECT_TRUE(enCursoAhora().empty()) << dichoAlFinal.toStdString();
    exportarAqui(false);
    unaVez();
    registradas();
    nadaNombradoYMarcado();
    nombradoAntesDeMarcado();
    marcadoSinSusBytes();
    if (anterior >= 0) {
        EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
    }
}

} // namespace
