/*
 * Wraps one SQLite connection with encryption: it opens and keys a file, runs SQL, nests
 * transactions, and reads and writes binary fields in pieces. conectar hands out a connection
 * after reading its first page with the key given and registering the collations and the LIKE
 * function. SQL run once goes through preparar, enlazar, a step loop and devolver, which keeps the
 * statement cached under its text; a Sentencia keeps its statement out of that cache and joins the
 * others in correr. Engine codes turn into a Failure in fallo. Nivel opens a transaction level and
 * undoes it unless committed, innermost first, with m_profundidad holding the current depth.
 * Derived keys and the default wait belong to the whole process, the rest to each connection.
 */
#include "BaseDatos.h"

#include "BloqueoPresencia.h"
#include "Failure.h"
#include "Ocupacion.h"
#include "OrdenNatural.h"
#include "TablaTextos.h"

#include <sqlcipher/sqlite3.h>

#include <QCollator>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

const QString kFuente = QStringLiteral("BaseDatos");

// The library derives a file's key from the password with a deliberately slow
// function, a tenth of a second on every open, and the program opens the same
// file many times. The derived key is kept for this process under the file's
// salt (its first bytes) and the password, and handed to the library raw.
// These are the library's defaults; should it derive otherwise, the first
// raw open fails where the password opens, and derivation is left to it.
constexpr qsizetype kBytesSal = 16;
// 32 bytes make 64 hex digits, the length at which the library takes an x'…' key as raw instead of
// deriving from it.
constexpr int kBytesClave = 32;
// Count and hash must match those the file was keyed with; with another value the raw key fails
// and conectar goes on to its password path.
constexpr int kIteracionesClave = 64000;

// Guards the two variables below. claveCruda derives while holding it, so two threads opening the
// same file do not both pay for the derivation.
QMutex gMutexClaves;
QHash<QByteArray, QByteArray> gClavesDerivadas;
// Set to false by conectar when a password opens a file that its raw key did not; nothing here
// sets it back, so it holds until the process ends.
bool gDerivacionPropia = true;

// The map is indexed by a hash, so the password itself is not stored in it. Salt and password are
// joined without a separator; that is unambiguous because claveCruda stores entries under salts of
// exactly 16 bytes.
QByteArray indiceClave(const QByteArray& sal, const QByteArray& clave)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(sal);
    h.addData(clave);
    return h.result();
}

/// The file's salt: its first bytes (fewer when it is shorter).
QByteArray salDe(const QString& ruta)
{
    // A file that cannot be opened gives an empty array, which claveCruda treats like a file too
    // short to hold a salt.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.read(kBytesSal) : QByteArray();
}

/// The raw key form for `ruta` (x'<hex>'), or an empty array when the file has
/// no salt to read or derivation is left to the library.
QByteArray claveCruda(const QString& ruta, const QByteArray& clave)
{
    {
        // Checked under a lock of its own, so that the file is read below without holding up other
        // threads.
        QMutexLocker l(&gMutexClaves);
        if (!gDerivacionPropia)
            return {};
    }
    const QByteArray sal = salDe(ruta);
    if (sal.size() != kBytesSal)
        return {};
    const QByteArray indice = indiceClave(sal, clave);
    QMutexLocker l(&gMutexClaves);
    QByteArray derivada = gClavesDerivadas.value(indice);
    if (derivada.isEmpty()) {
        derivada.resize(kBytesClave);
        // A failed derivation stores nothing: the caller gets an empty array, uses the password,
        // and the next open tries again.
        if (PKCS5_PBKDF2_HMAC(clave.constData(), int(clave.size()), reinterpret_cast<const unsigned char*>(sal.constData()),
                              int(sal.size()), kIteracionesClave, EVP_sha1(), kBytesClave,
                              reinterpret_cast<unsigned char*>(derivada.data())) != 1)
            return {};
        gClavesDerivadas.insert(indice, derivada);
    }
    return "x'" + derivada.toHex() + "'";
}

// Drops the entry left by a raw key that did not open the file. The salt is read again from the
// file, so the index is the one claveCruda used as long as the file has not changed.
void olvidarClave(const QString& ruta, const QByteArray& clave)
{
    const QByteArray indice = indiceClave(salDe(ruta), clave);
    QMutexLocker l(&gMutexClaves);
    gClavesDerivadas.remove(indice);
}

// Savepoint name of a level: 2 gives "tbd2". Level 1 has none, being the transaction itself.
QString puntoDe(int nivel)
{
    return QStringLiteral("tbd%1").arg(nivel);
}

/// The engine's own all-or-nothing steps: rolled back unless committed.
class Nivel {
public:
    // The level is opened while the members are being set: if abrirNivel throws, no object exists,
    // the destructor does not run and there is nothing to undo.
    explicit Nivel(BaseDatos& bd)
        : m_bd(bd)
        , m_nivel(bd.abrirNivel())
    {
    }
    ~Nivel()
    {
        // Still open means that commit was not reached or threw; both end in a rollback.
        if (m_abierto) {
            try {
                m_bd.deshacerNivel(m_nivel);
            } catch (...) {
                // Nothing may leave a destructor.
            }
        }
    }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;
    void commit()
    {
        // The mark is cleared after the level is confirmed, so a COMMIT that throws still leads to
        // the rollback in the destructor.
        m_bd.confirmarNivel(m_nivel);
        m_abierto = false;
    }

private:
    BaseDatos& m_bd;
    int m_nivel;
    bool m_abierto = true;
};
constexpr int kMaxSentencias = 128;
// Raised by enlazar for a wrong number of values in either direction, too many as well as too few.
constexpr long kPocosParametros = 3061;
// Default wait in milliseconds, copied into a connection when it opens; a later change does not
// reach connections already open.
int gEsperaMs = 5000;

