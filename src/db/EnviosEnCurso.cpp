/*
 * Keeps a journal of sends, one row per token, in the table EnviosEnCurso of the database itself,
 * and the database's own place in the one-row table LugarBD. A row is inserted, claimed by a
 * process, updated column by column under that claim, and then removed or marked. The claim and
 * the stage are tested in the WHERE of the very statement that writes, so the count of changed
 * rows tells whether the claim still held. Tables that lack newer columns are read with blanks in
 * their place and altered when a write needs those columns. Files and folders are recognised by an
 * identity text taken from statx, which is compared as a whole.
 */
#include "EnviosEnCurso.h"

#include "BaseDatos.h"
#include "TransaccionBD.h"

#include <QFile>
#include <QVariantList>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The columns after Token, in the order every statement binds them.
const QStringList& columnas()
{
    // A position here is also the position in valores(), so the two lists change together. A new
    // column needs its place in both, in the CREATE TABLE of crearTabla and in filas(), and in
    // anadidas() if existing tables may lack it.
    static const QStringList c{
        QStringLiteral("Fecha"),        QStringLiteral("IdHistorico"),    QStringLiteral("Remesas"),
        QStringLiteral("Descripciones"), QStringLiteral("Maquina"),       QStringLiteral("IdentidadBD"),
        QStringLiteral("RutaBD"),       QStringLiteral("Temporal"),       QStringLiteral("TemporalId"),
        QStringLiteral("TemporalCopia"), QStringLiteral("CopiaId"),        QStringLiteral("Huella"),
        QStringLiteral("Copia"),        QStringLiteral("CarpetaCopia"),   QStringLiteral("RaizCopia"),
        QStringLiteral("ExtensionCopia"), QStringLiteral("Carpeta"),      QStringLiteral("Raiz"),
        QStringLiteral("Extension"),    QStringLiteral("Elegido"),        QStringLiteral("Sustituible"),
        QStringLiteral("Envio"),        QStringLiteral("Etapa"),          QStringLiteral("Motivo"),
        QStringLiteral("Reclamado"),    QStringLiteral("IdBD"),           QStringLiteral("IdCarpeta"),
        QStringLiteral("IdCarpetaCopia"), QStringLiteral("Equipo"),    QStringLiteral("CopiaEn"),
        QStringLiteral("ApartadoDicho"), QStringLiteral("Intento"), QStringLiteral("CompletadoEn"),
    };
    return c;
}

// Gives one value per name in columnas(), in that order and without the token, which each
// statement binds at its own end.
QVariantList valores(const EnviosEnCurso::Fila& f)
{
    // The lists are stored as one text: remesas {"12", "15"} becomes "12,15", and descriptions are
    // parted by line breaks. filas() splits at the same characters and drops empty pieces, so an
    // element must not contain its separator, and an empty one does not come back.
    return {f.fecha.toString(Qt::ISODate),
            f.historico,
            f.remesas.join(QLatin1Char(',')),
            f.descripciones.join(QLatin1Char('\n')),
            f.maquina,
            f.identidadBD,
            f.rutaBD,
            f.temporal,
            f.temporalId,
            f.temporalCopia,
            f.copiaId,
            f.huella,
            f.copia,
            f.carpetaCopia,
            f.raizCopia,
            f.extensionCopia,
            f.carpeta,
            f.raiz,
            f.extension,
            qint64(f.elegido ? 1 : 0),
            f.sustituible,
            f.envio,
            f.etapa,
            f.motivo,
            f.reclamado,
            f.idBD,
            f.idCarpeta,
            f.idCarpetaCopia,
            f.equipo,
            f.copiaEn,
            f.apartadoDicho,
            f.intento,
            f.completadoEn};
}

// The columns later builds added: a table made by an earlier build lacks
// them until a send or a recovery adds them.
const QStringList& anadidas()
{
    // Each name must also stand in columnas(), because seleccion() looks up its position there.
    // crearTabla() adds them all as TEXT without a default, so older rows hold NULL in them.
    static const QStringList c{QStringLiteral("IdBD"), QStringLiteral("IdCarpeta"), QStringLiteral("IdCarpetaCopia"),
                               QStringLiteral("Equipo"), QStringLiteral("CopiaEn"), QStringLiteral("ApartadoDicho"),
                               QStringLiteral("Intento"), QStringLiteral("CompletadoEn")};
    return c;
}

