#pragma once

#include "DocumentoExistente.h"

#include <QDate>
#include <QString>

#include <functional>

/// The checks the cheque-entry window runs when a document is saved: the
/// image/data mismatch test and the ordered table of checks, over the
/// window's values as plain data. The first check that fails gives its
/// message, the control to put the focus on and its side effects; nothing
/// is written. The duplicate test and the 77-code rule read the database.
class ChequeoTalon {
public:
    /// The window's values as the checks read them (texts untrimmed).
    struct Valores {
        QString tipoRemesa;
        QDate fechaProceso;
        double idRemesa = 0;
        /// "0" for a new document, else its id.
        QString codTalon = QStringLiteral("0");
        QString tiposDoc;
        QString entidad, oficina, dc, numCuenta;
        QString importe;
        QString codDoc, chkCodDoc;
        QString numDoc, chkDocumento;
        /// The due date is covered (not entered) or the picker holds none.
        bool fechaCubierta = false;
        QDate fechaVto;
        bool alPortador = false, otros = false;
        int lineasReferencia = 0;
        QString importeFactura;
        /// The reference lines' total in cents.
        qint64 totalReferencias = 0;
        QString claveCli, nombreCli, referenciaCli, movilCli, emailCli, telefonoCli;
    };

    /// Where the focus goes when a check fails.
    enum class Foco {
        Ninguno,
        txtEntidad,
        txtNumImporte,
        cboCodDoc,
        txtChkCodDoc,
        txtNumDoc,
        txtChkDocumento,
        dtpFecha,
        txtImporteFactura,
        txtClaveCli,
        txtEmailCli,
    };

    struct Resultado {
        bool valido = true;
        /// The failing row of the table (1 to 35); 0 when all passed.
        int fila = 0;
        QString mensaje;
        Foco foco = Foco::Ninguno;
        /// The amount box gets its editing form (rows 11 to 13).
        bool reescribirImporte = false;
        /// The entity box is unlocked (rows 2 and 3).
        bool desbloquearEntidad = false;
        /// The reference question was answered Cancel: no message box.
        bool cancelado = false;
        /// The empty customer became "GENERICO" (kept even when a later row fails).
        bool ponerGenerico = false;
    };

    /// The question of a reference total that differs from the amount;
    /// true to go on (OK), false to cancel.
    using PreguntaReferencias = std::function<bool()>;

    /**
     * Runs the table in order. `pregunta` is asked (text 11355) when the
     * reference total in cents differs from the amount in cents. A failure
     * of a database look-up passes to the caller.
     */
    static Resultado chequear(const Valores& v, const PreguntaReferencias& pregunta);

    /// The image/data mismatch: true when the boxes differ from the values
    /// the scans or stored images belong to.
    static bool blnDiscordancia(const QString& entidad, const QString& oficina, const QString& dc,
                                const QString& numCuenta, const QString& numDoc, const QString& entidadImagen,
                                const QString& oficinaImagen, const QString& dcImagen, const QString& cuentaImagen,
                                const QString& numDocImagen);

    /// The duplicate message for `numDoc` on `cuenta`, with the line break
    /// `salto` before its last sentence. The remittance is named by its
    /// description when it is the run company's, and another company's only
    /// by that company's name.
    static QString mensajeDuplicado(const QString& numDoc, const QString& cuenta, const DocumentoExistente& dup,
                                    const QString& salto);
    /// The active document of any company with that 20-digit account and
    /// 7-digit number, other than `codTalon` ("" or "0": none left out).
    static DocumentoExistente buscarDuplicado(const QString& cuenta, const QString& numDoc, const QString& codTalon);

    /// True when every customer box is blank.
    static bool blnDatosClienteVacios(const Valores& v);
};