// What was being done when the engine refused: a busy file is reported as opened by another user
// while opening, and as a locked record while running a statement.
enum class Momento { Sentencia, Apertura };

enum TextoMotor : qint32 {
    TextoDiscoLleno = 11400,
    TextoDanada = 11401,
    TextoErrorES = 11402,
};

// Fixed text for the numbers that have one, else `motor`. Callers that pass an empty `motor` do so
// with a number that has a fixed text.
QString textoDe(long numero, const QString& motor)
{
    switch (numero) {
    case ErrNum::DuplicateKey:
        return QStringLiteral("No se realizaron los cambios solicitados en la tabla porque crearían valores "
                              "duplicados en el índice, clave principal o relación.");
    case ErrNum::RecordLocked:
        return QStringLiteral("No se pudo actualizar; bloqueado actualmente por otro usuario.");
    case ErrNum::OpenedByOtherUser:
        return QStringLiteral("La base de datos está abierta por otro usuario.");
    case ErrBD::ClaveNoValida:
        return QStringLiteral("No es una contraseña válida o el archivo no es una base de datos.");
    default:
        return motor;
    }
}

// The low byte of an extended code is the primary one: 2067 (a UNIQUE constraint) is 8 * 256 + 19,
// and 19 is SQLITE_CONSTRAINT. The whole code is needed only to tell the constraints apart.
long numeroDe(int extendido, Momento momento)
{
    switch (extendido & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (extendido) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID:
            return ErrNum::DuplicateKey;
        case SQLITE_CONSTRAINT_NOTNULL:
            return ErrBD::CampoNulo;
        // Check, foreign key and trigger refusals end here.
        default:
            return ErrBD::ReglaValidacion;
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return momento == Momento::Apertura ? ErrNum::OpenedByOtherUser : ErrNum::RecordLocked;
    case SQLITE_NOTADB:
        return ErrBD::ClaveNoValida;
    case SQLITE_CANTOPEN:
        return ErrBD::ArchivoNoEncontrado;
    default:
        return ErrBD::General;
    }
}

/// The engine's own texts that reach a user, in Spanish; any other text as
/// the engine gives it. `sistema` is the system's error behind the engine's.
QString textoMotor(int extendido, int sistema, const QString& motor)
{
    // A write refused for lack of room, quota or file size can reach the engine as a plain I/O
    // error; the system's error tells it from a disk that fails.
    const bool sinEspacio = sistema == ENOSPC || sistema == EDQUOT || sistema == EFBIG;
    switch (extendido & 0xff) {
    case SQLITE_FULL:
        return LoadResString(TextoDiscoLleno);
    case SQLITE_IOERR:
        return LoadResString(sinEspacio ? TextoDiscoLleno : TextoErrorES);
    case SQLITE_CORRUPT:
        return LoadResString(TextoDanada);
    default:
        return motor;
    }
}

// With a connection, its last error is used and `codigo` is ignored, so this must be called before
// another call on `db` replaces that error and before `db` is closed.
Failure fallo(sqlite3* db, int codigo, Momento momento)
{
    const int extendido = db ? sqlite3_extended_errcode(db) : codigo;
    const QString motor = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(codigo));
    const long numero = numeroDe(extendido, momento);
    return Failure(numero, kFuente, textoDe(numero, textoMotor(extendido, db ? sqlite3_system_errno(db) : 0, motor)));
}

// The engine gives lengths in bytes and no closing zero, hence the explicit sizes. An index built
// with a collation relies on its order: changing the collator's rules would leave such an index
// out of order.
int compararEs(void* colacion, int n1, const void* s1, int n2, const void* s2)
{
    const auto* c = static_cast<const QCollator*>(colacion);
    return c->compare(QString::fromUtf8(static_cast<const char*>(s1), n1),
                      QString::fromUtf8(static_cast<const char*>(s2), n2));
}

/// "texto LIKE patron [ESCAPE esc]" with "%" and "_", ignoring the case of
/// every letter (the engine's own LIKE folds only A–Z, so "pérez" would miss
/// "PÉREZ").
bool coincideLike(QStringView patron, QStringView texto, std::optional<QChar> escape)
{
    // Walks both texts once and, on a mismatch, goes back to the last "%" and lets it take one
    // more character. "%ab" on "aab": "a" matches, "b" against the second "a" fails, "%" takes the
    // first "a", and "ab" then matches. Going back to an earlier "%" is not needed, since the last
    // one can absorb whatever that would.
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype comodin = -1; // position of the last "%" in the pattern
    qsizetype desde = 0;    // where the text stood when it was seen
    while (j < texto.size()) {
        if (i < patron.size()) {
            const QChar p = patron[i];
            // The character after the escape is compared literally: with a backslash, "50\%"
            // matches "50%" and not "500". If it differs, control falls to the step back to the
            // last "%". An escape that ends the pattern is compared as an ordinary character.
            if (escape && p == *escape && i + 1 < patron.size()) {
                if (patron[i + 1] == texto[j]) {
                    i += 2;
                    ++j;
                    continue;
                }
            } else if (p == QLatin1Char('%')) {
                comodin = i++;
                desde = j;
                continue;
            } else if (p == QLatin1Char('_') || p == texto[j]) {
                ++i;
                ++j;
                continue;
            }
        }
        // Without a "%" behind there is no other way to align the texts.
        if (comodin < 0)
            return false;
        i = comodin + 1;
        j = ++desde;
    }
    // The text is used up, so what is left of the pattern may only be "%": "a%%" matches "a", "a_"
    // does not.
    while (i < patron.size() && patron[i] == QLatin1Char('%'))
        ++i;
    return i == patron.size();
}

