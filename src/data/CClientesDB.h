#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class BusquedasImportacion;
class SentenciasImportacion;

/// The customers (drawers of the documents, `Clientes`, shared by every
/// company) and their bank accounts (`Cuentas_Cliente`).
///
/// Records: `colCliente` (CodCliente, Nombre, Referencia, Telefono, Movil,
/// Email; the send-file import adds Cuenta and IBAN) and `colCuenta`
/// (CodCliente, Cuenta, IBAN). The code "GENERICO" (also written "GENÉRICO",
/// in any letter case) is the customer of documents without an identified
/// drawer: it keeps no personal data.
///
/// One account text may be held by several customers, one row each; "first"
/// and "last" row below mean the lowest and the highest key.
class CClientesDB : public CDatosBase {
public:
    /// Saves the customer with all five personal columns ("" gives Null).
    /// The record's generic code comes back as "GENERICO" with its personal
    /// items emptied. False when no row was written.
    bool UpdateCliente(Coleccion& colCliente);
    /// The customer-file save: a new customer with its name only, an
    /// existing one gets only its name.
    bool UpdateClienteFromFile(Coleccion& colCliente);
    /// The answer given beforehand for a record's customer `codigo` and
    /// account text `cuenta` that the customer `titular` holds now: true
    /// moves the row, false leaves it with its holder. None when the answer
    /// was given about another holder: the row is then neither moved nor
    /// given to the record, which keeps no account.
    using RespuestaCuenta =
        std::function<std::optional<bool>(const QString& codigo, const QString& cuenta, const QString& titular)>;

    /// The send-file save: the customer (an existing one gets only the items
    /// that are not blank), then its account. Result: the account key for
    /// the document, 0 when the record has no account.
    ///
    /// The customer's own row with the account text is taken first. When
    /// only another customer holds it, a generic record passes to that
    /// customer (its code comes back in the record); otherwise `respuesta`
    /// gives the answer, or without one the user is asked "Asociar Cuenta
    /// Cliente": Yes moves that row to the record's customer, No leaves it
    /// with its holder. Either way the result is that row's key, and the IBAN
    /// goes only to a row of the record's customer; an answer about another
    /// holder gives 0, the customer saved without the account.
    ///
    /// With `busquedas` (an import run's) the look-ups it knows are answered
    /// from it, and what is written is told to it; with `sentencias` the new
    /// customer and account rows go through the run's held statements.
    double UpdateClienteImport(Coleccion& colCliente, const RespuestaCuenta& respuesta = {},
                               BusquedasImportacion* busquedas = nullptr, SentenciasImportacion* sentencias = nullptr);
    /// The record of UpdateClienteImport as an import run builds it.
    struct ClienteImportado {
        QString codigo;
        QString nombre;
        QString referencia;
        QString telefono;
        QString movil;
        QString cuenta;
        QString iban;
        QString email;
    };
    /// UpdateClienteImport on the fields themselves, which the collection's
    /// form hands over: an import run saves through this one without
    /// building a collection. `cliente` is left as the collection would be.
    double UpdateClienteImport(ClienteImportado& cliente, const RespuestaCuenta& respuesta,
                               BusquedasImportacion* busquedas, SentenciasImportacion* sentencias);
    /// The other customer whose row UpdateClienteImport would ask about for
    /// this record (the record made ready as that save makes it); "" when
    /// it would ask nothing. Writes nothing.
    QString TitularCuentaImport(Coleccion& colCliente);
    /// The question "Asociar Cuenta Cliente" about moving `titular`'s row to
    /// `codigo`; true for Yes.
    static bool PreguntaAsociarCuenta(const QString& titular, const QString& codigo);
    /// Inserts the account of the record with its IBAN under a new key; 0
    /// when six attempts clashed.
    double InsertCuentaImport(Coleccion& ColCta, BusquedasImportacion* busquedas = nullptr,
                              SentenciasImportacion* sentencias = nullptr);
    /// The highest account key; 0 for an empty table.
    double GetMaxIdCuentaCliente();
    /// Key of the first row that holds the record's Cuenta for a customer
    /// other than its CodCliente; `strIdCliente` receives that customer.
    /// 0 and `strIdCliente` untouched when there is none.
    double dblExisteCuentaOtroCliente(Coleccion& colCuenta, QString& strIdCliente);
    /// The customer row only; the result is always 1.
    qint16 DeleteCliente(const QString& idCliente);
    /// codCliente, strNombre, strReferencia. With a beginning that is not
    /// blank, at most 100 customers whose name begins so.
    Recordset rsGetClientesLista(const QString& strlike = QString(), bool strordenNombre = false);
    bool blnExisteCliente(const QVariant& strCliente);
    /// True when a document uses any account of the customer.
    bool blnTieneTalonesCliente(const QString& strCliente);
    /// CodCuentaCliente, CuentaCliente, IBAN; no set at all for an empty code.
    Recordset GetCuentasCliente(const QString& strCodCliente);
    bool blnExisteCuenta(const QString& strCuenta);
    bool blnExisteCuentaCliente(const QString& strIdCliente, const QString& strIdCuenta);
    /// Without `strCuentaAntigua`: a new row for the record's customer (no
    /// IBAN). With it: that row of the customer gets the record's Cuenta.
    /// Result: the maximum plus 1 read at the attempt that wrote; 0 after six.
    double Updatecuenta(Coleccion& ColCta, const QString& strCuentaAntigua = QString());
    bool UpdateIdClienteCuenta(const QString& strIdCliente, double dblIdCuenta);
    /// Hands every row of the generic customer with this text to the customer.
    bool UpdateCuentaClienteGenerico(const QString& strCuenta, const QString& strCodCliente);
    bool UpdateIBAN(const QString& strIBAN, double dblIdCuenta);
    /// The customer's last row with the text; 0 when none.
    double ObtieneIdCuenta(const QString& idCliente, const QString& strCuenta);
    /// The holder of the last row with the text; "" when none.
    QString ObtieneIdClienteCuenta(const QString& strCta);
    QString strGetIdCliente(const QString& strNombre);
    QString strGetNombreCliente(const QString& strId);
    /// Every account row of the customer.
    bool blnDeleteCuentas(const QString& idCliente);
    /// The number of the customer's rows whose text is not empty.
    qint32 blnTieneCuentas(const QString& idCliente);
    bool blnTieneTalonesCuenta(double dblCodCuenta);
    bool blnDeleteCuenta(double dblCodCuenta);
    /// CodCliente, strNombre, strReferencia, strTlf, strMovil, strEmail.
    Recordset GetDatosCliente(const QString& strCodCliente);
    /// Every holder of the text: CodCliente, strNombre, strReferencia.
    Recordset GetClientesCuenta(const QString& strCuenta);
    /// As dblExisteCuentaOtroCliente with plain texts: `strIdCliente` holds
    /// the customer on entry and the other holder on return.
    double dblExisteCuentaOtroClienteAUTO(QString& strCCC, QString& strIdCliente);
    /// True when more than one row holds the text.
    bool blnVariosClientesCuenta(const QString& strCuenta);