/// The added columns the journal lacks.
QStringList sinColumnas(BaseDatos& bd)
{
    QStringList faltan = anadidas();
    for (Recordset rs = bd.consulta(QStringLiteral("PRAGMA table_info(EnviosEnCurso)")); !rs.Eof(); rs.MoveNext())
        faltan.removeAll(rs.value(QStringLiteral("name")).toString());
    return faltan;
}

// NULL comes out as an empty text, so a row older than a column reads like one whose column is
// blank.
QString texto(const Recordset& rs, const QString& columna) { return rs.value(columna).toString(); }

} // namespace

bool EnviosEnCurso::hayTabla(BaseDatos& bd)
{
    // An aggregate without GROUP BY yields exactly one row, so value(0) can be read without
    // testing Eof().
    return bd.consulta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'EnviosEnCurso'"))
               .value(0)
               .toLongLong()
           > 0;
}

void EnviosEnCurso::crearTabla(BaseDatos& bd)
{
    bd.ejecutar(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS EnviosEnCurso (Token TEXT PRIMARY KEY NOT NULL, Fecha TEXT, IdHistorico INTEGER, "
        "Remesas TEXT, Descripciones TEXT, Maquina TEXT, IdentidadBD TEXT, RutaBD TEXT, Temporal TEXT, "
        "TemporalId TEXT, TemporalCopia TEXT, CopiaId TEXT, Huella TEXT, Copia TEXT, CarpetaCopia TEXT, "
        "RaizCopia TEXT, ExtensionCopia TEXT, Carpeta TEXT, Raiz TEXT, Extension TEXT, Elegido INTEGER, "
        "Sustituible TEXT, Envio TEXT, Etapa TEXT, Motivo TEXT, Reclamado TEXT, IdBD TEXT, IdCarpeta TEXT, "
        "IdCarpetaCopia TEXT, Equipo TEXT, CopiaEn TEXT, ApartadoDicho TEXT, Intento TEXT, CompletadoEn TEXT)"));
    // Does nothing for a table just created, which has every column. A column name cannot be bound
    // with "?", so it is pasted into the text; it comes from anadidas(), not from data.
    for (const QString& c : sinColumnas(bd))
        bd.ejecutar(QStringLiteral("ALTER TABLE EnviosEnCurso ADD COLUMN %1 TEXT").arg(c));
}

void EnviosEnCurso::insertar(BaseDatos& bd, const Fila& fila)
{
    // The first "?" is the token and one more follows for each name in columnas(), matching the
    // token put before valores(). Token is the primary key, so a repeated one fails with 3022 and
    // leaves the existing row alone.
    bd.ejecutar(QStringLiteral("INSERT INTO EnviosEnCurso (Token, %1) VALUES (?%2)")
                    .arg(columnas().join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columnas().size())),
                QVariantList{fila.token} + valores(fila));
}

