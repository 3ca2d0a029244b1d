#pragma once

#include "Failure.h"

#include <QList>
#include <QString>

#include <optional>

/// What the main window decides when the user works on the rows of its
/// grids: deleting remittances and documents (with their image files),
/// switching documents on and off, the in-place edits of a document's amount
/// and a remittance's description, and the key filter of the amount cell.
///
/// The window reads the selected ids from its grids and shows the outcome;
/// every rule and every write is here.
class EdicionFilas {
public:
    // Tree labels. ---------------------------------------------------------------

    /// The remittance window's type option of a branch label: 0 ZVT, 1 ZVN,
    /// 2 OET, 3 OEN; -1 for any other text.
    static int OpcionTipoRemesa(const QString& textoNodo);
    /// The type code of a branch label, tested ZVN, ZVT, OEN, OET; "" for any
    /// other text.
    static QString TipoDeTextoNodo(const QString& textoNodo);
    /// The branch or root label of a node key: the text between its first and
    /// its second backslash.
    static QString EtiquetaDeClave(const QString& clave);
    /// Whether an amount fits the branch: up to and including the threshold
    /// for the "<=" branches, above it for the ">" ones, anything in the bag;
    /// false under any other label. Compared in cents.
    static bool blnImporteValidoTipoRemesa(double importe, const QString& etiqueta);

    // Commands on selected rows. ----------------------------------------------------

    /// How far a command over several rows got.
    struct Resultado {
        int hechos = 0;                 ///< rows handled before a failure
        std::optional<Failure> fallo;   ///< the failure that stopped it
        bool ok() const { return !fallo; }
    };
    /// Deletes each document (reference lines, log lines, stored images) and
    /// its image file "<id>.jpg" in the image folder; stops at the first failure.
    Resultado EliminarTalones(const QList<double>& ids, const QString& carpetaImagenes);
    /// Deletes each remittance with its documents and links, and the image
    /// files of its documents; stops at the first failure.
    Resultado EliminarRemesas(const QList<double>& ids, const QString& carpetaImagenes);
    /// Sets the state of each document (1 on, 2 off); stops at the first failure.
    Resultado CambiarEstado(const QList<double>& ids, int estado);

    // In-place edits. ---------------------------------------------------------------

    enum class Importe {
        Guardado,
        Cero,           ///< shows as 0,00
        FueraDeTipo,    ///< does not fit the branch
        NoGuardado,     ///< nothing was written
        RemesaEnviada,  ///< the document's remittance has been sent
        Fallo,          ///< a failure; `fallo` holds it (3260: record locked)
    };
    struct ResultadoImporte {
        Importe estado = Importe::Guardado;
        std::optional<Failure> fallo;
    };
    /**
     * Checks and stores a document's new amount: zero first, then a sent
     * remittance, then the branch of `etiqueta`, then the write.
     */
    ResultadoImporte GuardarImporte(double importe, double idTalon, const QString& etiqueta);
    /// The stored amount of the document; 0 when it is not there.
    double ImporteGuardado(double idTalon);

    enum class Descripcion {
        SinCambio,   ///< it is the remittance's own description
        Guardada,
        EnBlanco,
        Duplicada,   ///< another remittance of the type has it
    };
    /// A description as a cell left in editing gives it: trimmed, with "|"
    /// turned into "/" as every stored text has it.
    static QString DescripcionDeCelda(const QString& texto);
    /// Checks and stores a remittance's new description; the duplicate search
    /// runs first and looks at the run's company, of type `tipo` ("" any).
    Descripcion GuardarDescripcion(const QString& descripcion, double idRemesa, const QString& tipo);

    /**
     * The amount cell's key filter: `key` is a key code or a character (0
     * cancels it); `texto` is the cell's text, which a "-" may change.
     */
    static void FiltrarTeclaImporte(int& key, QString& texto);
};
