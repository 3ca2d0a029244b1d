#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

/// The data of the demo installation, written through the data classes on
/// the open connection: a company with two accounts, a clerk linked to it
/// with his rights on both, customers with accounts, a remittance of each
/// kind with documents and their images, documents still being entered in
/// the company's bag, and one remittance sent.
class DatosDemo {
public:
    /// Tax id of the demo company.
    static QString empresa();
    /// User code of the demo clerk.
    static QString cajero();

    /// The send the demo has made: one remittance from one of the company's
    /// accounts, on a day before the demo is made.
    struct Envio {
        double idRemesa = 0;
        QString cuentaEmpresa;
        QDate fecha;
    };
    /// What sends it as an export does, files and history; it raises a
    /// Failure when it cannot.
    using Enviar = std::function<void(const Envio&)>;

    /// Writes everything in one transaction; false, writing nothing, when the
    /// demo company exists already. `passwordCajero` is stored as its hash;
    /// `umbral` is the threshold of the installation, in euros. The send is
    /// made by `enviar` once the rest is stored; without it the send is only
    /// recorded, naming a history copy under `carpetaHistorico` that no file
    /// backs.
    static bool crear(const QString& passwordCajero, double umbral, const QString& carpetaHistorico,
                      const Enviar& enviar = {});

    /// A small picture of a document's face (`anverso`) or back, with its
    /// number and amount, as TIFF (PNG where no TIFF writer is available).
    static QByteArray imagen(const QString& numero, const QString& importe, bool anverso);
};