namespace {

// The reverse of valores(). Columns are fetched by name, so the result set must carry every name
// in columnas() and Token, which seleccion() ensures.
std::vector<EnviosEnCurso::Fila> filas(Recordset rs)
{
    std::vector<EnviosEnCurso::Fila> filas;
    for (; !rs.Eof(); rs.MoveNext()) {
        EnviosEnCurso::Fila f;
        f.token = texto(rs, QStringLiteral("Token"));
        f.fecha = QDate::fromString(texto(rs, QStringLiteral("Fecha")), Qt::ISODate);
        f.historico = rs.value(QStringLiteral("IdHistorico")).toLongLong();
        f.remesas = texto(rs, QStringLiteral("Remesas")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        f.descripciones = texto(rs, QStringLiteral("Descripciones")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.maquina = texto(rs, QStringLiteral("Maquina"));
        f.identidadBD = texto(rs, QStringLiteral("IdentidadBD"));
        f.rutaBD = texto(rs, QStringLiteral("RutaBD"));
        f.temporal = texto(rs, QStringLiteral("Temporal"));
        f.temporalId = texto(rs, QStringLiteral("TemporalId"));
        f.temporalCopia = texto(rs, QStringLiteral("TemporalCopia"));
        f.copiaId = texto(rs, QStringLiteral("CopiaId"));
        f.huella = texto(rs, QStringLiteral("Huella"));
        f.copia = texto(rs, QStringLiteral("Copia"));
        f.carpetaCopia = texto(rs, QStringLiteral("CarpetaCopia"));
        f.raizCopia = texto(rs, QStringLiteral("RaizCopia"));
        f.extensionCopia = texto(rs, QStringLiteral("ExtensionCopia"));
        f.carpeta = texto(rs, QStringLiteral("Carpeta"));
        f.raiz = texto(rs, QStringLiteral("Raiz"));
        f.extension = texto(rs, QStringLiteral("Extension"));
        f.elegido = rs.value(QStringLiteral("Elegido")).toLongLong() != 0;
        f.sustituible = texto(rs, QStringLiteral("Sustituible"));
        f.envio = texto(rs, QStringLiteral("Envio"));
        f.etapa = texto(rs, QStringLiteral("Etapa"));
        f.motivo = texto(rs, QStringLiteral("Motivo"));
        f.reclamado = texto(rs, QStringLiteral("Reclamado"));
        f.idBD = texto(rs, QStringLiteral("IdBD"));
        f.idCarpeta = texto(rs, QStringLiteral("IdCarpeta"));
        f.idCarpetaCopia = texto(rs, QStringLiteral("IdCarpetaCopia"));
        f.equipo = texto(rs, QStringLiteral("Equipo"));
        f.copiaEn = texto(rs, QStringLiteral("CopiaEn"));
        f.apartadoDicho = texto(rs, QStringLiteral("ApartadoDicho"));
        f.intento = texto(rs, QStringLiteral("Intento"));
        f.completadoEn = texto(rs, QStringLiteral("CompletadoEn"));
        filas.push_back(std::move(f));
    }
    return filas;
}

QString seleccion(BaseDatos& bd)
{
    // Reading does not alter the table: a missing column is replaced in its own position, for
    // example CopiaEn by "'' AS CopiaEn", and filas() still finds it by name.
    QStringList c = columnas();
    for (const QString& falta : sinColumnas(bd))
        c[c.indexOf(falta)] = QStringLiteral("'' AS %1").arg(falta);
    return QStringLiteral("SELECT Token, %1 FROM EnviosEnCurso").arg(c.join(QStringLiteral(", ")));
}

} // namespace

std::vector<EnviosEnCurso::Fila> EnviosEnCurso::leer(BaseDatos& bd)
{
    if (!hayTabla(bd))
        return {};
    // The table has a text key and so keeps a separate rowid, which grows with each insert: rows
    // come in the order they were inserted.
    return filas(bd.consulta(seleccion(bd) + QStringLiteral(" ORDER BY rowid")));
}

std::optional<EnviosEnCurso::Fila> EnviosEnCurso::leer(BaseDatos& bd, const QString& token)
{
    // The table must exist here, since there is no test with hayTabla() as in the reading of all
    // rows. The primary key allows one row at most.
    std::vector<Fila> f = filas(bd.consulta(seleccion(bd) + QStringLiteral(" WHERE Token = ?"), {token}));
    if (f.empty())
        return std::nullopt;
    return std::move(f.front());
}

// Overwrites every column but the token, whoever holds the claim and whatever the stage. It is
// false when no row has the token; the overload with a process is the one that respects claims.
bool EnviosEnCurso::guardar(BaseDatos& bd, const Fila& fila)
{
    if (!sinColumnas(bd).isEmpty())
        crearTabla(bd);
    // The separator closes each assignment but the last, which the text itself closes: "Fecha = ?,
    // IdHistorico = ?, ... CompletadoEn = ?". The token is therefore bound last.
    return bd.ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET %1 = ? WHERE Token = ?")
                           .arg(columnas().join(QStringLiteral(" = ?, "))),
                       valores(fila) + QVariantList{fila.token})
           > 0;
}

namespace {
// The condition under which a row is its claim's own.
const QString kDeSuProceso =
    QStringLiteral(" WHERE Token = ? AND IFNULL(Reclamado, '') = ? AND IFNULL(Etapa, '') <> ?");
} // namespace

EnviosEnCurso::Estado EnviosEnCurso::estado(BaseDatos& bd, const QString& token, const QString& proceso)
{
    Recordset rs = bd.consulta(QStringLiteral("SELECT IFNULL(Etapa, ''), IFNULL(Reclamado, '') FROM EnviosEnCurso "
                                              "WHERE Token = ?"),
                               {token});
    if (rs.Eof())
        return Estado::Ausente;
    // The mark is tested before the claim because marcar() empties Reclamado: compared first, a
    // marked row would pass for the caller's own if proceso were empty.
    if (rs.value(0).toString() == QLatin1String(kMarcado))
        return Estado::Marcada;
    return rs.value(1).toString() == proceso ? Estado::Suya : Estado::Ajena;
}

// Writes just the columns named in cambiadas, and only while proceso holds the row and it is not
// marked. Suya means the write was done; any other result tells why nothing was written. With no
// columns named it merely reports the state.
EnviosEnCurso::Estado EnviosEnCurso::guardar(BaseDatos& bd, const Fila& fila, const QStringList& cambiadas,
                                            const QString& proceso)
{
    if (cambiadas.isEmpty())
        return estado(bd, fila.token, proceso);
    // A table an earlier build made gets a column it lacks when first written.
    if (std::any_of(cambiadas.cbegin(), cambiadas.cend(), [](const QString& c) { return anadidas().contains(c); })
        && !sinColumnas(bd).isEmpty())
        crearTabla(bd);
    // All values are built and the wanted ones picked by position: for "Etapa" and "Motivo" the
    // text is "Etapa = ?, Motivo = ?" with elements 22 and 23, counted from 0.
    const QVariantList todos = valores(fila);
    QStringList asignaciones;
    QVariantList v;
    for (const QString& c : cambiadas) {
        const qsizetype i = columnas().indexOf(c);
        // Names must be spelled as in columnas(). Token is not among them, so the key cannot be
        // changed this way.
        Q_ASSERT(i >= 0);
        asignaciones << c + QStringLiteral(" = ?");
        v << todos.at(i);
    }
    // These fill the three placeholders of kDeSuProceso in its order: token, claim, excluded
    // stage. IFNULL there makes a NULL claim equal to an empty one and keeps rows with a NULL
    // stage, which a bare "<>" would drop.
    v << fila.token << proceso << QString::fromLatin1(kMarcado);
    const QString sentencia =
        QStringLiteral("UPDATE EnviosEnCurso SET ") + asignaciones.join(QStringLiteral(", ")) + kDeSuProceso;
    if (bd.ejecutar(sentencia, v) > 0)
        return Estado::Suya;
    // This is a second statement, so the row may have changed since the update. If it now looks
    // like the caller's own, Ausente is returned instead, so that Suya keeps meaning that the
    // write happened.
    const Estado e = estado(bd, fila.token, proceso);
    return e == Estado::Suya ? Estado::Ausente : e;
}

// Deletes under the same condition as the claimed guardar(), with the same results: Suya means the
// row was deleted by this call.
EnviosEnCurso::Estado EnviosEnCurso::quitar(BaseDatos& bd, const QString& token, const QString& proceso)
{
    if (bd.ejecutar(QStringLiteral("DELETE FROM EnviosEnCurso") + kDeSuProceso,
                    {token, proceso, QString::fromLatin1(kMarcado)})
        > 0)
        return Estado::Suya;
    const Estado e = estado(bd, token, proceso);
    return e == Estado::Suya ? Estado::Ausente : e;
}

// Compares and swaps in one statement: antes is the claim the caller last saw, empty for none. If
// two processes both saw "" and claim in turn, the first changes the row and gets true; the second
// no longer matches "" and gets false.
bool EnviosEnCurso::reclamar(BaseDatos& bd, const QString& token, const QString& antes, const QString& proceso)
{
    return bd.ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ? WHERE Token = ? AND IFNULL(Reclamado, '') = ? "
                                     "AND IFNULL(Etapa, '') <> ?"),
                       {proceso, token, antes, QString::fromLatin1(kMarcado)})
           > 0;
}

