#pragma once

#include "DocumentoExistente.h"

#include <QHash>
#include <QSet>
#include <QString>

/// The database look-ups of the document rules, answered for a whole bag
/// of documents read at once: the duplicate of every document that has an
/// account and a number (one query), the states and customers the bag's own
/// read delivered, and each other customer asked once. A look-up for a
/// document or value it holds no answer for is made as the rules make it,
/// so a check through it gives what the check of each row alone gives.
class ConsultasBolsa {
public:
    /// Reads the duplicates of the documents of the company's remittance
    /// `dblIdRemesa` (the data layer's failures pass on).
    explicit ConsultasBolsa(double dblIdRemesa);

    /// As CTalonesDB::GetDocumentoExistente(cuenta, numDoc, idTalon).
    DocumentoExistente duplicado(const QString& cuenta, const QString& numDoc, const QString& idTalon) const;
    /// As CClientesDB::blnExisteCliente(codigo).
    bool existeCliente(const QString& codigo);
    /// As CTalonesDB::GetEstadoTalon(id).
    qint16 estadoTalon(double id) const;

    /// The bag's read delivered document `id` in state `estado`.
    void anotarEstado(qint64 id, qint16 estado) { m_estados.insert(id, estado); }
    /// Document `id` was given state `estado` after the read: the duplicates
    /// read for the documents of its account and number no longer hold.
    void cambiarEstado(qint64 id, qint16 estado);
    /// The bag's read delivered customer `codigo` from the customers' table.
    void anotarCliente(const QString& codigo) { m_clientes.insert(codigo, true); }

private:
    struct Duplicado {
        QString cuenta;
        QString numDoc;
        DocumentoExistente documento;
    };
    static QString clave(const QString& cuenta, const QString& numDoc);

    QHash<qint64, Duplicado> m_duplicados;
    /// The documents read, by account and number without regard to case;
    /// made at the first change of state.
    QMultiHash<QString, qint64> m_porClave;
    bool m_indexado = false;
    QHash<qint64, qint16> m_estados;
    QHash<QString, bool> m_clientes;
};
