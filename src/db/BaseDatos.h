#pragma once

#include "Recordset.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
class QCollator;

/// Error numbers of the database engine, beside those of ErrNum that callers
/// test (3022 duplicate key, 3260 record locked, 3356 opened by another user).
namespace ErrBD {
constexpr long General = 3000;          ///< any engine error without a number of its own
constexpr long SinRegistroActivo = 3021; ///< a field read at EOF
constexpr long ArchivoNoEncontrado = 3024;
constexpr long ClaveNoValida = 3031;    ///< wrong key, or a file that is not a database
constexpr long TextoTrasSentencia = 3142; ///< a second statement where one was expected
constexpr long YaExiste = 3204;         ///< the target of a copy already exists
constexpr long TransaccionAbierta = 3246; ///< not allowed while a transaction is open
constexpr long CampoNoEncontrado = 3265;
constexpr long CampoNulo = 3314;        ///< NOT NULL refused
constexpr long ReglaValidacion = 3317;  ///< CHECK or foreign key refused
} // namespace ErrBD

/// One open encrypted database file (SQLCipher) and the statements run on it.
///
/// Every value reaches SQL through `?` and QVariant binding:
///   Null (invalid QVariant) → NULL; QString → text; bool → -1/0;
///   integers → INTEGER; double → REAL; QDate → "yyyy-MM-dd";
///   QDateTime → "yyyy-MM-dd HH:mm:ss"; QByteArray → blob (an empty array is
///   a zero-length blob, not NULL).
/// Columns come back as qint64, double, QString, QByteArray or Null.
///
/// Engine errors are raised as Failure with source "BaseDatos" (callers
/// re-raise with their own source): 3022 for a PRIMARY KEY/UNIQUE violation,
/// 3260 when the file stays busy/locked past the busy timeout, 3356 when it is
/// busy while opening or compacting, ErrBD numbers otherwise.
///
/// Every connection waits up to tiempoEspera() ms for another workstation's
/// lock, trying again at short random intervals (so that no workstation
/// starves while others take turns); a statement that can run again without
/// harm (outside a transaction, or a COMMIT) is given one more such wait
/// before 3260. Every connection has the Spanish collation "ES" (case-insensitive, accents as a
/// secondary difference) for ordering names: "ORDER BY Nombre COLLATE ES".
class BaseDatos {
public:
    /// Size of the pieces in which long binary columns are written and read.
    static constexpr qint64 TamanoTrozo = 16384;
    /// How long a statement waits for another workstation's lock, in ms
    /// (5000); applies to connections opened afterwards.
    static int tiempoEspera();
    static void fijarTiempoEspera(int ms);

    /// Opens an existing file with `clave`. A missing file, a wrong key and a
    /// file that is not a database (an empty file included) fail here, never
    /// at the first statement. Nothing is ever created.
    static std::unique_ptr<BaseDatos> abrir(const QString& ruta, const QString& clave);

    /// Creates a new encrypted file at `ruta` and runs `esquemaSql` in it
    /// (tools and tests only; the program never creates tables). An existing
    /// file is refused (3204).
    static void crearDesdeEsquema(const QString& ruta, const QString& clave, const QString& esquemaSql);

    /// Copies the closed file `origen` into the new file `destino`, encrypted
    /// with the same key and without free pages. `destino` must not exist
    /// (3204); a partial copy is removed when the copy fails. Takes the
    /// presence lock of `origen` exclusively for the copy itself: 3356 while
    /// any program (this one included, through any link) holds it, so a
    /// caller must not hold it either.
    static void compactar(const QString& origen, const QString& destino, const QString& clave);

    ~BaseDatos();
    BaseDatos(const BaseDatos&) = delete;
    BaseDatos& operator=(const BaseDatos&) = delete;

    const QString& ruta() const { return m_ruta; }

    /// How long this connection waits for another workstation's lock, in
    /// ms: tiempoEspera() when it was opened, until set otherwise.
    int esperaConexion() const;
    void fijarEsperaConexion(int ms);

    /// Runs a SELECT and reads all of its rows into a forward-only result set.
    Recordset consulta(const QString& sql, const QVariantList& valores = {});
    /// Runs one action statement; the number of rows it changed.
    qint64 ejecutar(const QString& sql, const QVariantList& valores = {});
    /// Runs several statements separated by ";" without values (scripts).
    void ejecutarScript(const QString& sql);
    /// Row id of the last INSERT on this connection (counter columns).
    qint64 ultimoId() const;