// Moves a row to the marked stage and gives up its claim at once, provided the claim is still
// reclamado. Rows already marked or completed are refused with false, so a first motivo is not
// overwritten. Afterwards reclamar(), quitar() and the claimed guardar() no longer match the row.
bool EnviosEnCurso::marcar(BaseDatos& bd, const QString& token, const QString& reclamado, const QString& motivo,
                           const QString& copiaEn)
{
    // CopiaEn is one of the added columns, and the UPDATE would not even prepare on a table
    // without it.
    if (!sinColumnas(bd).isEmpty())
        crearTabla(bd);
    return bd.ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Etapa = ?, Motivo = ?, Reclamado = '', CopiaEn = ? "
                                     "WHERE Token = ? AND IFNULL(Reclamado, '') = ? AND IFNULL(Etapa, '') NOT IN (?, ?)"),
                       {QString::fromLatin1(kMarcado), motivo, copiaEn, token, reclamado, QString::fromLatin1(kMarcado),
                        QString::fromLatin1(kCompletado)})
           > 0;
}

void EnviosEnCurso::borrar(BaseDatos& bd, const QString& token)
{
    // Asks for neither claim nor stage, so it also removes marked rows, which quitar() leaves. An
    // unknown token changes nothing.
    bd.ejecutar(QStringLiteral("DELETE FROM EnviosEnCurso WHERE Token = ?"), {token});
}

