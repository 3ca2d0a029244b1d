#pragma once

#include "TiposDocumento.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class ConsultasBolsa;

/// The rules that decide whether a cheque or promissory note may go to the
/// bank, shared by the check of a capture-grid row and the silent check of a
/// stored document. The two forms differ in where the account's parts are
/// taken, in the kind of the document and in a few rules (see `Forma`).
class ReglasTalon {
public:
    enum class Forma {
        /// A grid row: 23-character account with separators, every rule, the
        /// empty customer becomes "GENERICO".
        FilaGrid,
        /// A stored document: 20-digit account, always of the bag's kind, no
        /// check-digit presence rule, no customer assignment, no shared
        /// account rule.
        Registro,
    };

    /// The document's texts as its holder keeps them.
    struct Documento {
        QString cuenta;
        QString numDoc;
        QString dcNumDoc;
        QString codDoc;
        QString dcCodDoc;
        QString importe;
        QString fechaVto;
        QString cobroTimbre;
        QString cliente;
        QString idTalon;
    };

    struct Opciones {
        Forma forma = Forma::Registro;
        /// A grid row of the company's bag ("sprOrdenes", "sprErroneos").
        bool gridBolsa = false;
        const TiposDocumento* tipos = nullptr;
        bool validarTipo = true;
        bool validarCtanCltes = true;
        /// False: only the answer is wanted; no text is built and the
        /// duplicate lookup is skipped once another rule has failed.
        bool conMensajes = true;
        /// Receives the customer that an empty one becomes (grid rows).
        std::function<void(const QString&)> asignarCliente;
        /// The look-ups of a whole bag read at once; null: each is asked.
        ConsultasBolsa* consultas = nullptr;
    };

    struct Incidencia {
        int regla = 0;
        int columna = 0; // the row's cell of the rule; 0 for none
        QString mensaje;
    };

    struct Resultado {
        bool valido = true;
        QList<Incidencia> incidencias;
        /// "- " and each message and a line break, in rule order.
        QString texto() const;
    };

    /**
     * Runs every rule on `d`. A failure of a look-up (duplicate, customer,
     * state) passes to the caller with the source its callee gave it.
     */
    static Resultado validar(const Documento& d, const Opciones& o);

    /// A due date written in `gstrFormatoFecha`'s order; invalid when it is
    /// not a possible date.
    static QDate fechaDeTexto(const QString& texto);
    /// A date written in `gstrFormatoFecha`'s order with `gstrSeparadorFecha`.
    static QString textoFecha(const QDate& fecha);
};
