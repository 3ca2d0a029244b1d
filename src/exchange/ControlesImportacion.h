#pragma once

#include <QString>

/// The counters a send-file import shows in its window's labels.
struct ContadoresImportacion {
    qint32 OrdenanteImp = 0;
    qint32 OrdenanteRepetido = 0;
    qint32 OrdenanteError = 0;
    qint32 ClientesImp = 0;
    qint32 ClientesRepetidos = 0;
    qint32 ClientesErroneos = 0;
    qint32 TalonesImp = 0;
    qint32 TalonesErroneas = 0;
};

/// What a send-file import reaches of the window that runs it: the
/// incidence box `txtIncidencias`, the remittance name box `txtRemesa` and
/// the eight count labels. The import window implements it over its
/// controls; tests hand in a recorder.
class ControlesImportacion {
public:
    virtual ~ControlesImportacion() = default;

    /// Appends to the end of `txtIncidencias`.
    virtual void agregarIncidencias(const QString& texto) = 0;
    /// Replaces the text of `txtIncidencias`.
    virtual void fijarIncidencias(const QString& texto) = 0;
    /// The whole text of `txtIncidencias`.
    virtual QString incidencias() const = 0;
    /// The text of `txtRemesa`.
    virtual QString txtRemesa() const = 0;
    /// The captions of `LblOrdenanteImp` … `LblTalonesErroneas`.
    virtual void mostrarContadores(const ContadoresImportacion& contadores) = 0;
    /// The captions of `LblClientesImp`, `LblClientesRepetidos` and
    /// `LblClientesErroneos` alone (the customers-only import); a window
    /// without the others may show them all.
    virtual void mostrarContadoresClientes(qint32 imp, qint32 repetidos, qint32 erroneos)
    {
        mostrarContadores({.ClientesImp = imp, .ClientesRepetidos = repetidos, .ClientesErroneos = erroneos});
    }
};
