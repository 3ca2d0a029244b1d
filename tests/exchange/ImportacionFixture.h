#pragma once

#include "CodePage.h"
#include "EnvioFixture.h"
#include "TransaccionBD.h"

#include <QMap>

/// Records what an import writes on its window.
class ControlesImportacionPrueba : public ControlesImportacion {
public:
    void agregarIncidencias(const QString& t) override { texto += t; }
    void fijarIncidencias(const QString& t) override { texto = t; }
    QString incidencias() const override { return texto; }
    QString txtRemesa() const override { return remesa; }
    void mostrarContadores(const ContadoresImportacion& c) override { contadores = c; }

    QString texto;
    QString remesa;
    ContadoresImportacion contadores;
};

/// Imports send files written inline into the test database, each run in
/// one transaction as the import window runs it.
class ImportacionTest : public EnvioTest {
protected:
    static inline const QString kTipos = QStringLiteral("01~02~03~43~76~77~82~83~90~91~");

    /// A record of 150 blanks with its type, "56" and the given fields at
    /// their 1-based positions.
    static QString registro(const char* tipo, std::initializer_list<std::pair<int, QString>> campos, int largo = 150)
    {
        QString l(largo, QLatin1Char(' '));
        l.replace(0, 2, QString::fromLatin1(tipo));
        if (largo >= 4)
            l.replace(2, 2, QStringLiteral("56"));
        for (const auto& [pos, valor] : campos)
            l.replace(pos - 1, valor.size(), valor);
        return l.left(largo);
    }

    /// Runs one import of `lineas` (joined by CR LF) into `remesa` of `tipo`.
    CExportImport& importar(const QStringList& lineas, const QString& tipo = QStringLiteral("ZVT"),
                            const QString& remesa = QStringLiteral("IMPORTADA"), const QByteArray& fin = "\r\n")
    {
        QByteArray bytes;
        for (const QString& l : lineas)
            bytes += CodePage::aWindows1252(l) + fin;
        return importarBytes(bytes, tipo, remesa);
    }

    CExportImport& importarBytes(const QByteArray& bytes, const QString& tipo = QStringLiteral("ZVT"),
                                 const QString& remesa = QStringLiteral("IMPORTADA"))
    {
        rutaFichero = carpeta.write(QStringLiteral("entrada.csb"), bytes);
        motor = std::make_unique<CExportImport>(&ventana);
        motor->arrClientes = QStringList{QString()};
        motor->arrOrdenantes = QStringList{QString()};
        motor->strTiposDocumento = kTipos;
        motor->strCuentasValidas = QStringLiteral("123~");
        EXPECT_TRUE(motor->Abrir_Fichero(rutaFichero));
        TransaccionBD t;
        motor->LeerImportacion(rutaFichero, remesa, tipo);
        t.commit();
        motor->Cerrar_Fichero();
        return *motor;
    }

    /// The incidence lines written, one per element (the last one unended).
    QStringList lineas() const { return ventana.texto.split(QStringLiteral("\r\n")); }

    static qint64 uno(const char* s, const QVariantList& v = {})
    {
        return gdbDatos->consulta(QString::fromUtf8(s), v).value(0).toLongLong();
    }
    static QString texto(const char* s, const QVariantList& v = {})
    {
        return gdbDatos->consulta(QString::fromUtf8(s), v).value(0).toString();
    }

    ControlesImportacionPrueba ventana;
    std::unique_ptr<CExportImport> motor;
    QString rutaFichero;
};
