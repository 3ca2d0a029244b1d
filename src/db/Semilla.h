#pragma once

#include <QList>
#include <QString>

// The seed database "inicio.mcr" delivered with an installation: the tables
// of the schema, the bank directory and one system administrator.
namespace Semilla {

/// One row of the bank directory.
struct Banco {
    QString codigo; ///< entity code, four digits
    QString nombre;
};

/// Reads the bank directory text: a header line "Codigo;Nombre", then one
/// "code;name" line per bank. Blank lines and lines starting with "#" are
/// skipped. A line that is not two fields, a code that is not four digits,
/// an empty name or a repeated code raises a failure naming the line.
QList<Banco> leerBancos(const QString& texto);

/// Makes the seed at `ruta`, encrypted with `clave`: runs `esquemaSql`, fills
/// Bancos from `bancosTexto` and adds the active administrator `usuario`
/// (rights "1111") whose password is stored as a hash of `password`.
///
/// The file is written under a temporary name in the same folder and renamed
/// only when complete, so a failure leaves no partial seed. An existing
/// `ruta` is refused (3204) unless `sobrescribir`.
void crear(const QString& ruta, const QString& clave, const QString& usuario, const QString& password,
           const QString& esquemaSql, const QString& bancosTexto, bool sobrescribir = false);

} // namespace Semilla