void EnviosEnCurso::anotarApartadoDicho(BaseDatos& bd, const QString& token, const QString& ruta)
{
    if (!sinColumnas(bd).isEmpty())
        crearTabla(bd);
    // Only a marked row takes the note; for another stage, or an unknown token, nothing is written
    // and the caller is not told.
    bd.ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET ApartadoDicho = ? WHERE Token = ? AND Etapa = ?"),
                {ruta, token, QString::fromLatin1(kMarcado)});
}

QStringList EnviosEnCurso::copiasMarcadas(BaseDatos& bd)
{
    QStringList copias;
    if (!hayTabla(bd))
        return copias;
    // Gives one entry per marked row, repeats included, and an empty text where Copia is NULL.
    for (Recordset rs = bd.consulta(QStringLiteral("SELECT Copia FROM EnviosEnCurso WHERE Etapa = ?"),
                                    {QString::fromLatin1(kMarcado)});
         !rs.Eof(); rs.MoveNext())
        copias << rs.value(0).toString();
    return copias;
}

namespace {
bool hayLugar(BaseDatos& bd, const QString& esquema)
{
    // A schema name cannot be bound either, so it is quoted as an identifier with its inner quotes
    // doubled: a"b is written "a""b".
    QString cita = esquema;
    cita.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return bd.consulta(QStringLiteral("SELECT count(*) FROM \"%1\".sqlite_master WHERE type = 'table' AND name = 'LugarBD'")
                           .arg(cita))
               .value(0)
               .toLongLong()
           > 0;
}
} // namespace

std::optional<EnviosEnCurso::Lugar> EnviosEnCurso::lugar(BaseDatos& bd)
{
    // No table, no row and an empty IdBD all give the same answer: the database has no place
    // noted.
    if (!hayLugar(bd, QStringLiteral("main")))
        return std::nullopt;
    Recordset rs = bd.consulta(QStringLiteral("SELECT IdBD, Maquina, IdentidadBD, RutaBD FROM LugarBD WHERE Clave = 1"));
    if (rs.Eof() || texto(rs, QStringLiteral("IdBD")).isEmpty())
        return std::nullopt;
    return Lugar{texto(rs, QStringLiteral("IdBD")), texto(rs, QStringLiteral("Maquina")),
                 texto(rs, QStringLiteral("IdentidadBD")), texto(rs, QStringLiteral("RutaBD"))};
}

void EnviosEnCurso::fijarLugar(BaseDatos& bd, const Lugar& lugar)
{
    // The CHECK together with the primary key limits the table to one row, so the INSERT OR
    // REPLACE below replaces the whole previous place.
    bd.ejecutar(QStringLiteral("CREATE TABLE IF NOT EXISTS LugarBD (Clave INTEGER PRIMARY KEY NOT NULL CHECK (Clave = 1), "
                               "IdBD TEXT NOT NULL, Maquina TEXT, IdentidadBD TEXT, RutaBD TEXT)"));
    bd.ejecutar(QStringLiteral("INSERT OR REPLACE INTO LugarBD (Clave, IdBD, Maquina, IdentidadBD, RutaBD) "
                               "VALUES (1, ?, ?, ?, ?)"),
                {lugar.id, lugar.maquina, lugar.identidad, lugar.ruta});
}

void EnviosEnCurso::renovarId(BaseDatos& bd, const Lugar& lugar, const QString& anterior)
{
    // The new id goes into LugarBD and into the journal within one transaction, so that rows are
    // not left under an id the database no longer has. Rows with an id other than anterior keep
    // it.
    TransaccionBD t(&bd);
    fijarLugar(bd, lugar);
    if (hayTabla(bd))
        bd.ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET IdBD = ? WHERE IdBD = ?"), {lugar.id, anterior});
    t.commit();
}

