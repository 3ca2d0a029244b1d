#pragma once

// The send of remittances 10 and 11 named in two steps (a link, then the
// temporary name's removal) and stopped at its link, its "no link yet" mark
// beside its temporary file: what the probes of that mark share.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>
#include <ostream>

class MarcaEnlaceFixture : public ExportacionConHijas {
protected:
    /// The send of 10 and 11 exported by a link, to the clerk's own name
    /// `elegido` when given, with another workstation taking the database
    /// as the link is about to be made; `antes` sees every step first. What
    /// the export said ("" when it said it was written).
    QString pendienteEnElEnlace(const QString& elegido = QString(),
                                const std::function<void(const char*)>& antes = {})
    {
        MsgBox::setStrict(false);
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        BaseRetenida otra(rutaBD, clave());
        CExportImport::alPaso() = [&](const char* paso) {
            if (antes)
                antes(paso);
            if (std::strcmp(paso, FicheroEnvioTemporal::kEtapaEnlace) == 0)
                otra.tomar();
        };
        // A new name of his: nothing there to agree to replace.
        const QString aviso = intentarExportar(QStringLiteral("10~11~"), false, elegido, !elegido.isEmpty()).aviso;
        CExportImport::alPaso() = {};
        otra.soltar();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        return aviso;
    }
    /// The one temporary send file of the folder `c`.
    static QString temporalEn(const QString& c)
    {
        const QStringList t = temporales(c);
        return t.size() == 1 ? QDir(c).filePath(t.at(0)) : QString();
    }
    /// The program closed since: its claims on the journal's rows went.
    static void cerrado() { gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''")); }
    /// Remittances 10 and 11 recorded once, whatever became of the send.
    static void registradasUnaVez()
    {
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
    }
    /// Neither a mark nor a temporary send file is left in the folder `c`.
    static void sinRestos(const QString& c)
    {
        EXPECT_EQ(entradas(c).filter(QStringLiteral(".sinenlace")), QStringList()) << c.toStdString();
        EXPECT_EQ(temporales(c), QStringList()) << c.toStdString();
    }
};
