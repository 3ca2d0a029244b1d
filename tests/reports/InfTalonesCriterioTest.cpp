/*
 * Compares the filtered-documents report with the query window's grid and checks how it is laid
 * out on the page. SetUp builds documents of three types, with and without account or sending,
 * plus one of another company. informe() prints for a list of criteria, while rejilla() runs the
 * same list through CTalonesCtrl; both store it in the global gCriteriosConsulta first. Content
 * tests read the text line by line, and the column tests run pdftotext on the saved PDF to get
 * word positions.
 */
#include "InformesFixture.h"

#include "CInformes.h"
#include "CTalonesCtrl.h"
#include "VariablesGlobales.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Builds one condition of a query. The first of a list uses the connector Ninguno, and later ones
// say how they join the conditions before them.
CriterioConsulta criterio(CriterioConsulta::Conector c, int campo, const QString& op, const QVariant& v)
{
    CriterioConsulta r;
    r.conector = c;
    r.campo = campo;
    r.operador = op;
    r.valor = v;
    return r;
}

// Field numbers as CriterioConsulta::campo expects them; a wrong one would filter on another
// column.
constexpr int kImporte = 5;
constexpr int kFechaEnvio = 7;
constexpr int kEstado = 11;

/// The filtered-documents report against the query window's grid.
class InfTalonesCriterioTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        cliente(QStringLiteral("C1"), QStringLiteral("FERRETERIA SOL"));
        // C2 has a null name, which the report prints as GENERICO.
        cliente(QStringLiteral("C2"), QVariant());
        cuenta(1, QStringLiteral("C1"), QStringLiteral("91630001121234567890"));
        cuenta(2, QStringLiteral("C2"), QStringLiteral("00490002331234567890"));
        remesa(50, QStringLiteral("ALFA"), QStringLiteral("ZVT"));
        // Document 500 has an account, a code and a date of its own, while 501 has neither account
        // nor sending. Most others leave the code out and print 4200.
        talon(500, 50, 1, 123456, 1, QString(), QStringLiteral("8200"), QStringLiteral("2027-01-15"));
        talon(501, 50, 3, 20000);
        remesa(51, QStringLiteral("ALFA"), QStringLiteral("ZVT"));
        talon(510, 51, 1, 1000, 2);
        talon(511, 51, 2, 5);
        remesa(52, QStringLiteral("BETA"), QStringLiteral("OET"));
        talon(520, 52, 1, 100, 1);
        // Two sendings of one remittance could turn document 520 into two rows if the report
        // joined them without picking one.
        envio(1, QStringLiteral("2026-12-01"), {52});
        envio(2, QStringLiteral("2026-12-03"), {52});
        talon(1000, 1, 1, 777);
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(60, QStringLiteral("ALFA"), QStringLiteral("ZVT"), 0, QStringLiteral("B99"));
        talon(600, 60, 1, 4242, 1);
    }

    QString informe(const QList<CriterioConsulta>& c, const QString& desc = QStringLiteral("Importe > 0"))
    {
        // The list goes both into the global and into the call, so a later rejilla() with the same
        // list filters alike.
        gCriteriosConsulta = c;
        return imprimir([&] { EXPECT_FALSE(CInformes().InfTalonesCriterio(c, desc)); },
                        QStringLiteral("InfTalonesCriterio"));
    }

    /// The document numbers in the order the report prints them.
    static QStringList numeros(const QString& texto)
    {
        QStringList r;
        // The word boundaries demand exactly seven digits, so a 20-digit account does not match.
        // At most one number is taken per line.
        static const QRegularExpression num(QStringLiteral("\\b(\\d{7})\\b"));
        for (const QString& l : texto.split(QLatin1Char('\n'))) {
            const auto m = num.match(l);
            if (m.hasMatch())
                r << m.captured(1);
        }
        return r;
    }

    /// The rows the query window's grid shows for the same criteria.
    static std::vector<CTalonesCtrl::FilaConsulta> rejilla(const QList<CriterioConsulta>& c)
    {
        // FiltrarDocumentos receives only the output vector, so the criteria have to be in the
        // global before the call.
        gCriteriosConsulta = c;
        std::vector<CTalonesCtrl::FilaConsulta> filas;
        CTalonesCtrl().FiltrarDocumentos(filas);
        return filas;
    }
};

