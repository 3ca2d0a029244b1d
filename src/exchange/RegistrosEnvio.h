#pragma once

#include "Importe.h"

#include <QDate>
#include <QString>

// The in-memory records through which every record of the send file passes
// between the file and the database. An empty field is "", a zero amount, an
// invalid (null) date or false. Amounts are whole cents.

/// The remittance of the current block.
struct tRemesaEnvio {
    QString Idordenante;
    QString Descripcion;
    QDate FAlta;
    QDate FEmision;
    QString IdTipo;
    QString Referencia16;
    QString Referencia12;
    ::Importe Importe;
};

/// The company and the account of the send.
struct tOrdenanteEnvio {
    QString strIdOrdenante;
    QString strNombre;
    QString strPlaza;
    QString strNumero;
    QString strLocalidad;
    QString strNombreRepresentante;
    QString strDomicilioRepresentante;
    bool intImportada = false;
    QString IBAN;
    QString strEntidad;
    QString strOficina;
    QString strDC;
    QString strNumCuenta;
    QString strDescCuenta;
    QString strAliasCuenta;
};

/// The drawer of the current document and his account.
struct tBenefEnvio {
    QString idCliente;
    QString NombreCli;
    QString RefCli;
    QString Telefono;
    QString Movil;
    QString Email;
    QString IBAN;
    QString strEntidad;
    QString strOficina;
    QString strDC;
    QString strNumCuenta;
};

/// The current document.
struct tTalonEnvio {
    double IdTalon = 0;
    QString IdRemesa;
    QString IdCuenta;
    QString TipoDoc;
    QString CheckTipoDoc;
    QDate FecVto;
    ::Importe Importe;
    QString Referencia12;
    QString NumDoc;
    QString CheckNumDoc;
    qint16 Estado = 0;
    QString IndCobroTimbre;
};

/// One reference line of the current document.
struct tMultireferEnvio {
    double IdTalon = 0;
    qint32 Posicion = 0;
    QString NumFact;
    QString Concepto;
    ::Importe Importe;
    QString Signo;
};