void EnviosEnCurso::mudar(BaseDatos& bd, const QString& esquema, const QString& actual, const QString& identidad,
                         const QString& ruta)
{
    // A schema without the table has no place to correct, and none is created for it.
    if (!hayLugar(bd, esquema))
        return;
    QString cita = esquema;
    cita.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // A copy keeps the original's place until its recovery sees the
    // original there; noting its own would make it the database.
    Recordset rs = bd.consulta(QStringLiteral("SELECT RutaBD FROM \"%1\".LugarBD").arg(cita));
    const QString antes = rs.Eof() ? QString() : texto(rs, QStringLiteral("RutaBD"));
    if (!antes.isEmpty() && antes != ruta) {
        // If /a/x.db is noted and ruta is /b/x.db, the note stays while /a/x.db exists and is a
        // different file from actual. It is rewritten when nothing can be read at /a/x.db, or when
        // both paths give the same identity. An unreadable actual counts as different.
        const QString alli = identidadFichero(antes);
        if (!alli.isEmpty() && alli != identidadFichero(actual))
            return;
    }
    // No WHERE is needed with a single row. IdBD and Maquina are left as they were.
    bd.ejecutar(QStringLiteral("UPDATE \"%1\".LugarBD SET IdentidadBD = ?, RutaBD = ?").arg(cita), {identidad, ruta});
}

namespace {
EnviosEnCurso::TraducirIdentidad& traduccion()
{
    static EnviosEnCurso::TraducirIdentidad t;
    return t;
}
} // namespace

void EnviosEnCurso::fijarIdentidadLeida(TraducirIdentidad traducir)
{
    // One function serves the whole program, and every identity read from now on passes through
    // it. Identities stored earlier are not translated, and an empty function restores the plain
    // reading.
    traduccion() = std::move(traducir);
}

namespace {
/// The identity statx(2) reads of `ruta` from `carpeta` with `opciones`, as
/// the stand-in gives it; "" when it cannot be read, or, for `soloCarpetas`,
/// is no folder's.
QString leerIdentidad(int carpeta, const char* ruta, int opciones, bool soloCarpetas)
{
    struct statx st;
    if (::statx(carpeta, ruta, opciones, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0
        || (soloCarpetas && !S_ISDIR(st.stx_mode)))
        return QString();
    // A filesystem that reports no birth time leaves the bit out of the mask, and 0 is used.
    // Otherwise seconds and nanoseconds make one number: 1700000000 s and 5 ns give
    // 1700000000000000005. It tells apart two files that had the same inode number one after the
    // other.
    const qint64 nacimiento =
        (st.stx_mask & STATX_BTIME) ? qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec : 0;
    // Device 8:1, inode 131 and no birth time read "2049:131:0". Identities are stored in the
    // database and compared as text, so a change of format would make the stored ones stop
    // matching.
    const QString leida = QStringLiteral("%1:%2:%3")
                              .arg(quint64(makedev(st.stx_dev_major, st.stx_dev_minor)))
                              .arg(quint64(st.stx_ino))
                              .arg(nacimiento);
    return traduccion() ? traduccion()(leida) : leida;
}
} // namespace

QString EnviosEnCurso::identidadFichero(const QString& ruta)
{
    // A symbolic link is not followed: the identity is the link's own, not its target's.
    return leerIdentidad(AT_FDCWD, QFile::encodeName(ruta).constData(), AT_SYMLINK_NOFOLLOW, false);
}

QString EnviosEnCurso::identidadCarpeta(const QString& carpeta)
{
    if (carpeta.trimmed().isEmpty())
        return QString();
    // Links are followed here, so a folder reached through a link has the identity of the real
    // one. Something that is not a folder gives an empty text.
    return leerIdentidad(AT_FDCWD, QFile::encodeName(carpeta).constData(), 0, true);
}

QString EnviosEnCurso::identidadAbierto(int fd)
{
    // With AT_EMPTY_PATH the empty path means the descriptor itself, so the answer concerns the
    // open file even if its name has since been removed or given to another file.
    return leerIdentidad(fd, "", AT_EMPTY_PATH, false);
}

QStringList EnviosEnCurso::remesasEnCurso(BaseDatos& bd)
{
    QStringList remesas;
    if (!hayTabla(bd))
        return remesas;
    // IFNULL keeps rows without a stage, since NULL NOT IN (...) is not true and would drop them.
    // Rows holding "12,15" and "15" give 12, 15, 15: repeats between rows are kept.
    for (Recordset rs = bd.consulta(
             QStringLiteral("SELECT Remesas FROM EnviosEnCurso WHERE IFNULL(Etapa, '') NOT IN (?, ?)"),
             {QString::fromLatin1(kMarcado), QString::fromLatin1(kCompletado)});
         !rs.Eof(); rs.MoveNext())
        remesas << texto(rs, QStringLiteral("Remesas")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return remesas;
}