TEST_F(InfTalonesCriterioTest, ListaLasFilasDeLaRejillaConSusSubtotalesYTotal)
{
    const QList<CriterioConsulta> c{criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)};
    const QString t = informe(c, QStringLiteral("Importe mayor que 0"));
    EXPECT_EQ(titulo, QStringLiteral("Talvenor. Informe de talones."));
    EXPECT_TRUE(t.contains(QStringLiteral("Talvenor. Informe de talones.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Importe mayor que 0")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha: 12/12/2026")));

    QStringList deRejilla;
    QStringList subtotales;
    QString total;
    for (const auto& f : rejilla(c)) {
        if (f.clase == CTalonesCtrl::ClaseFila::Documento)
            deRejilla << f.celda(CTalonesCtrl::ColNumDoc);
        else if (f.clase == CTalonesCtrl::ClaseFila::Subtotal)
            subtotales << f.celda(CTalonesCtrl::ColImporte);
        else if (f.clase == CTalonesCtrl::ClaseFila::Total)
            total = f.celda(CTalonesCtrl::ColImporte);
    }
    // Documents are compared as sets, hence the sorting on both sides; the size check makes a
    // count mismatch visible on its own. Subtotals further down are compared unsorted, so the
    // types must come in the grid's order.
    QStringList impresos = numeros(t);
    EXPECT_EQ(impresos.size(), deRejilla.size());
    impresos.sort();
    deRejilla.sort();
    EXPECT_EQ(impresos, deRejilla);
    EXPECT_FALSE(t.contains(QStringLiteral("0000600"))); // another company's

    QStringList sub;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Importe Subtotal:")))
            sub << l.simplified().section(QLatin1Char(' '), -1);
    EXPECT_EQ(sub, subtotales);
    // In cents: 100 for document 520, 777 for 1000, and 123456 + 20000 + 1000 + 5 = 144461 for the
    // third type. States 2 and 3 are included in the sum. The total is 100 + 777 + 144461 =
    // 145338, or 1.453,38.
    EXPECT_EQ(sub, (QStringList{QStringLiteral("1,00"), QStringLiteral("7,77"), QStringLiteral("1.444,61")}));
    EXPECT_EQ(linea(t, QStringLiteral("Importe Total:")), QStringLiteral("Importe Total: ") + total);
    EXPECT_EQ(total, QStringLiteral("1.453,38"));

    EXPECT_TRUE(t.contains(gstrOtrasEntMenor.trimmed()));
    EXPECT_TRUE(t.contains(QStringLiteral("ALTA DOCUMENTOS")));
}

TEST_F(InfTalonesCriterioTest, DosRemesasConUnaDescripcionSonDosGrupos)
{
    const QString t =
        informe({criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)});
    // Ordered by the account alone the two "ALFA" would interleave
    // (0000501, 0000511, 0000500, 0000510); by remittance they do not.
    const QStringList n = numeros(t);
    // The first two numbers, 0000520 and 0001000, belong to other types and are skipped. Within
    // each remittance the document without an account comes first.
    EXPECT_EQ(n.mid(2), (QStringList{QStringLiteral("0000501"), QStringLiteral("0000500"), QStringLiteral("0000511"),
                                     QStringLiteral("0000510")}));
}