    /// One action statement prepared once and run many times (a long run of
    /// saves), its values bound in their final types: no list of values and
    /// no look-up of the text per run. It binds and runs as `ejecutar` does
    /// (an empty text is "", not NULL; the same busy wait, the same errors)
    /// and is reset, its values cleared, after every run. It is finalized
    /// when destroyed or when its connection closes, whichever comes first;
    /// once the connection is closed it refuses to run.
    class Sentencia {
    public:
        ~Sentencia();
        Sentencia(const Sentencia&) = delete;
        Sentencia& operator=(const Sentencia&) = delete;

        /// Values by position, from 1.
        void enlazar(int n, qint64 valor);
        void enlazar(int n, double valor);
        void enlazar(int n, QStringView texto);
        void enlazarNulo(int n);
        /// Runs the statement with the values bound; the rows it changed.
        qint64 ejecutar();

    private:
        friend class BaseDatos;
        Sentencia(BaseDatos* bd, sqlite3_stmt* st, QString sql);
        void limpiar();
        void comprobar(int rc);
        void enlazado(int n);

        BaseDatos* m_bd;
        sqlite3_stmt* m_st;
        QString m_sql;
        QList<QByteArray> m_textos;   // the bound texts, held until bound again
        std::vector<bool> m_enlazados; // the values bound for the next run
    };
    /// `sql` prepared as `ejecutar` prepares it (one statement only), held
    /// until the object is destroyed.
    std::unique_ptr<Sentencia> sentencia(const QString& sql);

    /// Writes `datos` into the long binary column of one row, TamanoTrozo
    /// bytes at a time (the last piece shorter). `fila` is the row id, i.e.
    /// the INTEGER PRIMARY KEY of the table. Table and column are names from
    /// code, never from outside. A missing row fails with 3021.
    void escribirBinario(const QString& tabla, const QString& columna, qint64 fila, const QByteArray& datos);
    /// Reads a long binary column TamanoTrozo bytes at a time; Null is an
    /// invalid QVariant, a zero-length blob an empty QByteArray.
    QVariant leerBinario(const QString& tabla, const QString& columna, qint64 fila);

    /// Hands the first `longitud` bytes of a long binary column of one row
    /// to `trozo`, TamanoTrozo bytes at a time, without reading the rest:
    /// never more than one piece is held. Fewer stored bytes than
    /// `longitud` fail with 3021, as a missing row does.
    void leerBinarioEnTrozos(const QString& tabla, const QString& columna, qint64 fila, qint64 longitud,
                             const std::function<void(const QByteArray&)>& trozo);

    /// The bytes a long binary column of one row holds, read from the row's
    /// header without reading the field; 0 for Null or an empty field, -1
    /// when there is no such row.
    qint64 longitudBinario(const QString& tabla, const QString& columna, qint64 fila);

    /// True while a transaction is open on the connection.
    bool enTransaccion() const;
    /// Transaction levels opened through abrirNivel and not ended yet.
    int nivelesAbiertos() const { return m_profundidad; }

    /// Nesting of transactions, for guards such as TransaccionBD: the
    /// outermost level runs BEGIN IMMEDIATE, inner ones a SAVEPOINT. Levels
    /// end in reverse order of opening.
    int abrirNivel();
    /// Makes the statements of `nivel` permanent (or hands them to the level
    /// around it).
    void confirmarNivel(int nivel);
    /// Undoes the statements of `nivel`; nothing when the engine already
    /// rolled the transaction back by itself.
    void deshacerNivel(int nivel);

    /// Whether opening keeps the keys it derives (false once the library was
    /// seen to derive them otherwise).
    static bool clavesGuardadas();

private:

    BaseDatos(sqlite3* db, QString ruta);
    enum class Modo { Existente, Nueva, ParaCopiar };
    static std::unique_ptr<BaseDatos> conectar(const QString& ruta, const QString& clave, Modo modo, bool derivar = true);

    /// Steps the bound statement `st` (its text `sql`) to its end, waiting
    /// on a busy file as the text allows; the rows it changed.
    qint64 correr(sqlite3_stmt* st, const QString& sql);
    sqlite3_stmt* preparar(const QString& sql);
    void devolver(sqlite3_stmt* st, const QString& sql);
    void enlazar(sqlite3_stmt* st, const QVariantList& valores);
    [[noreturn]] void fallar(int codigo) const;
    bool repetible(const QString& sql) const;

    sqlite3* m_db = nullptr;
    QString m_ruta;
    std::unique_ptr<QCollator> m_colacion;
    QHash<QString, sqlite3_stmt*> m_sentencias; // prepared once, reused
    QList<Sentencia*> m_retenidas;             // held by their users, finalized at the latest here
    int m_profundidad = 0;                     // open transaction levels
    std::unique_ptr<std::pair<int, QElapsedTimer>> m_espera; // ms to wait, and since when
};
