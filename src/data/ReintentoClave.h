#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

/// Message and title shown when a retrying member gives up, and the member's
/// name ("Clase.Miembro"), which also names it for ReintentoClave::forzarChoques.
struct AvisoChoque {
    const char* miembro;
    const char* mensaje;
    const char* titulo;

    QString textoMiembro() const { return QString::fromUtf8(miembro); }
    QString textoMensaje() const { return QString::fromUtf8(mensaje); }
    QString textoTitulo() const { return QString::fromUtf8(titulo); }
};

/// The eight members that retry a clashing key, with their exact texts
/// (four messages end in a blank, as users have always seen them).
namespace AvisosChoque {
inline constexpr AvisoChoque InsertTalon{
    "CTalonesDB.InsertTalon",
    "El Talon no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción",
    "Grabar Talones"};
inline constexpr AvisoChoque UpdateReferenciasTalonImport{
    "CTalonesDB.UpdateReferenciasTalonImport",
    "El Registro de multireferencia no se pudo grabar por solapamiento con otro usuario que está realizando la "
    "misma acción ",
    "Grabar Referencias de Talones"};
inline constexpr AvisoChoque UpdateRemesa{
    "CRemesasDB.UpdateRemesa",
    "La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ",
    "Grabar Remesa"};
inline constexpr AvisoChoque InsertRemesaImportacion{
    "CRemesasDB.InsertRemesaImportacion",
    "La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ",
    "Grabar Remesa"};
inline constexpr AvisoChoque UpdateRemesaAUTO{
    "CRemesasDB.UpdateRemesaAUTO",
    "La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ",
    "Grabar Remesa"};
inline constexpr AvisoChoque InsertCuentaImport{
    "CClientesDB.InsertCuentaImport",
    "La Cuenta de cliente no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción",
    "Grabar Cuentas de Clientes"};
inline constexpr AvisoChoque Updatecuenta{
    "CClientesDB.Updatecuenta",
    "La Cuenta de cliente no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción",
    "Grabar Cuentas de Clientes"};
inline constexpr AvisoChoque UpdateHistorico{
    "CHistoricosDB.UpdateHistorico",
    "El Registro de historicos no se pudo grabar por solapamiento con otro usuario que está realizando la misma "
    "acción ",
    "Grabar Historicos"};
} // namespace AvisosChoque

/// The retry of a "maximum plus 1" write that another workstation may beat
/// to the same key. One object per retrying member, kept in the data-class
/// instance (its attempt counter lives as long as the instance):
///
///     ReintentoClave m_insertTalon{AvisosChoque::InsertTalon};   // member
///
///     double nuevo = 0;
///     const bool escrito = m_insertTalon.ejecutar([&] {
///         nuevo = GetMaxIdTalon() + 1;
///         return gobjConexion->Execute(QStringLiteral("INSERT INTO Talones (…) VALUES (?, …)"),
///                                      {nuevo, …}, true);
///     });
///     return escrito ? nuevo : 0;
///
/// Each attempt adds 1 to the counter and runs inside its own transaction
/// (BEGIN IMMEDIATE, or a savepoint inside the caller's), so the maximum read
/// and the write happen under the write lock. An attempt that wrote a row is
/// committed: the counter goes back to 0 and ejecutar returns true. One that
/// wrote none is rolled back and tried again, with a fresh maximum, until the
/// counter passes 5 (six attempts); then the counter goes back to 0, the
/// member's message box is shown (OK, information icon; inside a caller's
/// transaction only once that has ended) and ejecutar returns false. A failure raised by an attempt is rolled back and passed on with
/// the counter left as it was.
class ReintentoClave {
public:
    static constexpr int MaxIntentos = 6;

    explicit ReintentoClave(const AvisoChoque& aviso) : m_aviso(aviso) {}

    /// `intento` reads the maximum, writes and tells whether a row was written.
    bool ejecutar(const std::function<bool()>& intento);

    /// Attempts made by the call in progress (0 between calls).
    quint8 contador() const { return m_contador; }
    const AvisoChoque& aviso() const { return m_aviso; }

    /// Test seam: the next `n` attempts of `miembro` (e.g. "CTalonesDB.InsertTalon"),
    /// on any instance, run and are then treated as having written no row.
    static void forzarChoques(const QString& miembro, int n);
    /// Forced clashes not used yet.
    static int choquesPendientes(const QString& miembro);
    /// Forgets every forced clash (test tear-down).
    static void olvidarChoques();

private:
    AvisoChoque m_aviso;
    quint8 m_contador = 0;
};