TEST_F(InfTalonesCriterioTest, LineaDelDocumentoConEstadoClienteYUltimoEnvio)
{
    const QString t =
        informe({criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)});
    // Blank columns vanish from the simplified line, so a date's position does not tell which
    // column it is in. Here it is the document's own date, while for 0000520 below it is that of
    // the last sending.
    EXPECT_EQ(linea(t, QStringLiteral("0000500")),
              QStringLiteral("Correcto ALFA FERRETERIA SOL 91630001121234567890 0000500 8200 15/01/2027 1.234,56"));
    EXPECT_EQ(linea(t, QStringLiteral("0000501")), QStringLiteral("Incorrecto ALFA 0000501 4200 200,00"));
    EXPECT_EQ(linea(t, QStringLiteral("0000510")),
              QStringLiteral("Correcto ALFA GENERICO 00490002331234567890 0000510 4200 10,00"));
    // Sent in two files: printed once, with the later date.
    const QStringList beta = t.split(QLatin1Char('\n')).filter(QStringLiteral("0000520"));
    ASSERT_EQ(beta.size(), 1);
    EXPECT_TRUE(beta[0].simplified().endsWith(QStringLiteral("0000520 4200 03/12/2026 1,00")));
}

// Document 501 matches by its state and has no account or sending; 520 matches by its first
// sending. Joins that demanded an account or a sending row would drop 501 before the O condition
// could keep it.
TEST_F(InfTalonesCriterioTest, UnaRamaOConservaLosDocumentosSinCuentaNiEnvio)
{
    const QList<CriterioConsulta> c{
        criterio(CriterioConsulta::Conector::Ninguno, kEstado, QStringLiteral("="), QStringLiteral("Incorrecto")),
        criterio(CriterioConsulta::Conector::O, kFechaEnvio, QStringLiteral("="), QDate(2026, 12, 1))};
    QStringList deRejilla;
    for (const auto& f : rejilla(c))
        if (f.clase == CTalonesCtrl::ClaseFila::Documento)
            deRejilla << f.celda(CTalonesCtrl::ColNumDoc);
    QStringList impresos = numeros(informe(c));
    impresos.sort();
    deRejilla.sort();
    EXPECT_EQ(impresos, deRejilla);
    EXPECT_TRUE(impresos.contains(QStringLiteral("0000501")));
    EXPECT_TRUE(impresos.contains(QStringLiteral("0000520")));
}

TEST_F(InfTalonesCriterioTest, ElTotalSoloEnLaUltimaPagina)
{
    // OEN is a type not used in SetUp, so its subtotal holds just these 90 documents.
    remesa(70, QStringLiteral("GRANDE"), QStringLiteral("OEN"));
    for (int i = 0; i < 90; ++i)
        talon(7000 + i, 70, 1, 100000 + i, 1);
    const QString t = informe({criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)});
    const QStringList p = paginas(t);
    ASSERT_GE(p.size(), 3);
    for (int i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(plano(p[i]).contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(p.size()))) << i;
        EXPECT_EQ(p[i].contains(QStringLiteral("Importe Total:")), i == p.size() - 1) << i;
    }
    // 90 × 1.000,00 plus 0+1+…+89 cents, and the rest.
    EXPECT_EQ(linea(t, QStringLiteral("90.040,05")), QStringLiteral("Importe Subtotal: 90.040,05"));
    // 9004005 cents for the new type plus the 145338 of SetUp make 9149343, or 91.493,43.
    EXPECT_EQ(linea(p.last(), QStringLiteral("Importe Total:")), QStringLiteral("Importe Total: 91.493,43"));
}