    /// The ids of the documents DeleteTalonesCliente deletes.
    QList<double> IdsTalonesCliente(const QString& strIdCliente);
    /// The ids of the documents DeleteTalonesCuenta deletes.
    QList<double> IdsTalonesCuenta(double dblCodCuenta);
    /// The run company's documents on the customer's accounts, with their
    /// images, reference lines and import-log lines, in one transaction.
    bool DeleteTalonesCliente(const QString& strIdCliente);
    /// The same for the documents of one account row.
    bool DeleteTalonesCuenta(double dblCodCuenta);
    /// The whole customer delete in one transaction: the run company's
    /// documents, then the accounts, then the customer row (the generic
    /// customer keeps its row). Accounts that documents of other companies
    /// still use are kept, and so is then the customer: the result is false.
    bool DeleteClienteCompleto(const QString& strIdCliente);
    /// The account delete in one transaction: the run company's documents on
    /// it, then the row unless documents of other companies still use it
    /// (then the result is false).
    bool DeleteCuentaCompleta(double dblCodCuenta);

private:
    static void LimpiarClienteGenerico(Coleccion& colCliente);
    static void prepararGenerico(Coleccion& colCliente);
    /// InsertCuentaImport on the account's fields.
    double altaCuentaImport(const QString& cuenta, const QString& titular, const QString& iban,
                            BusquedasImportacion* busquedas, SentenciasImportacion* sentencias);

    ReintentoClave m_insertCuentaImport{AvisosChoque::InsertCuentaImport};
    ReintentoClave m_updatecuenta{AvisosChoque::Updatecuenta};
};
