#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The checks of a send, run on the remittances selected in the export
/// window before any file exists: the process date, the selection, then
/// each remittance in grid order (its process date, one type for all,
/// active documents, due dates, payroll cheques, the minimum amount of the
/// above-threshold types and the balance of its declared amount). The first
/// failing check ends the run with its message; a balance answered
/// "Cuadre Automático" is stored at once and stays stored.
class ComprobacionEnvio {
public:
    /// A selected row of the export list (layout GridRemesasExportacion).
    struct Fila {
        QString Tipo;        ///< column 1, the type label
        QString Descripcion; ///< column 2
        QString Importe;     ///< column 3, the declared amount as shown
        QString IdRemesa;    ///< column 4
        QString SumaActivos; ///< column 5, the active documents' sum as shown
    };
    /// The box a refusal shows; an empty text stops without one.
    struct Rechazo {
        QString texto;
        QString titulo;
        int icono = 0;
    };
    /// The answers of the balance dialog.
    enum class Cuadre { Automatico, Revisar, NoCuadrar };
    /// Asks the balance dialog about a row whose two amounts ("#.00") differ.
    using PreguntaCuadre =
        std::function<Cuadre(const Fila& fila, const QString& importeRemesa, const QString& importeDocumentos)>;

    struct Resultado {
        std::optional<Rechazo> rechazo;
        /// The ids that passed, each followed by "~".
        QString strRemesas;
        /// Their active documents.
        qint32 lngContSumaTalones = 0;
    };

    /// Runs the checks for the process date `fecha` chosen on `hoy`.
    Resultado comprobar(const QDate& hoy, const QDate& fecha, const QList<Fila>& seleccion,
                        const PreguntaCuadre& cuadre) const;

    /// The type code of a type label ("ZVT", "ZVN", "OET", "OEN"); "" for
    /// any other text.
    static QString codigoTipo(const QString& etiqueta);
    /// The date the due dates are checked against: the process date for the
    /// own bank, the next working day after it for other banks.
    static QDate fechaComprobacion(const QString& codigo, const QDate& fechaProceso);
    /// An amount as the balance compares and shows it: "#.00".
    static QString textoCuadre(const QString& importe);
};
