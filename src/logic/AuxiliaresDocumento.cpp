/*
 * Pairs each document id with its base image name on construction and later uses those pairs to
 * remove the matching auxiliary files from a single folder, so an object is built before a delete
 * and used after it.
 */
#include "AuxiliaresDocumento.h"

#include "Configuracion.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "Rutas.h"
#include "VariablesGlobales.h"

#include <QFileInfo>

AuxiliaresDocumento::AuxiliaresDocumento(const QList<double>& ids)
{
    m_talones.reserve(ids.size());
    for (double id : ids)
        m_talones.append({id, ImagenesDocumento(id).strNombreBase()});
}

void AuxiliaresDocumento::Borrar() const
{
    if (m_talones.isEmpty())
        return;
    const QString carpeta = Carpeta();
    // An unset or missing folder ends the call quietly, with nothing removed.
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        return;
    for (const auto& [id, base] : m_talones)
        ImagenesDocumento::BorrarAuxiliares(carpeta, id, base);
}

QString AuxiliaresDocumento::Carpeta()
{
    if (Globals::blnCarpetaImagenesLectora(gstrLectora))
        return Rutas::recortar(Tools::strLeerIni(Globals::strConfigLectora(gstrLectora), QStringLiteral("LectoraUSB"),
                                                 QStringLiteral("DirectorioImg")));
    return gstrRutaImagenes;
}
