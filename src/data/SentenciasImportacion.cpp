/*
 * Prepares each import statement on first use, keeps it in one slot per kind, and runs it so that
 * a duplicate key counts as no row written.
 */
#include "SentenciasImportacion.h"

#include "Failure.h"
#include "cConexion.h"

BaseDatos::Sentencia& SentenciasImportacion::de(Cual cual, const QString& sql)
{
    std::unique_ptr<BaseDatos::Sentencia>& s = m_sentencias[std::size_t(cual)];
    // A throw while preparing leaves the slot empty, so the next call tries again. Once it is
    // filled, `sql` is no longer looked at.
    if (!s)
        s = withSource("CConexion.Execute", [&] {
            if (!gdbDatos)
                throw Failure(ErrNum::ObjectNotSet, QStringLiteral("CConexion.Execute"),
                              QStringLiteral("Variable de objeto o de bloque With no establecida"));
            return gdbDatos->sentencia(sql);
        });
    return *s;
}

bool SentenciasImportacion::ejecutar(BaseDatos::Sentencia& sentencia)
{
    return withSource("CConexion.Execute", [&] {
        try {
            return sentencia.ejecutar() > 0;
        } catch (const Failure& f) {
            // As the connection's Execute: a refused duplicate writes no row.
            if (f.number() != ErrNum::DuplicateKey)
                throw;
            return false;
        }
    });
}
