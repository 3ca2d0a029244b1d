#pragma once

#include <QString>

/// One record of the users-and-companies file ("eZelvarone_Empresa.INI"):
/// a user, the company he works for and one account of that company, at
/// fixed positions of a line of at least 109 characters. The account's
/// first digit ("0") and its check digits are not in the file. Reads
/// nothing and stores nothing.
namespace FicheroEmpresa {

constexpr qsizetype kLargoMinimo = 109;

enum class Estado {
    FaltanDatos,      ///< too short, no user code, no valid CIF or no company name: the user is told
    CuentaNoAdmitida, ///< account parts not digits of their width, or an own-bank number whose prefix is not listed: skipped silently
    Valido,
};

struct Registro {
    qsizetype numero = 0; ///< from 1, over every line of the file
    Estado estado = Estado::FaltanDatos;
    QString codUsuario;    ///< positions 1-7, trimmed
    QString nombreUsuario; ///< 20-49, trimmed
    QString cif;           ///< 50-59, trimmed, without "-", upper-cased when valid
    QString nombreEmpresa; ///< 60-89, trimmed
    QString cuenta;        ///< the 20 digits: entity, office, check digits, "0" and the nine of the file
    QString descripcion;   ///< 110-139, trimmed; "" for a shorter record
    QString alias;         ///< 140-169, trimmed; "" for a shorter record
};

/// `prefijos` is the own-bank prefix list (COrdenantesCtrl::Rellenar_strcuentas).
Registro leer(const QString& texto, qsizetype numero, const QString& prefijos);

/// The missing-data box's text for record `numero`.
QString textoFaltanDatos(qsizetype numero);

} // namespace FicheroEmpresa
