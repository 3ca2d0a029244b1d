// Exports and recoveries on a share and a database that fail at random: each
// seam a naming passes (rename, exchange, link, an open, the look at a
// file's identity) answers now and then with what a share gives (EIO, EACCES, an
// ENOENT that is not true, a rename or exchange done and answered with an
// error, a node numbered anew, no birth time), the database is held by
// another workstation for a while or from one of an export's steps, exports
// are killed at random steps, and recoveries, the clerk's Yes and new
// Generar clicks run in between. What must hold whatever happened: each
// remittance is in at most one send file ever written; no export starts
// while an earlier send is in progress; no send is left in progress without
// a box; the clerk's chosen file is never lost; once the faults stop, every
// send ends named, marked or taken back.
//
// The seed is printed; ZVI_FALLOS_SEMILLA runs it again, ZVI_FALLOS_VUELTAS
// runs more rounds than the default.

#include "ExportacionHijasFixture.h"
#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <stdio.h>
#include <sys/stat.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

// The faults' own draws, shared by the seams while a round runs with them.
QRandomGenerator g_fallos;
bool g_activos = false;

/// One in `n` of the calls while the faults are on.
bool cada(quint32 n) { return g_activos && g_fallos.bounded(n) == 0; }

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
int renombrar(const char* origen, const char* destino) { return comoUnShare(&renombrarReal, origen, destino); }
int intercambiar(const char* uno, const char* otro) { return comoUnShare(&intercambiarReal, uno, otro); }
int enlazar(const char* origen, const char* destino) { return comoUnShare(&::link, origen, destino); }

/// An open as a share may answer it: an input/output error, a permission
/// refused.
int abrir(const char* ruta, int flags)
{
    if (cada(8)) {
        errno = g_fallos.bounded(2) ? EIO : EACCES;
        return -1;
    }
    return ::open(ruta, flags);
}

/// A file's identity as a share may give it: not at all, under a node
/// number of its own, or without a birth time.
Identidad leida(const Identidad& i)
{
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
};

TEST_F(FallosAlAzar, NoRemittanceIsSentTwiceNorASendLeftUntoldWhateverTheShareAndTheDatabaseAnswer)
{
    const quint32 semilla = qEnvironmentVariableIsSet("ZVI_FALLOS_SEMILLA")
                                ? quint32(qEnvironmentVariable("ZVI_FALLOS_SEMILLA").toULong())
                                : QRandomGenerator::system()->generate();
    const int vueltas = qEnvironmentVariableIsSet("ZVI_FALLOS_VUELTAS")
                            ? qEnvironmentVariableIntValue("ZVI_FALLOS_VUELTAS")
                            : 200;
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
    qint64 siguiente = 100;
    // Every send file ever written, by its node and birth (taking it to the
    // bank keeps them), with its bytes.
    std::map<std::pair<quint64, qint64>, QByteArray> escritos;
    // The clerk's own file under his chosen name, told apart by its round.
    int anterior = -1;
    const auto textoAnterior = [](int vuelta) { return QStringLiteral("el anterior %1\r\n").arg(vuelta).toLatin1(); };
    const auto recoger = [&] {
        if (anterior >= 0 && QFileInfo::exists(elegido) && !leer(elegido).startsWith("el anterior"))
            anterior = -1; // he agreed: the send took its name
        for (const QString& n : visibles(carpetaExport))
            if (n != QFileInfo(elegido).fileName() || !leer(elegido).startsWith("el anterior"))
                escritos.emplace(nodoYNacimiento(QDir(carpetaExport).filePath(n)), leer(QDir(carpetaExport).filePath(n)));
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
            const auto n = std::count_if(escritos.cbegin(), escritos.cend(),
                                         [&](const auto& e) { return lleva(e.second, r); });
            EXPECT_LE(n, 1) << "remittance " << r << " in " << n << " send files";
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
    // A recovery: every send it leaves in progress is told pending.
    const auto recuperar = [&] {
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        recoger();
        const std::set<QString> quedan = enCursoAhora();
        EXPECT_GE(hecho.pendientes.size() + qsizetype(hecho.sinComprobar.isEmpty() ? 0 : 1), qsizetype(quedan.size()))
            << "left in progress without a box:\n" << hecho.texto().toStdString();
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
    // An export in this process, the clerk answering Yes to every box that
    // asks: it starts no send while an earlier one stays in progress.
    const auto exportarAqui = [&](bool elegida) {
        const std::set<QString> antes = enCursoAhora();
        MsgBox::reset();
        MsgBox::setStrict(false);
        for (int i = 0; i < 8; ++i)
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                return s.text.contains(QLatin1Char('?')) ? vb::vbYes : vb::vbOK;
            });
        std::optional<CExportImport::TotalesExportacion> r;
        try {
            r = exportar(sinEnviar(), false, elegida ? elegido : QString(), elegida);
        } catch (const Failure&) {
        }
        recoger();
        if (r && !r->cancelada) {
            const std::set<QString> ahora = enCursoAhora();
            for (const QString& t : antes)
                EXPECT_EQ(ahora.count(t), 0u) << "an export started while the send " << t.toStdString()
                                              << " stayed in progress";
        }
        MsgBox::reset();
        MsgBox::setStrict(false);
    };

    MsgBox::setStrict(false);
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        SCOPED_TRACE("round " + std::to_string(vuelta));
        nueva();
        nueva();
        const bool conElegido = azar.bounded(3) == 0;
        if (conElegido && !QFileInfo::exists(elegido)) {
            if (anterior >= 0) {
                EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
            }
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(textoAnterior(vuelta));
            anterior = vuelta;
        }
        switch (azar.bounded(5)) {
        case 0: {
            // An export killed at a step, on a share that may fail it.
            const char* paso = pasos[azar.bounded(int(std::size(pasos)))];
            std::map<QString, QString> extra{{QStringLiteral("ZVI_EXPORTAR_REMESAS"), sinEnviar()}};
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
            break;
        }
        case 1:
            // A Generar click on the failing share.
            ponerFallos();
            exportarAqui(conElegido);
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
            conBaseOcupada([&] { exportarAqui(conElegido); });
            break;
        default: {
            // A Generar click, another workstation taking the database at
            // one of its steps, on a share that may name only by a link.
            const char* paso = pasos[azar.bounded(int(std::size(pasos)))];
            if (azar.bounded(2))
                FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
            std::unique_ptr<BaseDatos> otro;
            CExportImport::alPaso() = [&](const char* p) {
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
            exportarAqui(conElegido);
            gdbDatos->fijarEsperaConexion(antes);
            CExportImport::alPaso() = {};
            FicheroEnvioTemporal::fijarRenombrar(nullptr);
            if (otro)
                otro->ejecutar(QStringLiteral("ROLLBACK"));
            break;
        }
        }
        unaVez();
        registradas();
        nadaNombradoYMarcado();
        nombradoAntesDeMarcado();
        // The clerk takes some send files to the bank.
        for (const QString& n : visibles(carpetaExport))
            if (n != QFileInfo(elegido).fileName() && azar.bounded(2))
                QFile::rename(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QString::number(vuelta) + n));
    }

    // The faults stop: every send ends named, marked or taken back, and
    // what was sent, was sent once.
    for (int i = 0; i < 3 && !enCursoAhora().empty(); ++i)
        recuperar();
    EXPECT_TRUE(enCursoAhora().empty());
    exportarAqui(false);
    unaVez();
    registradas();
    nadaNombradoYMarcado();
    nombradoAntesDeMarcado();
    if (anterior >= 0) {
        EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
    }
}

} // namespace