// Prints a remittance description and a customer name wider than their columns, then measures the
// words of that row in the PDF: each has to end inside its own column.
TEST_F(InfTalonesCriterioTest, UnTextoLargoNoInvadeLaColumnaSiguiente)
{
    sql(QStringLiteral("UPDATE Remesas SET Descripcion = 'OTRAS ENTIDADES SOBRE EL UMBRAL' WHERE IdRemesa = 50"));
    sql(QStringLiteral("UPDATE Clientes SET Nombre = 'CONSTRUCCIONES Y REFORMAS DEL NORTE, S.L.' "
                       "WHERE IdCliente = 'C1'"));
    gCriteriosConsulta = {criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)};
    imprimir([] { EXPECT_FALSE(CInformes().InfTalonesCriterio(gCriteriosConsulta, QStringLiteral("Importe > 0"))); },
             QStringLiteral("InfTalonesCriterio_largos"));

    // Each printed word and its left and right edges in points.
    QProcess p;
    // With -bbox, pdftotext gives a box for every word, and "-" sends the result to standard
    // output. The program must be on the PATH, otherwise the wait below fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"),
                                          carpeta.file(QStringLiteral("InfTalonesCriterio_largos.pdf")),
                                          QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    struct Palabra {
        QString texto;
        double izquierda, derecha;
    };
    QMap<int, QList<Palabra>> lineas;
    for (auto m = palabra.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        // Words are grouped by their top edge rounded to whole points, which puts the words of one
        // printed line under one key.
        lineas[qRound(w.captured(2).toDouble())].append(
            {w.captured(4), w.captured(1).toDouble(), w.captured(3).toDouble()});
    }
    QList<Palabra> documento;
    for (const auto& l : std::as_const(lineas))
        if (std::any_of(l.begin(), l.end(), [](const Palabra& w) { return w.texto == QStringLiteral("0000500"); }))
            documento = l;
    ASSERT_FALSE(documento.isEmpty());

    // The line's columns in points (the page's left margin is 1100 twips).
    const auto pt = [](int twips) { return (1100 + twips) / 20.0; };
    const struct {
        double izquierda, derecha, siguiente;
        QString comienzo;
    } columnas[] = {{pt(1417), pt(1417 + 2126), pt(3685), QStringLiteral("OTRAS ENTIDADES")},
                    {pt(3685), pt(3685 + 2268), pt(6094), QStringLiteral("CONSTRUCCIONES Y")}};
    for (const auto& c : columnas) {
        QStringList dentro;
        for (const Palabra& w : documento)
            if (w.izquierda >= c.izquierda - 0.5 && w.izquierda < c.siguiente) {
                dentro << w.texto;
                EXPECT_LE(w.derecha, c.derecha + 0.5) << w.texto.toStdString();
            }
        const QString columna = dentro.join(QLatin1Char(' '));
        // Only the line holding the document number is examined, so the check is on how the text
        // begins, not on the whole of it.
        EXPECT_TRUE(columna.startsWith(c.comienzo)) << columna.toStdString();
    }
}

TEST_F(InfTalonesCriterioTest, UnaCabeceraDeTipoNuncaQuedaSolaAlPieDeLaPagina)
{
    QStringList etiquetas;
    // Headings are recognised by their whole line, so the labels are simplified in the same way as
    // the page text.
    for (const char* tipo : {"OET", "OEN", "ZVT", "ZVN", "SR"})
        etiquetas << CTalonesCtrl::EtiquetaTipo(QString::fromLatin1(tipo)).simplified();
    static const QRegularExpression documento(QStringLiteral("\\b\\d{7}\\b"));
    remesa(53, QStringLiteral("GAMMA"), QStringLiteral("OET"));
    // One more document of the first type at each turn moves the next
    // type's heading down the first page until it reaches its foot.
    int cabecerasAlPie = 0;
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        talon(5300 + n, 53, 1, 100 * n, 1);
        // The first seven turns only add documents. The report is printed for n = 8 to 22, when
        // the first type has 9 to 23 documents, counting 0000520.
        if (n < 8)
            continue;
        const QString t = informe({criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)});
        const QStringList p = paginas(t);
        for (int i = 0; i < p.size(); ++i) {
            const QStringList lineas = plano(p[i]).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (int l = 0; l < lineas.size(); ++l) {
                if (!etiquetas.contains(lineas[l]))
                    continue;
                // The heading's first document follows it on its page.
                const bool seguida = l + 1 < lineas.size() && documento.match(lineas[l + 1]).hasMatch();
                EXPECT_TRUE(seguida) << "page " << i + 1 << ": " << lineas[l].toStdString() << " then "
                                     << (l + 1 < lineas.size() ? lineas[l + 1].toStdString() : std::string("nothing"));
                if (!seguida)
                    ++cabecerasAlPie;
            }
        }
        // On the turns where the text does not fit on one page, the second must have documents and
        // not just the closing amounts.
        if (p.size() > 1) {
            EXPECT_TRUE(documento.match(p[1]).hasMatch()) << "a second page holds documents";
        }
    }
    EXPECT_EQ(cabecerasAlPie, 0);
}

