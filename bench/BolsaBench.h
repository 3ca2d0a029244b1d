#pragma once

// What the bulk-capture benchmarks share: the run's company and its "SR"
// remittance, the document types file, and a bag of `documentos` cheques of
// one customer's account, each with its image row.

#include "DigitosControl.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace BolsaBench {

/// Fills the open database (made in `carpeta`) with the bag; `cuenta` is the
/// customer's account every document is paid into.
inline void sembrar(const QTemporaryDir& carpeta, int documentos, const QString& cuenta)
{
    gstrIdOrdenante = QStringLiteral("A01");
    gstrIdRemesaSR = QStringLiteral("2");
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    gstrSeparadorFecha = QStringLiteral("/");
    gstrImporteValidacion = QStringLiteral("3000");
    gstrFicheroTiposDoc = carpeta.filePath(QStringLiteral("tipos.txt"));
    QFile tipos(gstrFicheroTiposDoc);
    if (!tipos.open(QIODevice::WriteOnly))
        std::abort();
    tipos.write("[TIPOS VISIBLES]\r\n4200=4200 Cheque\r\n8200=8200 Pagare\r\n");
    tipos.close();
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo) "
                                      "VALUES (2, 'A01', 'DOCUMENTOS', 'SR')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'CLIENTE')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) "
                                      "VALUES (1, ?, 'C01', 'ES00')"),
                       {cuenta});
    const QByteArray imagen(30000, 'x');
    TransaccionBD t;
    for (int i = 1; i <= documentos; ++i) {
        const QString numero = QString::number(1000000 + i);
        const QString dc = Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero);
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                          "FecVto, IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                          "VALUES (?, 2, 1, '4200', ?, '2026-04-01', '', ?, '', ?, ?, 1)"),
                           {i, Globals::strDigitoControlEntidad(QStringLiteral("4200")), 100 + i, numero, dc});
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, "
                                          "ImgTalonREV, SizeImgREV, NombreImg) VALUES (?, ?, 30000, ?, 30000, ?)"),
                           {i, imagen, imagen, QStringLiteral("2100") + numero + QStringLiteral(".TIF")});
    }
    t.commit();
}

} // namespace BolsaBench