// sqlite3_value_text turns a number into text, so LIKE also works on numeric columns.
QString textoDeArgumento(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// For "texto LIKE patron" the engine passes the pattern first and the text second, with the escape
// third when there is one.
void funcionLike(sqlite3_context* contexto, int argumentos, sqlite3_value** valores)
{
    for (int n = 0; n < argumentos; ++n)
        if (sqlite3_value_type(valores[n]) == SQLITE_NULL)
            return; // NULL, as the engine's LIKE gives
    std::optional<QChar> escape;
    if (argumentos == 3) {
        const QString e = textoDeArgumento(valores[2]);
        // The size counts UTF-16 units, so a character that needs two of them is refused as well.
        if (e.size() != 1) {
            sqlite3_result_error(contexto, "ESCAPE expression must be a single character", -1);
            return;
        }
        // Folded like the pattern below; otherwise ESCAPE 'X' would not be found in a pattern
        // whose letters are already in lower case.
        escape = e.at(0).toCaseFolded();
    }
    const QString patron = textoDeArgumento(valores[0]).toCaseFolded();
    const QString texto = textoDeArgumento(valores[1]).toCaseFolded();
    sqlite3_result_int(contexto, coincideLike(patron, texto, escape) ? 1 : 0);
}

// Names of tables and columns cannot be bound as values and are pasted into the SQL text, so they
// must have the form of a plain identifier: "Talones_2" passes, "2Talones" and "a b" raise
// InvalidCall.
void comprobarNombre(const QString& nombre)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!simple.match(nombre).hasMatch())
        throw Failure(ErrNum::InvalidCall, kFuente, QStringLiteral("Nombre no válido: %1").arg(nombre));
}

void soloPropietario(const QString& ruta)
{
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A prepared statement taken from the connection's cache and given back,
// reset, however the caller leaves.
class Prestada {
public:
    Prestada(sqlite3_stmt* st, std::function<void(sqlite3_stmt*)> devolver)
        : m_st(st), m_devolver(std::move(devolver))
    {
    }
    ~Prestada() { m_devolver(m_st); }
    Prestada(const Prestada&) = delete;
    Prestada& operator=(const Prestada&) = delete;
    sqlite3_stmt* get() const { return m_st; }

private:
    sqlite3_stmt* m_st;
    std::function<void(sqlite3_stmt*)> m_devolver;
};

// A short sleep of random length between two tries for another
// workstation's lock.
void pausa()
{
    // From 200 to 2999 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + QRandomGenerator::global()->bounded(2800)));
}

// The engine's own wait sleeps longer and longer (up to 100 ms a time), so a
// workstation that has waited long loses the lock again and again to those
// that just came; short sleeps of random length give every one the same
// chance for the whole wait.
int esperarTurno(void* espera, int veces)
{
    // `espera` is the connection's m_espera: the limit in milliseconds and the clock of the
    // current wait. `veces` is 0 on the first call of a wait, which starts the clock.
    auto* e = static_cast<std::pair<int, QElapsedTimer>*>(espera);
    if (veces == 0)
        e->second.start();
    // 0 makes the engine give up and return SQLITE_BUSY; 1 makes it try the lock again.
    if (e->second.elapsed() >= e->first)
        return 0;
    pausa();
    return 1;
}

// Connections return extended codes, so SQLITE_BUSY_SNAPSHOT (517 = 2 * 256 + 5) must count as
// SQLITE_BUSY (5) too.
bool esOcupada(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY;
}

/// The runs of a statement that found the file busy: again while the wait
/// lasts, then for one more wait, before the lock is reported.
class Turnos {
public:
    explicit Turnos(int ms) : m_ms(ms) { m_reloj.start(); }
    bool otraVez()
    {
        // With 5000 ms the tries go on for 5 s, the clock is restarted once, and the next time it
        // runs out the answer is false: about 10 s in all, besides what esperarTurno waits inside
        // a step. The clock starts when the object is made, which is after the first refusal.
        if (m_reloj.elapsed() >= m_ms) {
            if (m_rondas++ > 0)
                return false;
            m_reloj.restart();
        }
        pausa();
        return true;
    }

private:
    int m_ms;
    int m_rondas = 0;
    QElapsedTimer m_reloj;
};

} // namespace

BaseDatos::BaseDatos(sqlite3* db, QString ruta)
    : m_db(db)
    , m_ruta(std::move(ruta))
{
}

BaseDatos::~BaseDatos()
{
    // A transaction still open is rolled back by the close below; Ocupacion is told here because
    // no deshacerNivel will run for it.
    if (m_profundidad > 0)
        Ocupacion::salirTransaccion();
    for (sqlite3_stmt* st : std::as_const(m_sentencias))
        sqlite3_finalize(st);
    // A Sentencia may outlive its connection. Both its pointers are cleared, so its later calls
    // raise ObjectNotSet and its destructor does nothing.
    for (Sentencia* s : std::as_const(m_retenidas)) {
        sqlite3_finalize(s->m_st);
        s->m_st = nullptr;
        s->m_bd = nullptr;
    }
    // Members are destroyed after this body, so m_colacion, which the engine holds by plain
    // pointer, is still there while the connection closes.
    sqlite3_close_v2(m_db);
}

int BaseDatos::tiempoEspera()
{
    return gEsperaMs;
}

void BaseDatos::fijarTiempoEspera(int ms)
{
    gEsperaMs = ms;
}

int BaseDatos::esperaConexion() const
{
    return m_espera->first;
}

void BaseDatos::fijarEsperaConexion(int ms)
{
    // Takes effect without registering the handler again, since the engine holds a pointer to this
    // same pair.
    m_espera->first = ms;
}

// False once the process has gone back to the library's own derivation.
bool BaseDatos::clavesGuardadas()
{
    QMutexLocker l(&gMutexClaves);
    return gDerivacionPropia;
}

