/*
 * Keeps one folder override for the whole process in a function-local static; while it is empty,
 * the executable's folder is returned.
 */
#include "CarpetaPrograma.h"

#include <QCoreApplication>

namespace {

QString& carpetaFijada()
{
    static QString folder;
    return folder;
}

} // namespace

namespace Tools {

QString strCarpetaPrograma()
{
    const QString& fixed = carpetaFijada();
    return fixed.isEmpty() ? QCoreApplication::applicationDirPath() : fixed;
}

void fijarCarpetaPrograma(const QString& folder)
{
    carpetaFijada() = folder;
}

} // namespace Tools
