#pragma once

#include <QString>

/// The users-and-companies file import: users, the companies they work for,
/// one account of each company with the user's right on it and the user's
/// link to the company (FicheroEmpresa), and the CRC-32 of the last imported
/// file, kept in the INI key "CRC" so that the logon can tell a changed file.
///
/// The file is read line by line, twice: its faulty records are told first,
/// then the whole file is stored in one transaction, and its CRC (of the
/// bytes that were read, the same both times) is written only once
/// everything is stored. New users get no password: they choose one at
/// their first logon. An update never clears a stored password or IBAN,
/// and companies are named by their CIF.
/// Holds no state between calls.
class CImportacionOrdenantes {
public:
    /// Imports the file and writes its CRC; tells the outcome in message
    /// boxes (title 10771). A failure of the file, the data layer or the INI
    /// leaves the database as it was, writes no CRC and reaches the caller.
    void Importacion(const QString& StrFicheroImp);
    /// The CRC-32 of the file as 8 lower-case hexadecimal digits. A failure
    /// comes with the source "CImportacionordenantes.Comprobar_CRC".
    QString Comprobar_CRC(const QString& StrFicheroImpUsu);
    /// The same text for a CRC-32 already computed.
    static QString textoCRC(quint32 crc);
};
