#pragma once

#include <QList>
#include <QString>

#include <utility>

/// The auxiliary pictures of documents about to be deleted. Keys are reused,
/// so a picture left behind would stand for a later document: the stored
/// image names are read before the delete (the delete takes the image rows),
/// and once the delete is done every auxiliary picture of those documents
/// goes from the capture windows' image folder, as the bulk capture's delete
/// removes them.
class AuxiliaresDocumento {
public:
    /// Reads the stored image name of each document (the data layer's
    /// failures pass on).
    explicit AuxiliaresDocumento(const QList<double>& ids);

    /// Deletes the documents' auxiliary pictures; call it only after the
    /// documents' delete was committed.
    void Borrar() const;

    /// The folder the capture windows leave their pictures in: the reader
    /// model's image folder when it exists, else the INI's image folder.
    static QString Carpeta();

private:
    QList<std::pair<double, QString>> m_talones; ///< id, stored base name
};