// The description is wider than its column, so it has to wrap downwards. The test collects the
// column's words from a document's row to the next and expects the full text back, for both
// documents of the remittance.
TEST_F(InfTalonesCriterioTest, LaDescripcionDeLaRemesaSeImprimeEnteraEnSuColumna)
{
    const QString larga = QStringLiteral("Remesa automática 2 - 14/12/2026 - 14/12/2026");
    sql(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = 50"), {larga});
    gCriteriosConsulta = {criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)};
    imprimir([] { EXPECT_FALSE(CInformes().InfTalonesCriterio(gCriteriosConsulta, QStringLiteral("Importe > 0"))); },
             QStringLiteral("InfTalonesCriterio_remesa"));

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"),
                                          carpeta.file(QStringLiteral("InfTalonesCriterio_remesa.pdf")),
                                          QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    static const QRegularExpression numero(QStringLiteral("^\\d{7}$"));
    struct Palabra {
        QString texto;
        double izquierda, arriba, derecha;
    };
    // The top edge is kept as well, because wrapped text is assigned to a document by its height.
    // Heights start again on each page, so this relies on these rows sharing one.
    QList<Palabra> palabras;
    for (auto m = palabra.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        palabras.append({w.captured(4), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble()});
    }
    // The rows of the two documents of that remittance, in print order, and
    // the row after them.
    const auto pt = [](int twips) { return (1100 + twips) / 20.0; };
    QList<double> filas;
    for (const Palabra& w : palabras)
        if (numero.match(w.texto).hasMatch() && w.izquierda >= pt(8220) - 1 && w.izquierda < pt(9354))
            filas << w.arriba;
    // upper_bound below needs the tops in ascending order.
    std::sort(filas.begin(), filas.end());
    QList<double> deLaRemesa;
    for (const QString& n : {QStringLiteral("0000500"), QStringLiteral("0000501")})
        for (const Palabra& w : palabras)
            if (w.texto == n)
                deLaRemesa << w.arriba;
    // Each of the two numbers must be printed exactly once.
    ASSERT_EQ(deLaRemesa.size(), 2);
    for (const double arriba : deLaRemesa) {
        // Adding half a point steps over the document's own row, so the result is the next one
        // down. After the last row there is none, and 1e9 leaves the range open.
        const auto siguiente = std::upper_bound(filas.begin(), filas.end(), arriba + 0.5);
        const double hasta = siguiente == filas.end() ? 1e9 : *siguiente;
        // The words of the remittance column from this row down to the next.
        QStringList columna;
        for (const Palabra& w : palabras)
            if (w.arriba >= arriba - 0.5 && w.arriba < hasta - 0.5 && w.izquierda >= pt(1417) - 0.5
                && w.izquierda < pt(3685)) {
                columna << w.texto;
                EXPECT_LE(w.derecha, pt(1417 + 2126) + 0.5) << w.texto.toStdString();
            }
        // The words are joined with single spaces in the order pdftotext gives them, so a lost,
        // cut or repeated word makes the comparison fail.
        EXPECT_EQ(columna.join(QLatin1Char(' ')), larga);
    }
}

// An empty list is refused with InvalidCall instead of printing every document, and the error
// names the report as its source.
TEST_F(InfTalonesCriterioTest, CriteriosVaciosFallanConLaFuenteDelInforme)
{
    const Failure f = fallaCon([] { CInformes().InfTalonesCriterio({}, QString()); });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    EXPECT_EQ(f.source(), QStringLiteral(" CInformes.InfTalonesCriterio "));
}

} // namespace

namespace {

TEST_F(InfTalonesCriterioTest, CapturaInformeTalonesCriterio)
{
    // The description is free text for the page; the filtering is done by the criterion.
    const QString t = informe({criterio(CriterioConsulta::Conector::Ninguno, kImporte, QStringLiteral(">"), 0)},
                              QStringLiteral("(Talones.Importe > 0)"));
    EXPECT_FALSE(t.isEmpty());
}

} // namespace
