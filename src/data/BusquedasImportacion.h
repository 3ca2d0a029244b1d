#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

/// The look-ups of one send-file import, read once for the keys its file
/// holds instead of once per document, and kept up to date by the run's own
/// writes. Only valid inside the run's transaction: it holds the write lock,
/// so nobody else changes these rows meanwhile.
///
/// Keys compare as the NOCASE columns do (ASCII letters folded). A key the
/// file did not hold, or whose rows can no longer be known exactly, answers
/// nothing (std::nullopt): the caller then asks the database as always.
/// Texts are passed as they are bound (ValoresDatos::texto).
class BusquedasImportacion {
public:
    struct Claves {
        QStringList clientes;   ///< customer codes
        QStringList cuentas;    ///< account texts
        QStringList documentos; ///< document numbers
    };

    /// Reads the rows of the keys; inside the run's transaction.
    void cargar(const Claves& claves);

    // Customers.
    std::optional<bool> existeCliente(const QString& codigo) const;
    void clienteInsertado(const QString& codigo);

    // Accounts.
    /// The customer's newest row of the account (0: none).
    std::optional<double> idCuenta(const QString& cliente, const QString& cuenta) const;
    /// The oldest row of the account held by another customer, with that
    /// customer (0: none).
    std::optional<std::pair<double, QString>> cuentaDeOtro(const QString& cliente, const QString& cuenta) const;
    double maximoCuenta();
    void cuentaInsertada(double id, const QString& cuenta, const QString& cliente);
    void cuentaMovida(double id, const QString& cliente);

    // Documents.
    /// Whether an active document of that number is on an account whose
    /// first four characters are `entidad`.
    std::optional<bool> existeDocumento(const QString& entidad, const QString& numDoc) const;
    double maximoTalon();
    void talonInsertado(double id, const QString& numDoc, const QVariant& idCuenta, int estado);

    // Reference lines of the documents saved by the run.
    std::optional<double> maximoPosicion(double idTalon) const;
    void referenciaInsertada(double idTalon, double posicion);
    void referenciasBorradas(double idTalon);

    /// A short text held in place: a look-up then neither allocates nor
    /// follows a pointer to compare. A longer text has none (not held).
    class TextoCorto {
    public:
        static constexpr qsizetype kLargo = 23;
        /// `texto` as it is.
        static std::optional<TextoCorto> de(QStringView texto);
        /// `texto` as the NOCASE columns compare it: ASCII letters folded.
        static std::optional<TextoCorto> plegado(QStringView texto);
        QStringView vista() const { return QStringView(m_letras.data(), m_largo); }
        friend bool operator==(const TextoCorto& a, const TextoCorto& b) { return a.vista() == b.vista(); }
        friend size_t qHash(const TextoCorto& t, size_t semilla = 0) { return qHash(t.vista(), semilla); }

    private:
        std::array<char16_t, kLargo> m_letras{};
        quint8 m_largo = 0;
    };
    /// The file's keys, folded: short fields of the file.
    using Clave = TextoCorto;
    /// An account's entity: its first four characters, as the engine's
    /// substr counts them.
    using Entidad = TextoCorto;

private:
    struct FilaCuenta {
        qint64 id;
        std::optional<QString> cliente; // none: Null
    };
    struct FilaDocumento {
        std::optional<Entidad> entidad; // none: not known exactly
    };
    struct CuentaConocida {
        std::optional<Clave> clave;     // none: not held here
        std::optional<Entidad> entidad; // none: not known exactly
    };
    /// What the run keeps of an account text.
    static CuentaConocida conocida(const QString& cuenta);

    // Keyed by the file's keys, folded; a key the file did not hold is absent.
    // An account or a document number has one row or none almost always.
    QHash<Clave, bool> m_clientes;                                 // whether a row has it
    QHash<Clave, QVarLengthArray<FilaCuenta, 1>> m_cuentas;        // the account's rows
    QHash<qint64, CuentaConocida> m_cuentaDeId;                    // the accounts of the rows read or written
    QHash<Clave, QVarLengthArray<FilaDocumento, 1>> m_documentos;  // the active ones
    std::optional<qint64> m_maximoCuenta, m_maximoTalon;
    QHash<qint64, qint64> m_posiciones;      // lines of the run's documents
    QHash<qint64, qint64> m_posicionesAjenas; // lines above the key maximum when the run began
};
