#pragma once

#include "Coleccion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;
class fpSpread;

/// The customers (drawers of the documents, shared by every company) and
/// their bank accounts: the customer and account lists, one customer shown
/// in a window's boxes, saves, deletes with their cascades, the holders of
/// one account and lookups by code, name and account. Holds nothing: every
/// member asks the data classes afresh. Failures pass with the source they
/// were raised with.
class CClientesCtrl {
public:
    /// One row of a customer grid (GridClientes).
    struct FilaCliente {
        QString codigo;     ///< column 1, the cell's value
        QString nombre;     ///< column 2, "" for Null
        QString referencia; ///< column 3, "" for Null
    };
    /// One row of a customer-account grid (GridCuentasCliente); locked.
    struct FilaCuentaCliente {
        QString cuenta; ///< column 1: the account with its middle dots, "" for Null
        QVariant clave; ///< column 2: IdCuentaCliente, the cell's value ("" for Null)
        QString iban;   ///< column 3, "" for Null
    };
    /// One holder of an account.
    struct TitularCuenta {
        QString codigo;
        QString nombre; ///< "" for Null
    };

    // Lists. -----------------------------------------------------------------

    /// The names for a grid cell's combo list: customers whose name begins
    /// with `strlike` (at most 100), or all when it is blank.
    QStringList NombresClientes(const QString& strlike = QString(), bool strOrden = false);
    /// The rows of a customer grid, as NombresClientes selects them.
    QList<FilaCliente> FilasClientes(const QString& strlike = QString(), bool blnordenombre = false);
    /// The rows of a customer's account grid; none at all (the grid keeps
    /// what it shows) for an empty code.
    std::optional<QList<FilaCuentaCliente>> FilasCuentasCliente(const QString& strCodCliente);
    /// The rows of the customer grid that lists an account's holders.
    QList<FilaCliente> FilasClientesCuenta(const QString& strCuenta);

    /// Appends NombresClientes to the combo list of cell (Col, Row), which the
    /// caller has made a combo cell. Always "".
    QString strGetDescClientes(fpSpread* spr, int Col, int Row, const QString& strlike = QString(),
                               bool strOrden = false);
    /// Refills the grid with FilasClientes (GridClientes); cells stay unlocked.
    /// `blnCifNif` is not used.
    void GetClientes(fpSpread* Lista, bool blnCifNif = false, const QString& strlike = QString(),
                     bool blnordenombre = false);
    /// Refills the grid with FilasClientesCuenta (GridClientes).
    void GetClientesCuenta(fpSpread* Lista, const QString& strCuenta);
    /// Refills the grid with FilasCuentasCliente (GridCuentasCliente), columns
    /// 1 to 3 locked; an empty code leaves the grid as it is.
    void MostrarCuentasCliente(fpSpread* Lista, const QString& strCodCliente);

    // One customer. -----------------------------------------------------------

    bool ExisteCliente(const QString& strCodCliente);
    /// Inserts or updates the customer; the record may come back changed (the
    /// generic customer). Always 0.
    qint32 UpdateCliente(Coleccion& colCliente);
    /// Shows the customer in the window's six customer boxes.
    void MuestraDatosCliente(QWidget* frm, const QString& strCodCliente);
    /// Shows the customer's first account in the window's four account boxes.
    void MostrarCuentaCliente(QWidget* frm, const QString& strCodCliente);
    QString GetIdCliente(const QString& strNombre);
    QString GetNombreCliente(const QString& strId);

    // Accounts. ----------------------------------------------------------------

    bool blnExisteCuenta(const QString& strCuenta);
    double blnExisteCuentaOtroCliente(Coleccion& colCuenta, QString& strIdCliente);
    double blnExisteCuentaOtroClienteAUTO(QString& strCCC, QString& strIdCliente);
    void Updatecuenta(Coleccion& colCuenta, bool blnNueva, const QString& strCuentaAntigua = QString());
    void UpdateIBAN(const QString& strIBAN, double dblIdCuenta);
    double GetIdCuenta(const QString& strCodCli, const QString& strCuenta);
    QString GetIdClienteCuenta(const QString& strCta);
    /// "ZV" (own bank), "OE" (another bank) or "" by the customer's first account.
    QString GetTipoCuentaCliente(const QString& strCodCliente);
    /// The holders of the account. With `blnNoGenerico` a generic holder
    /// followed by another one is left out.
    QList<TitularCuenta> ClientesCuenta(const QString& strCuenta, bool blnNoGenerico = false);
    bool blnVariosClientesCuenta(const QString& strCuenta);

    // Deletes. -----------------------------------------------------------------

    bool TieneTalonesCliente(const QString& strIdCliente);
    qint32 TieneCuentas(const QString& strIdCliente);
    bool TieneTalonesCuenta(double dblIdCuenta);
    bool DeleteCliente(const QString& strIdCliente);
    bool DeleteCuentas(const QString& strIdCliente);
    bool DeleteCuenta(double dblCodCuenta);
    /// The run company's documents on the customer's accounts, with their
    /// images, reference lines and import-log lines: all or nothing.
    bool DeleteTalonesCliente(const QString& strIdCliente);
    /// The same for one account row.
    bool DeleteTalonesCuenta(double dblCodCuenta);
    /// The whole customer delete of the customer window, all or nothing:
    /// documents, accounts, then the customer (the generic customer keeps
    /// its row); then the deleted documents' auxiliary pictures. False when
    /// documents of another company keep an account.
    bool EliminarCliente(const QString& strIdCliente);
    /// The whole account delete of the customer window, all or nothing,
    /// with the deleted documents' auxiliary pictures.
    bool EliminarCuenta(double dblCodCuenta);

    // The customer file. ---------------------------------------------------------

    /// What a customer-file import did, line by line.
    struct ResultadoImportacion {
        bool fichero = false;      ///< the file existed
        qsizetype lineas = 0;      ///< lines of the file
        qsizetype importadas = 0;  ///< lines whose customer, and account when given, were stored
        qsizetype clientes = 0;    ///< lines whose customer was stored or changed
    };
    /// Imports the customer file (FicheroClientes) in one transaction: a
    /// failure leaves the database as it was and reaches the caller. The
    /// file is read line by line, never whole; one that is not lines of
    /// Windows-1252 text is refused before anything is stored. Every
    /// incidence line and the closing line go to `anotar` as they arise;
    /// `progreso` hears (lines done, lines in all) after each line. A line
    /// counts as imported only when everything it carried was stored, and
    /// "Importación realizada con éxito." only when every line did; the
    /// closing line of a run with incidences tells how many customers were
    /// stored or changed, and "No se Importó ningún cliente." means none.
    ResultadoImportacion Importacion(const QString& StrFicheroImp, const std::function<void(const QString&)>& anotar,
                                     const std::function<void(qsizetype, qsizetype)>& progreso = {});
};