// `derivar` false skips the raw key; the fallback below calls this method again with it, so the
// recursion goes one level deep at most.
std::unique_ptr<BaseDatos> BaseDatos::conectar(const QString& ruta, const QString& clave, Modo modo, bool derivar)
{
    const bool crear = modo == Modo::Nueva;
    const QFileInfo info(ruta);
    if (crear && info.exists())
        throw Failure(ErrBD::YaExiste, kFuente, QStringLiteral("La base de datos '%1' ya existe.").arg(ruta));
    if (!crear && !info.isFile())
        throw Failure(ErrBD::ArchivoNoEncontrado, kFuente, QStringLiteral("No se encuentra el archivo '%1'.").arg(ruta));
    // The engine would take a file of zero bytes for a new, empty database and accept whatever
    // password it is given.
    if (!crear && info.size() == 0)
        throw Failure(ErrBD::ClaveNoValida, kFuente, textoDe(ErrBD::ClaveNoValida, QString()));

    sqlite3* db = nullptr;
    // Attached files take the main file's flags: a copy needs CREATE there.
    const int flags = SQLITE_OPEN_READWRITE | (modo == Modo::Existente ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, flags, nullptr);
    // A failed open may still return a handle. It carries the error text, so the Failure is built
    // first and the handle closed afterwards.
    if (rc != SQLITE_OK) {
        const Failure f = fallo(db, rc, Momento::Apertura);
        sqlite3_close_v2(db);
        throw f;
    }
    // From here on `bd` owns the handle, and a throw closes it after the Failure has read its
    // error.
    std::unique_ptr<BaseDatos> bd(new BaseDatos(db, ruta));
    sqlite3_extended_result_codes(db, 1);
    const QByteArray k = clave.toUtf8();
    // A new file has no salt yet, so its key is left to the library. With an empty password no key
    // is set at all and the file is opened as plain.
    const QByteArray cruda = !k.isEmpty() && !crear && derivar ? claveCruda(ruta, k) : QByteArray();
    const QByteArray& dada = cruda.isEmpty() ? k : cruda;
    if (!dada.isEmpty() && sqlite3_key(db, dada.constData(), int(dada.size())) != SQLITE_OK)
        throw fallo(db, SQLITE_ERROR, Momento::Apertura);
    // Held by pointer so that its address, given to the busy handler, stays the same for the life
    // of the connection.
    bd->m_espera = std::make_unique<std::pair<int, QElapsedTimer>>(tiempoEspera(), QElapsedTimer());
    sqlite3_busy_handler(db, esperarTurno, bd->m_espera.get());
    // A wrong key or a foreign file shows itself only when the first page is
    // read: read it now so that it fails here and not in the first query.
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (check == SQLITE_NOTADB && !cruda.isEmpty()) {
        // A wrong password, or a library that derives otherwise: the password
        // itself tells which.
        bd.reset();
        olvidarClave(ruta, k);
        // If the password fails too, this throws and the lines below are not reached: a mistyped
        // password does not switch derivation off for the process.
        std::unique_ptr<BaseDatos> conClave = conectar(ruta, clave, modo, false);
        QMutexLocker l(&gMutexClaves);
        gDerivacionPropia = false;
        gClavesDerivadas.clear();
        return conClave;
    }
    if (check != SQLITE_OK)
        throw fallo(db, check, Momento::Apertura);

    bd->m_colacion = std::make_unique<QCollator>(QLocale(QLocale::Spanish, QLocale::Spain));
    // Texts that differ only in case are equal under "ES", for comparisons and unique indexes as
    // well as for sorting.
    bd->m_colacion->setCaseSensitivity(Qt::CaseInsensitive);
    if (sqlite3_create_collation_v2(db, "ES", SQLITE_UTF8, bd->m_colacion.get(), compararEs, nullptr) != SQLITE_OK)
        throw fallo(db, SQLITE_ERROR, Momento::Apertura);
    // Remittance names with their numbers in order ("Remesa automática 5"
    // before "… 11"), as the lists that sort them in the program; once
    // registered the engine frees it with the connection.
    auto natural = std::make_unique<QCollator>(OrdenNatural::colacion());
    // When registration fails, the engine does not call the deleter, so `natural` keeps ownership
    // until the call has succeeded and release() hands it over.
    if (sqlite3_create_collation_v2(db, "ES_NUM", SQLITE_UTF8, natural.get(), compararEs,
                                    [](void* c) { delete static_cast<QCollator*>(c); })
        != SQLITE_OK)
        throw fallo(db, SQLITE_ERROR, Momento::Apertura);
    natural.release();
    // LIKE and LIKE … ESCAPE are separate registrations by number of arguments; leaving one out
    // would keep the engine's own case rules for that form.
    for (const int argumentos : {2, 3})
        if (sqlite3_create_function_v2(db, "like", argumentos, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       funcionLike, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw fallo(db, SQLITE_ERROR, Momento::Apertura);
    return bd;
}

std::unique_ptr<BaseDatos> BaseDatos::abrir(const QString& ruta, const QString& clave)
{
    return conectar(ruta, clave, Modo::Existente);
}

void BaseDatos::crearDesdeEsquema(const QString& ruta, const QString& clave, const QString& esquemaSql)
{
    try {
        std::unique_ptr<BaseDatos> bd = conectar(ruta, clave, Modo::Nueva);
        // Restricted before the schema goes in, and again once it has been committed.
        soloPropietario(ruta);
        // Declared after `bd`, so on a failure the rollback runs first, then the connection
        // closes, and the file is already closed when the handler below removes it.
        Nivel t(*bd);
        bd->ejecutarScript(esquemaSql);
        t.commit();
        soloPropietario(ruta);
    } catch (const Failure& f) {
        // YaExiste is raised before anything is created: the file was there before this call and
        // must stay. After another Failure, what is on disk is a half-made file.
        if (f.number() != ErrBD::YaExiste)
            QFile::remove(ruta);
        throw;
    }
}

void BaseDatos::compactar(const QString& origen, const QString& destino, const QString& clave)
{
    if (QFileInfo::exists(destino))
        throw Failure(ErrBD::YaExiste, kFuente, QStringLiteral("La base de datos '%1' ya existe.").arg(destino));
    // Whoever calls, no program may have the file open while it is copied:
    // held until the copy is closed.
    BloqueoPresencia presencia;
    try {
        presencia.exclusivo(origen);
    } catch (const Failure& f) {
        throw f.withSource(kFuente);
    }
    std::unique_ptr<BaseDatos> bd = conectar(origen, clave, Modo::ParaCopiar);
    // Tells the handler whether there is an attached copy to detach.
    bool adjunta = false;
    try {
        // Path and password are bound as values, so quotes in them need no escaping.
        bd->ejecutar(QStringLiteral("ATTACH DATABASE ? AS compacta KEY ?"), {destino, clave});
        adjunta = true;
        soloPropietario(destino);
        // The export is a function called from a SELECT; it does its work while the row is
        // stepped, and the row itself is not used.
        bd->consulta(QStringLiteral("SELECT sqlcipher_export('compacta')"));
        bd->ejecutar(QStringLiteral("DETACH DATABASE compacta"));
        soloPropietario(destino);
    } catch (const Failure& f) {
        // Run directly and with its result ignored, so that a failing DETACH cannot replace the
        // error being reported.
        if (adjunta)
            sqlite3_exec(bd->m_db, "DETACH DATABASE compacta", nullptr, nullptr, nullptr);
        // The connection is closed before the file is removed. `destino` did not exist on entry,
        // so what is removed is this copy.
        bd.reset();
        QFile::remove(destino);
        // A lock met by a statement reads as a locked record; here the whole file is what is in
        // use, so the number and text are changed to say so.
        const bool ocupada = f.number() == ErrNum::RecordLocked;
        throw Failure(ocupada ? ErrNum::OpenedByOtherUser : f.number(), f.source(),
                      ocupada ? textoDe(ErrNum::OpenedByOtherUser, QString()) : f.description());
    }
}

sqlite3_stmt* BaseDatos::preparar(const QString& sql)
{
    // The statement leaves the cache while in use, so a query with the same text run inside
    // another gets a statement of its own instead of resetting the outer one.
    if (sqlite3_stmt* st = m_sentencias.take(sql))
        return st;
    sqlite3_stmt* st = nullptr;
    const QByteArray texto = sql.toUtf8();
    const char* resto = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, texto.constData(), int(texto.size()), &st, &resto);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fallar(rc);
    }
    // Blank text or a lone comment prepares without an error and without a statement.
    if (!st)
        throw Failure(ErrBD::General, kFuente, QStringLiteral("Sentencia vacía"));
    // The engine runs only the first statement of a text; a second one would
    // be skipped without a word, so it is refused instead.
    const char* fin = texto.constData() + texto.size();
    // Blanks, comments and a stray ";" prepare to nothing and are passed over: "SELECT 1; " is
    // accepted, "SELECT 1; SELECT 2" is refused. A tail that does not advance is refused too,
    // which keeps the loop from running for ever.
    while (resto && resto < fin) {
        sqlite3_stmt* otra = nullptr;
        const char* siguiente = nullptr;
        const int rcOtra = sqlite3_prepare_v2(m_db, resto, int(fin - resto), &otra, &siguiente);
        const bool hayOtra = otra != nullptr;
        sqlite3_finalize(otra);
        if (rcOtra != SQLITE_OK || hayOtra || siguiente == resto) {
            sqlite3_finalize(st);
            throw Failure(ErrBD::TextoTrasSentencia, kFuente,
                          QStringLiteral("Se encontraron caracteres después del final de la instrucción SQL."));
        }
        resto = siguiente;
    }
    return st;
}

