#pragma once

#include <QString>

class BaseDatos;

/// Guard for statements that must all happen or none:
///
///     TransaccionBD t;          // the connection's database (gdbDatos)
///     gobjConexion->Execute(…);
///     gobjConexion->Execute(…);
///     t.commit();               // otherwise the destructor rolls back
///
/// The outermost guard runs BEGIN IMMEDIATE (the write lock is taken at once,
/// waiting up to the busy timeout; 3260 when another workstation keeps it).
/// A guard made while another is open becomes a SAVEPOINT, so nesting is
/// safe: an inner rollback undoes only its own statements, an inner commit
/// leaves them to the outer guard. Guards end in reverse order of creation.
/// With no database open the guard does nothing (the statements themselves
/// then fail as the connection says).
class TransaccionBD {
public:
    TransaccionBD();
    explicit TransaccionBD(BaseDatos* bd);
    ~TransaccionBD();
    TransaccionBD(const TransaccionBD&) = delete;
    TransaccionBD& operator=(const TransaccionBD&) = delete;

    /// Makes the statements since the guard was made permanent (or, for an
    /// inner guard, hands them to the outer one). A failed COMMIT raises and
    /// the destructor then rolls back.
    void commit();
    /// Undoes the statements now; the destructor then does nothing.
    void rollback();

    bool activa() const { return m_bd != nullptr && !m_terminada; }

private:
    BaseDatos* m_bd = nullptr;
    int m_nivel = 0;      // 1 = outermost
    bool m_terminada = false;
};
