/*
 * Insert helpers write rows through gobjConexion, a test runs the operation that shows a report,
 * and the report comes back as text to compare. imprimir catches the preview dialog, takes the
 * report from it and passes it to textoDe, which saves a PDF and has pdftotext turn it back into
 * text. The static text helpers then cut that text into pages and lines. pdftotext must be
 * installed, and pdftoppm too when captures are on.
 */
#pragma once

#include "Capturas.h"
#include "Informe.h"
#include "VentanaTest.h"
#include "Ventanas.h"
#include "VistaPreviaInforme.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <functional>

/// Reports rendered to PDF and read back as text (pdftotext, layout mode),
/// over a database filled row by row by each test.
class InformesTest : public VentanaTest {
protected:
    // Values are bound to the ? marks by position, so each list below must keep the order of its
    // columns, skipping those written as literals.
    static void sql(const QString& texto, const QVariantList& v = {}) { gobjConexion->Execute(texto, v); }

    // declarado goes into Importe as given and is not added up from the talones, so a test can
    // make the declared total differ from their sum.
    static void remesa(qint64 id, const QString& desc, const QString& tipo, qint64 declarado = 0,
                       const QString& empresa = kIdOrdenante)
    {
        sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, "
                           "Referencia12, Referencia16, Importe) VALUES (?, ?, ?, '2026-12-01', '2026-12-02', ?, "
                           "'REF12', 'REF16', ?)"),
            {id, empresa, desc, tipo, declarado});
    }
    static void cliente(const QString& id, const QVariant& nombre, const QString& referencia = QString())
    {
        sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia) VALUES (?, ?, ?)"),
            {id, nombre, referencia});
    }
    static void cuenta(qint64 id, const QString& idCliente, const QString& ccc)
    {
        sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
            {id, ccc, idCliente});
    }
    static void talon(qint64 id, qint64 idRemesa, int estado, qint64 centimos, const QVariant& idCuenta = QVariant(),
                      const QString& numDoc = QString(), const QString& codDoc = QStringLiteral("4200"),
                      const QVariant& vto = QVariant())
    {
        // An empty numDoc becomes the id padded to seven digits: id 12 gives 0000012. The '2'
        // stored in ChkDoc is fixed and not worked out from the document number.
        sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                           "IndCobroTimbre, Importe, NumDoc, ChkDoc, Estado) VALUES (?, ?, ?, ?, '1', ?, 'N', ?, ?, "
                           "'2', ?)"),
            {id, idRemesa, idCuenta, codDoc, vto, centimos,
             numDoc.isEmpty() ? QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0')) : numDoc, estado});
    }
    static void envio(qint64 idHistorico, const QString& fecha, std::initializer_list<qint64> remesas)
    {
        // The Historicos row goes in first, so that the id carried by the linking rows already
        // exists.
        sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (?, ?, 'f')"),
            {idHistorico, fecha});
        for (qint64 r : remesas)
            sql(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"),
                {r, idHistorico});
    }

    /// The text of a PDF, pages separated by form feeds.
    static QString textoPdf(const QString& ruta)
    {
        QProcess p;
        // The final "-" sends the text to standard output; without it pdftotext would write a file
        // beside the PDF.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
        // EXPECT does not leave the function, so after a failed run whatever was read, perhaps
        // nothing, is still returned.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString textoDe(const Informe& informe, const QString& nombre = QStringLiteral("informe"))
    {
        const QString ruta = carpeta.file(nombre + QStringLiteral(".pdf"));
        informe.guardarPdf(ruta);
        if (Capturas::activas())
            primeraPagina(ruta, nombre);
        return textoPdf(ruta);
    }
    /// The first page as a picture for `./dev capturas`.
    static void primeraPagina(const QString& pdf, const QString& nombre)
    {
        const QString destino = QDir(qEnvironmentVariable("ZVI_CAPTURAS")).filePath(nombre);
        QDir().mkpath(qEnvironmentVariable("ZVI_CAPTURAS"));
        QProcess p;
        // pdftoppm adds the .png extension itself, which is why destino has none. With -singlefile
        // it adds no page number either.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, destino});
        EXPECT_TRUE(p.waitForFinished(60000));
    }

    /// Runs `operacion`, which must open the preview once, and returns the
    /// text of the report the preview shows; empty when none opened.
    QString imprimir(const std::function<void()>& operacion, const QString& nombre = QStringLiteral("informe"))
    {
        QString texto;
        // The handler must be registered before operacion runs, because the dialog opens inside
        // that call.
        Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
            // A cast to a reference throws std::bad_cast when the dialog is of another type, so no
            // null has to be checked.
            auto& vista = dynamic_cast<VistaPreviaInforme&>(d);
            titulo = vista.windowTitle();
            texto = textoDe(vista.informe(), nombre);
            // The flag is static, hence one picture of the preview for the whole run of the
            // program, whichever test opens it first.
            if (Capturas::activas() && !vistaCapturada) {
                Capturas::guardar(&vista, QStringLiteral("VistaPreviaInforme"));
                vistaCapturada = true;
            }
            return int(QDialog::Rejected);
        });
        operacion();
        return texto;
    }

    /// The text with each line's runs of blanks made one.
    static QString plano(const QString& texto)
    {
        // simplified also treats a form feed as a blank, so page breaks are lost here: call
        // paginas before this, not after.
        QStringList l = texto.split(QLatin1Char('\n'));
        for (QString& x : l)
            x = x.simplified();
        return l.join(QLatin1Char('\n'));
    }
    /// The pages of a PDF text.
    static QStringList paginas(const QString& texto)
    {
        QStringList p = texto.split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so "A\fB\f" splits into A, B and an empty
        // piece that is dropped. Blank pages at the end go with it.
        while (!p.isEmpty() && p.last().trimmed().isEmpty())
            p.removeLast();
        return p;
    }
    /// The line of `texto` that holds `trozo`; empty when none.
    static QString linea(const QString& texto, const QString& trozo)
    {
        // The search runs on the line as laid out, with its column blanks, and only the returned
        // line has them collapsed. The first match wins.
        for (const QString& l : texto.split(QLatin1Char('\n')))
            if (l.contains(trozo))
                return l.simplified();
        return QString();
    }

    // Title of the last preview imprimir handled, kept because the dialog is gone by the time a
    // test checks it.
    QString titulo;
    static inline bool vistaCapturada = false;
};
