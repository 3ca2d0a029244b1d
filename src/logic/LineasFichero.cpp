#include "LineasFichero.h"

#include "CodePage.h"
#include "Failure.h"

#include <QFile>
#include <QFileInfo>

namespace LineasFichero {

QStringList partir(const QByteArray& contenido)
{
    QStringList lineas;
    qsizetype inicio = 0;
    const qsizetype n = contenido.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = contenido.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lineas << CodePage::deWindows1252(contenido.mid(inicio, i - inicio));
        if (c == '\r' && i + 1 < n && contenido.at(i + 1) == '\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        lineas << CodePage::deWindows1252(contenido.mid(inicio));
    return lineas;
}

QByteArray leer(const QString& ruta, const char* fuente)
{
    const QString origen = QString::fromUtf8(fuente);
    // Only a regular file has an end to read to: a pipe or a device would
    // keep the window waiting.
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || !info.exists())
        throw Failure(ErrNum::FileNotFound, origen, QStringLiteral("No se encontró el archivo '%1'").arg(ruta));
    if (!info.isFile())
        throw Failure(ErrNum::PathNotFound, origen, QStringLiteral("'%1' no es un archivo normal").arg(ruta));
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(f.error() == QFileDevice::PermissionsError ? ErrNum::PermissionDenied : ErrNum::FileIo, origen,
                      QStringLiteral("No se pudo abrir el archivo '%1'").arg(ruta));
    QByteArray contenido = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Failure(ErrNum::FileIo, origen, QStringLiteral("No se pudo leer el archivo '%1'").arg(ruta));
    return contenido;
}

} // namespace LineasFichero
