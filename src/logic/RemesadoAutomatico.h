#pragma once

#include "Coleccion.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

/// The automatic distribution of the company's bag into new remittances:
/// the bag read once, the type rule, the work order, the grouping and the
/// distribution itself, all without a window.
///
/// A remittance is one run of documents with the same type and due-date
/// group: the documents already due go together into one remittance dated
/// today, each later due date makes its own remittance dated that day.
namespace RemesadoAutomatico {

/// One document of the bag as the load reads it (the erroneous grid's
/// columns and the work list's).
struct Documento {
    qint64 id = 0;
    QString cuenta;     // stored account, "" without one
    QString documento;  // number
    QString chkDoc;
    QString codDoc;
    QString ccDoc;
    qint64 centimos = 0;
    QDate vto;          // today when the document has none
    QString cobroTimbre;
    QString cliente;
    QString idCliente;
    qint64 idRemesa = 0;
    int estado = 0;
    QString tipo;       // by the type rule, "" without an account

    QString entidad() const { return cuenta.left(4); }
    /// A document that stops the distribution, listed for the clerk to
    /// correct or delete: one with incidences (states 3 and 4), or one that
    /// cannot go to the bank whatever its state (no account, amount 0).
    bool erroneo() const { return estado == 3 || estado == 4 || tipo.isEmpty() || centimos == 0; }
};

/// The bag with the totals delivered with it.
struct Bolsa {
    std::vector<Documento> documentos;  // in the read order
    qint64 totalDoc = 0;
    qint64 totalErr = 0;                // the erroneous documents
    qint64 importeTotal = 0;            // cents
};

/// A new remittance of the distribution.
struct Grupo {
    QString tipo;
    QDate fecha;                        // the remittance's date
    qint64 centimos = 0;                // declared amount: the sum of its documents
    std::vector<qint64> ids;            // its documents, in the work order
};

/// The threshold in cents (INI "Importe remesa truncable").
qint64 umbralCentimos();

/// Own bank "9163" up to and including the threshold "ZVT", above "ZVN";
/// any other entity "OET" / "OEN"; "" without an entity.
QString TipoRemesa(const QString& entidad, qint64 centimos, qint64 umbral = umbralCentimos());

/// Reads the company's bag (CTalonesCtrl::GetTalonesSR) and types every
/// document by the type rule.
Bolsa Cargar();

/// The work order: type "" first, then "ZVN", "ZVT", "OEN", "OET"; within a
/// type the oldest due date first; otherwise the read order is kept.
void Ordenar(std::vector<Documento>& documentos);

/// Groups documents already in the work order against `hoy`.
std::vector<Grupo> Agrupar(const std::vector<Documento>& ordenados, const QDate& hoy);

/// "Remesa automática n - <hoy> - <fecha>" in the run's date format.
QString Descripcion(int n, const QDate& hoy, const QDate& fecha);
/// The highest n of the company's descriptions "Remesa automática n - <hoy> - …"; 0 when none.
int UltimoNumeroDelDia(const QDate& hoy);

/// The remittance record of group number `n` (from 1).
Coleccion ColRemesa(const Grupo& grupo, int n, const QDate& hoy);

/// Creates the groups' remittances and moves their documents into them, in
/// one transaction: on any failure nothing stays done and the failure is
/// raised with its reason. The remittances are numbered on from the day's
/// highest, so that no description repeats within the company and type. `progreso` is told the number of documents
/// moved so far. The new remittances' ids, in group order.
std::vector<qint64> Remesar(const std::vector<Grupo>& grupos, const QDate& hoy,
                            const std::function<void(qint64)>& progreso = {});

} // namespace RemesadoAutomatico