void BaseDatos::devolver(sqlite3_stmt* st, const QString& sql)
{
    // sqlite3_reset repeats the error of the last step, already reported by then, so its result is
    // ignored. It keeps the bound values, hence the separate clear.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // A full cache keeps what it has and the newcomer is finalized. The same happens when a nested
    // use of the same text has already given its statement back.
    if (m_sentencias.size() < kMaxSentencias && !m_sentencias.contains(sql))
        m_sentencias.insert(sql, st);
    else
        sqlite3_finalize(st);
}

void BaseDatos::enlazar(sqlite3_stmt* st, const QVariantList& valores)
{
    const int esperados = sqlite3_bind_parameter_count(st);
    if (esperados != valores.size())
        throw Failure(kPocosParametros, kFuente,
                      QStringLiteral("Número de parámetros incorrecto. Se esperaba %1.").arg(esperados));
    // The engine numbers parameters from 1, the list from 0.
    for (int i = 0; i < esperados; ++i) {
        const QVariant& v = valores.at(i);
        const int n = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, n);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                // True is stored as -1, the form ValoresDatos::booleanoBD gives.
                rc = sqlite3_bind_int64(st, n, v.toBool() ? -1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(st, n, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, n, v.toDouble());
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                // The bytes are a temporary that is gone after this statement, so SQLITE_TRANSIENT
                // makes the engine copy them. An invalid date is bound as Null, not as an empty
                // text.
                rc = d.isValid() ? sqlite3_bind_text(st, n, d.toString(Qt::ISODate).toUtf8().constData(), -1,
                                                     SQLITE_TRANSIENT)
                                 : sqlite3_bind_null(st, n);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime t = v.toDateTime();
                rc = t.isValid() ? sqlite3_bind_text(st, n,
                                                     t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
                                                     -1, SQLITE_TRANSIENT)
                                 : sqlite3_bind_null(st, n);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // An empty array is stored as a blob of length 0, which leerBinario tells apart
                // from Null.
                rc = b.isEmpty() ? sqlite3_bind_zeroblob(st, n, 0)
                                 : sqlite3_bind_blob(st, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                // A null pointer would be bound as Null, so an empty text is given a pointer to
                // "".
                rc = sqlite3_bind_text(st, n, t.isEmpty() ? "" : t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fallar(rc);
    }
}

// Reports the connection's last error, so it must follow the failing call with no other engine
// call that could replace it.
void BaseDatos::fallar(int codigo) const
{
    throw fallo(m_db, codigo, Momento::Sentencia);
}

Recordset BaseDatos::consulta(const QString& sql, const QVariantList& valores)
{
    // The function given to Prestada refers to `sql`, which outlives it; the statement goes back
    // to the cache under that text even when binding or stepping throws.
    Prestada st(preparar(sql), [this, &sql](sqlite3_stmt* s) { devolver(s, sql); });
    enlazar(st.get(), valores);
    const int columnas = sqlite3_column_count(st.get());
    QStringList nombres;
    for (int i = 0; i < columnas; ++i)
        nombres.append(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
    Recordset resultado(std::move(nombres));
    std::optional<Turnos> turnos;
    bool filas = false;
    for (;;) {
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // Once a row has been added, a restart would deliver the first rows twice, so a lock
            // met from then on is reported.
            if (esOcupada(rc) && !filas && repetible(sql)) {
                if (!turnos)
                    turnos.emplace(m_espera->first);
                if (turnos->otraVez()) {
                    // The statement must be reset before it can be stepped from the start; its
                    // bound values survive.
                    sqlite3_reset(st.get());
                    continue;
                }
            }
            fallar(rc);
        }
        filas = true;
        resultado.agregarFila(st.get());
    }
    return resultado;
}

qint64 BaseDatos::ejecutar(const QString& sql, const QVariantList& valores)
{
    Prestada st(preparar(sql), [this, &sql](sqlite3_stmt* s) { devolver(s, sql); });
    enlazar(st.get(), valores);
    return correr(st.get(), sql);
}

qint64 BaseDatos::correr(sqlite3_stmt* st, const QString& sql)
{
    // The difference of two totals also counts rows changed by triggers and foreign key actions,
    // and is 0 for statements such as BEGIN that change no row.
    const int antes = sqlite3_total_changes(m_db);
    std::optional<Turnos> turnos;
    for (;;) {
        int rc = SQLITE_ROW;
        // Rows are stepped over and dropped, so a statement that returns some still runs to its
        // end.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (esOcupada(rc) && repetible(sql)) {
            if (!turnos)
                turnos.emplace(m_espera->first);
            if (turnos->otraVez()) {
                sqlite3_reset(st);
                continue;
            }
        }
        fallar(rc);
    }
    return sqlite3_total_changes(m_db) - antes;
}

// The statement is taken out of the cache for good: the Sentencia finalizes it when destroyed.
// m_retenidas lets the connection finalize it first if it closes earlier.
std::unique_ptr<BaseDatos::Sentencia> BaseDatos::sentencia(const QString& sql)
{
    sqlite3_stmt* st = preparar(sql);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    std::unique_ptr<Sentencia> s(new Sentencia(this, st, sql));
    m_retenidas.append(s.get());
    return s;
}

BaseDatos::Sentencia::Sentencia(BaseDatos* bd, sqlite3_stmt* st, QString sql)
    : m_bd(bd)
    , m_st(st)
    , m_sql(std::move(sql))
    , m_textos(sqlite3_bind_parameter_count(st))
    , m_enlazados(size_t(m_textos.size()), false)
{
}

BaseDatos::Sentencia::~Sentencia()
{
    // The connection has closed and has already finalized the statement.
    if (!m_bd)
        return;
    m_bd->m_retenidas.removeOne(this);
    sqlite3_finalize(m_st);
}

// Checks first that the connection is still there, then the engine's code. A refused value clears
// the others as well, so the caller has to bind the whole run again.
void BaseDatos::Sentencia::comprobar(int rc)
{
    if (!m_bd)
        throw Failure(ErrNum::ObjectNotSet, kFuente, QStringLiteral("Variable de objeto o de bloque With no establecida"));
    if (rc != SQLITE_OK) {
        limpiar();
        m_bd->fallar(rc);
    }
}

void BaseDatos::Sentencia::limpiar()
{
    if (!m_st)
        return;
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    std::fill(m_enlazados.begin(), m_enlazados.end(), false);
}

// Marks a parameter as given for the coming run; parameters count from 1, marks from 0.
void BaseDatos::Sentencia::enlazado(int n)
{
    if (n >= 1 && size_t(n) <= m_enlazados.size())
        m_enlazados[size_t(n) - 1] = true;
}

void BaseDatos::Sentencia::enlazar(int n, qint64 valor)
{
    // After the connection has closed m_st is null; SQLITE_OK is passed only to reach comprobar,
    // which then raises ObjectNotSet.
    comprobar(m_st ? sqlite3_bind_int64(m_st, n, valor) : SQLITE_OK);
    enlazado(n);
}

void BaseDatos::Sentencia::enlazar(int n, double valor)
{
    comprobar(m_st ? sqlite3_bind_double(m_st, n, valor) : SQLITE_OK);
    enlazado(n);
}

void BaseDatos::Sentencia::enlazar(int n, QStringView texto)
{
    // m_st and m_bd are cleared together, so this throws and the lines below have a statement.
    if (!m_st)
        comprobar(SQLITE_OK);
    if (n < 1 || n > m_textos.size()) {
        // Out of range: the engine says so.
        const QByteArray t = texto.toUtf8();
        comprobar(sqlite3_bind_text(m_st, n, t.isEmpty() ? "" : t.constData(), int(t.size()), SQLITE_TRANSIENT));
        return;
    }
    // The text stays here, its room reused run after run, until the
    // parameter is bound again: the engine copies nothing.
    QByteArray& t = m_textos[n - 1];
    // One byte per character is enough for ASCII, copied here without an allocation once the
    // buffer has grown. The copy stops at the first other character and the whole text is
    // converted instead: "Caña" stops at "ñ" and ends up as 5 bytes.
    t.resize(texto.size());
    char* d = t.data();
    bool ascii = true;
    for (qsizetype i = 0; ascii && i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        ascii = c < 0x80;
        d[i] = char(c);
    }
    if (!ascii)
        t = texto.toUtf8();
    // SQLITE_STATIC relies on the buffer staying put while the statement runs. ejecutar resets the
    // statement after each run, so rewriting the buffer here does not touch one being read.
    comprobar(sqlite3_bind_text(m_st, n, t.isEmpty() ? "" : t.constData(), int(t.size()), SQLITE_STATIC));
    enlazado(n);
}

void BaseDatos::Sentencia::enlazarNulo(int n)
{
    comprobar(m_st ? sqlite3_bind_null(m_st, n) : SQLITE_OK);
    enlazado(n);
}

qint64 BaseDatos::Sentencia::ejecutar()
{
    comprobar(SQLITE_OK);
    // A value this run did not bind is Null, as in a statement run once;
    // clearing every value after each run would cost more than these.
    for (size_t i = 0; i < m_enlazados.size(); ++i)
        if (!m_enlazados[i])
            comprobar(sqlite3_bind_null(m_st, int(i) + 1));
    // Runs also when correr throws. The values stay bound and only the marks are cleared: if the
    // first run binds 1 and 2 and the next binds only 1, the loop above turns 2 into Null.
    struct Fin {
        Sentencia& s;
        ~Fin()
        {
            if (s.m_st)
                sqlite3_reset(s.m_st);
            std::fill(s.m_enlazados.begin(), s.m_enlazados.end(), false);
        }
    } fin{*this};
    return m_bd->correr(m_st, m_sql);
}

// Runs all the statements of a text, which preparar refuses, without values or repeated turns. It
// stops at the first failure, and what ran before stays unless the caller has a level open, as
// crearDesdeEsquema does.
void BaseDatos::ejecutarScript(const QString& sql)
{
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fallar(rc);
}

// Refers to the last row inserted through this connection, so read it before another insert; 0
// when there has been none.
qint64 BaseDatos::ultimoId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// The text must be exactly COMMIT, in upper or lower case, as confirmarNivel writes it. Other
// statements inside a transaction report the lock without further turns.
bool BaseDatos::repetible(const QString& sql) const
{
    // Outside a transaction a refused statement left nothing behind; a
    // COMMIT refused while others read keeps its transaction and may be
    // made again.
    return !enTransaccion() || sql.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

// Asks the engine rather than m_profundidad, since the engine can roll a transaction back by
// itself on some errors, such as a full disk.
bool BaseDatos::enTransaccion() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

int BaseDatos::abrirNivel()
{
    const int nivel = m_profundidad + 1;
    // IMMEDIATE takes the write lock at once, so the wait for other workstations falls here, where
    // the statement may be repeated, and not halfway through the work.
    if (nivel == 1)
        ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    else
        ejecutar(QStringLiteral("SAVEPOINT ") + puntoDe(nivel));
    // Counted after the statement has succeeded; a refused BEGIN leaves the depth as it was.
    m_profundidad = nivel;
    if (nivel == 1)
        Ocupacion::entrarTransaccion();
    return nivel;
}

// Levels must be closed innermost first. Releasing level 2 merely joins its changes to level 1;
// they reach the file for good with the COMMIT of level 1.
void BaseDatos::confirmarNivel(int nivel)
{
    if (nivel == 1)
        ejecutar(QStringLiteral("COMMIT"));
    else
        ejecutar(QStringLiteral("RELEASE ") + puntoDe(nivel));
    m_profundidad = nivel - 1;
    if (nivel == 1)
        Ocupacion::salirTransaccion();
}

void BaseDatos::deshacerNivel(int nivel)
{
    // Lowered before the statements run, because the level is over even if one of them throws.
    m_profundidad = nivel - 1;
    if (nivel == 1) {
        // The write lock is gone whatever ROLLBACK reports.
        struct Fin {
            ~Fin() { Ocupacion::salirTransaccion(); }
        } fin;
        // If the engine has already rolled back by itself, a ROLLBACK would fail for want of a
        // transaction.
        if (enTransaccion())
            ejecutar(QStringLiteral("ROLLBACK"));
        return;
    }
    if (!enTransaccion())
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE removes it.
    ejecutar(QStringLiteral("ROLLBACK TO ") + puntoDe(nivel));
    ejecutar(QStringLiteral("RELEASE ") + puntoDe(nivel));
}

void BaseDatos::escribirBinario(const QString& tabla, const QString& columna, qint64 fila, const QByteArray& datos)
{
    comprobarNombre(tabla);
    comprobarNombre(columna);
    // Sizing the field and filling it form one step: a failure halfway brings the old content back
    // instead of leaving zeros.
    Nivel t(*this);
    // A blob handle cannot change the size of a field, so the field is first given its final
    // length in zeros. The count of changed rows also shows whether the row exists.
    const qint64 cambiadas = ejecutar(QStringLiteral("UPDATE %1 SET %2 = zeroblob(?) WHERE rowid = ?").arg(tabla, columna),
                                      {qint64(datos.size()), fila});
    if (cambiadas == 0)
        throw Failure(ErrBD::SinRegistroActivo, kFuente, QStringLiteral("No hay ningún registro activo."));
    if (!datos.isEmpty()) {
        sqlite3_blob* blob = nullptr;
        int rc = sqlite3_blob_open(m_db, "main", tabla.toUtf8().constData(), columna.toUtf8().constData(), fila, 1, &blob);
        for (qint64 desde = 0; rc == SQLITE_OK && desde < datos.size(); desde += TamanoTrozo) {
            const int trozo = int(qMin(TamanoTrozo, datos.size() - desde));
            rc = sqlite3_blob_write(blob, datos.constData() + desde, trozo, int(desde));
        }
        // A pending write error can show itself on closing, so that result counts too, unless an
        // earlier error is already held. Closing a null handle does nothing.
        const int cierre = sqlite3_blob_close(blob);
        if (rc == SQLITE_OK)
            rc = cierre;
        if (rc != SQLITE_OK)
            fallar(rc);
    }
    t.commit();
}

// Gives -1 for a missing row, 0 for Null or an empty field, else the length in bytes. When the
// field does not open, the query below tells a missing row from one that is there.
qint64 BaseDatos::longitudBinario(const QString& tabla, const QString& columna, qint64 fila)
{
    comprobarNombre(tabla);
    comprobarNombre(columna);
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(m_db, "main", tabla.toUtf8().constData(), columna.toUtf8().constData(), fila, 0, &blob);
    if (rc == SQLITE_OK) {
        const qint64 bytes = sqlite3_blob_bytes(blob);
        sqlite3_blob_close(blob);
        return bytes;
    }
    sqlite3_blob_close(blob);
    // A Null field cannot be opened; a missing row neither.
    Recordset rs = consulta(QStringLiteral("SELECT rowid FROM %1 WHERE rowid = ?").arg(tabla), {fila});
    return rs.Eof() ? -1 : 0;
}

void BaseDatos::leerBinarioEnTrozos(const QString& tabla, const QString& columna, qint64 fila, qint64 longitud,
                                    const std::function<void(const QByteArray&)>& trozo)
{
    comprobarNombre(tabla);
    comprobarNombre(columna);
    // The 0 and -1 that longitudBinario can return both end here, without a call to `trozo`.
    if (longitud <= 0)
        return;
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(m_db, "main", tabla.toUtf8().constData(), columna.toUtf8().constData(), fila, 0, &blob);
    // The field has become shorter than the caller was told. A longer one is accepted and read up
    // to `longitud`.
    if (rc == SQLITE_OK && sqlite3_blob_bytes(blob) < longitud) {
        sqlite3_blob_close(blob);
        throw Failure(ErrBD::SinRegistroActivo, kFuente, QStringLiteral("No hay ningún registro activo."));
    }
    QByteArray pieza;
    // The handle keeps its place in the field, so each piece costs only its own pages.
    for (qint64 desde = 0; rc == SQLITE_OK && desde < longitud; desde += TamanoTrozo) {
        // The last piece is the remainder: a length of two and a half pieces gives two full ones
        // and a half. The buffer is reused, yet a copy kept by `trozo` stays intact, because
        // QByteArray detaches before it is written again.
        pieza.resize(qMin(TamanoTrozo, longitud - desde));
        rc = sqlite3_blob_read(blob, pieza.data(), int(pieza.size()), int(desde));
        if (rc == SQLITE_OK) {
            // `trozo` is the caller's code and may throw; the handle has to be closed before the
            // exception goes on.
            try {
                trozo(pieza);
            } catch (...) {
                sqlite3_blob_close(blob);
                throw;
            }
        }
    }
    const int cierre = blob ? sqlite3_blob_close(blob) : SQLITE_OK;
    if (rc == SQLITE_OK)
        rc = cierre;
    if (rc != SQLITE_OK)
        fallar(rc);
}

// Keeps three cases apart: a missing row raises SinRegistroActivo, Null gives an invalid QVariant,
// and an empty field gives an empty array. The cast makes length count bytes, where a text would
// be counted in characters.
QVariant BaseDatos::leerBinario(const QString& tabla, const QString& columna, qint64 fila)
{
    comprobarNombre(tabla);
    comprobarNombre(columna);
    Recordset rs = consulta(
        QStringLiteral("SELECT typeof(%2) AS tipo, length(CAST(%2 AS BLOB)) AS bytes FROM %1 WHERE rowid = ?")
            .arg(tabla, columna),
        {fila});
    if (rs.Eof())
        throw Failure(ErrBD::SinRegistroActivo, kFuente, QStringLiteral("No hay ningún registro activo."));
    if (rs.value(QStringLiteral("tipo")).toString() == QLatin1String("null"))
        return QVariant();
    const qint64 total = rs.value(QStringLiteral("bytes")).toLongLong();
    QByteArray datos(total, Qt::Uninitialized);
    if (total == 0)
        return QVariant(QByteArray(""));
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(m_db, "main", tabla.toUtf8().constData(), columna.toUtf8().constData(), fila, 0, &blob);
    for (qint64 desde = 0; rc == SQLITE_OK && desde < total; desde += TamanoTrozo) {
        const int trozo = int(qMin(TamanoTrozo, total - desde));
        rc = sqlite3_blob_read(blob, datos.data() + desde, trozo, int(desde));
    }
    const int cierre = sqlite3_blob_close(blob);
    if (rc == SQLITE_OK)
        rc = cierre;
    if (rc != SQLITE_OK)
        fallar(rc);
    return QVariant(datos);
}
