/*
 * Exercises the report engine on rows written in the tests themselves, with no query involved.
 * Listado defines a small layout; a typical test builds one, hands it rows through fijarDatos,
 * calls Run and then reads the result as text, or as placed elements where the position matters.
 * During Run, FetchData replaces each amount with its printed form, while the group sums must
 * still come from the original cents. Groups, page breaks, hidden and growing parts and lookups by
 * name are each checked on that layout.
 */
#include "InformesFixture.h"

#include "Importe.h"

namespace {

/// A small layout over rows given inline: groups by a key, sums cents that
/// FetchData has turned into text, optional page break after each group.
class Listado : public Informe {
public:
    explicit Listado(bool saltoPorGrupo) : Informe(QStringLiteral("Listado"))
    {
        // Measures are in twips, 1440 to the inch. A row, a group header and a group footer take
        // 300 each, and the position checks below rely on it.
        cabeceraPagina.alto = 600;
        cabeceraPagina.etiqueta(QStringLiteral("lblTitulo"), {0, 0, 6000, 300}, QStringLiteral("LISTADO DE PRUEBA"));
        Grupo& g = agregarGrupo(QStringLiteral("strGrupo"));
        g.cabecera.alto = 300;
        g.cabecera.campo(QStringLiteral("fldGrupo"), {0, 0, 4000, 300}, QStringLiteral("strGrupo"));
        // Counts the headers formatted, which tells a test how many groups were opened. The hook
        // captures `this`, so in a copied Listado it would go on counting in the first object.
        g.cabecera.alFormatear = [this](Seccion&) { ++cabecerasFormateadas; };
        g.pie.alto = 300;
        g.pie.etiqueta(QStringLiteral("lblSuma"), {0, 0, 2000, 300}, QStringLiteral("SUMA"));
        Control& suma = g.pie.campo(QStringLiteral("fldSuma"), {2000, 0, 2000, 300}, QStringLiteral("dblImporte"), 8,
                                    Qt::AlignRight);
        suma.resumen = Control::Resumen::SumaGrupo;
        // Makes the sum work in cents although the column of that name holds text by the time it
        // prints; the format is applied to the result.
        suma.centimos = true;
        suma.formato = QStringLiteral("#,##0.00");
        Control& cuenta = g.pie.campo(QStringLiteral("fldCuenta"), {4500, 0, 1000, 300}, QStringLiteral("dblImporte"));
        // The field is bound to the amount, but this summary makes it print the number of rows in
        // the group.
        cuenta.resumen = Control::Resumen::CuentaGrupo;
        // With 2 a new page starts after the group footer; with 0 the next group follows on the
        // same page.
        g.pie.nuevaPagina = saltoPorGrupo ? 2 : 0;
        detalle.alto = 300;
        detalle.campo(QStringLiteral("fldNombre"), {0, 0, 3000, 300}, QStringLiteral("strNombre"));
        detalle.campo(QStringLiteral("fldImporte"), {3000, 0, 2000, 300}, QStringLiteral("dblImporte"), 8,
                      Qt::AlignRight);
        piePagina.alto = 400;
        piePagina.etiqueta(QStringLiteral("lblPagina"), {0, 0, 900, 300}, QStringLiteral("Página"));
        Control n;
        n.nombre = QStringLiteral("fldPagX");
        n.clase = Control::Clase::NumeroPagina;
        n.rect = {900, 0, 400, 300};
        piePagina.agregar(n);
        piePagina.etiqueta(QStringLiteral("lblDe"), {1300, 0, 300, 300}, QStringLiteral("de"));
        n.nombre = QStringLiteral("fldPagY");
        // The total depends on the last page, so it cannot be settled while earlier pages are
        // being laid out.
        n.clase = Control::Clase::TotalPaginas;
        n.rect = {1600, 0, 400, 300};
        piePagina.agregar(n);
    }
    int cabecerasFormateadas = 0;

protected:
    // Turns the cents of the current row into text, 123456 into "1.234,56". It starts from the
    // value as read, since text in that form would convert to 0 through toLongLong. At the end of
    // the data there is no row to convert, hence the early return.
    void FetchData(Registro& r) override
    {
        if (finDatos())
            return;
        r.fijar(QStringLiteral("dblImporte"), Importe::deCentimos(r.leido(QStringLiteral("dblImporte")).toLongLong()).formato());
    }
};

using InformeMotorTest = InformesTest;

// Builds rows whose values are in the order of kColumnas: group, name, cents.
QList<QVector<QVariant>> filas(std::initializer_list<std::tuple<const char*, const char*, qint64>> t)
{
    QList<QVector<QVariant>> r;
    for (const auto& [g, n, c] : t)
        r.push_back({QString::fromUtf8(g), QString::fromUtf8(n), QVariant(c)});
    return r;
}

// Names are matched to row values by position, so a change of order here has to be made in filas()
// and in the rows written by hand too.
const QStringList kColumnas{QStringLiteral("strGrupo"), QStringLiteral("strNombre"), QStringLiteral("dblImporte")};

TEST_F(InformeMotorTest, LasSumasDeGrupoSumanLosCentimosNoElTextoFormateado)
{
    Listado rpt(false);
    // "1.234,56" read back as a number would be 1,234 or 1.234.
    rpt.fijarDatos(kColumnas, filas({{"A", "UNO", 123456}, {"A", "DOS", 100001}, {"B", "TRES", 5}}));
    rpt.Run();
    const QString t = textoDe(rpt);
    EXPECT_EQ(linea(t, QStringLiteral("UNO")), QStringLiteral("UNO 1.234,56"));
    const QStringList sumas = t.split(QLatin1Char('\n')).filter(QStringLiteral("SUMA"));
    ASSERT_EQ(sumas.size(), 2);
    // 123456 + 100001 = 223457 cents, printed as 2.234,57, and then the count of 2 rows.
    EXPECT_EQ(sumas[0].simplified(), QStringLiteral("SUMA 2.234,57 2"));
    EXPECT_EQ(sumas[1].simplified(), QStringLiteral("SUMA 0,05 1"));
    EXPECT_EQ(rpt.cabecerasFormateadas, 2);
    EXPECT_EQ(rpt.paginas(), 1);
    EXPECT_TRUE(plano(t).contains(QStringLiteral("Página 1 de 1")));
}

TEST_F(InformeMotorTest, SaltoTrasCadaGrupoSinPaginaFinalVacia)
{
    Listado rpt(true);
    rpt.fijarDatos(kColumnas, filas({{"A", "UNO", 1}, {"B", "DOS", 2}, {"C", "TRES", 3}}));
    rpt.Run();
    const QStringList p = paginas(textoDe(rpt));
    // Three groups give three pages: the break after the last footer must not open a fourth.
    ASSERT_EQ(p.size(), 3);
    EXPECT_TRUE(p[0].contains(QStringLiteral("UNO")) && !p[0].contains(QStringLiteral("DOS")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("TRES")));
    EXPECT_TRUE(plano(p[2]).contains(QStringLiteral("Página 3 de 3")));
    EXPECT_EQ(rpt.paginas(), 3);
}

TEST_F(InformeMotorTest, UnaClaveQueVuelveAbreOtroGrupo)
{
    Listado rpt(false);
    // A group ends when the key changes from one row to the next, so A, B, A gives three headers.
    // For one group per key the rows have to arrive sorted.
    rpt.fijarDatos(kColumnas, filas({{"A", "UNO", 1}, {"B", "DOS", 2}, {"A", "TRES", 3}}));
    rpt.Run();
    EXPECT_EQ(rpt.cabecerasFormateadas, 3);
}

TEST_F(InformeMotorTest, SinFilasUnaPaginaConSuCabeceraYPie)
{
    Listado rpt(false);
    // With no rows no group is opened, so neither its header nor its SUMA line prints, but the
    // page itself does.
    rpt.fijarDatos(kColumnas, {});
    rpt.Run();
    const QString t = textoDe(rpt);
    EXPECT_EQ(rpt.paginas(), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("LISTADO DE PRUEBA")));
    EXPECT_TRUE(plano(t).contains(QStringLiteral("Página 1 de 1")));
    EXPECT_FALSE(t.contains(QStringLiteral("SUMA")));
}

TEST_F(InformeMotorTest, UnaSeccionOcultaNoOcupaSitio)
{
    Listado rpt(false);
    rpt.detalle.visible = false;
    rpt.fijarDatos(kColumnas, filas({{"A", "UNO", 1}, {"A", "DOS", 2}}));
    rpt.Run();
    const QString t = textoDe(rpt);
    EXPECT_FALSE(t.contains(QStringLiteral("UNO")));
    // Hiding the detail does not take its rows out of the summaries: 1 + 2 cents still give 0,03
    // over 2 rows.
    EXPECT_EQ(linea(t, QStringLiteral("SUMA")), QStringLiteral("SUMA 0,03 2"));
}

TEST_F(InformeMotorTest, UnaCabeceraDeGrupoPasaDePaginaConSuPrimeraFila)
{
    // One more row of the first group at each turn walks the second group's
    // header down the first page and over its foot.
    int vistas = 0;
    // Each turn moves the second header 300 twips down, exactly one row, so the range tries every
    // row position around the foot of the page.
    for (int n = 30; n <= 50; ++n) {
        SCOPED_TRACE(n);
        Listado rpt(false);
        QList<QVector<QVariant>> f;
        for (int i = 0; i < n; ++i)
            f.push_back({QStringLiteral("A"), QStringLiteral("FILA%1").arg(i), QVariant(qint64(i))});
        f.push_back({QStringLiteral("B"), QStringLiteral("PRIMERA DE B"), QVariant(qint64(1))});
        rpt.fijarDatos(kColumnas, f);
        rpt.Run();
        for (const Informe::Pagina& p : rpt.paginasCompuestas())
            for (const Informe::Elemento& e : p.elementos) {
                if (e.control.nombre != QStringLiteral("fldGrupo"))
                    continue;
                ++vistas;
                // Its first row right under it, on the same page.
                const bool fila = std::any_of(p.elementos.begin(), p.elementos.end(), [&](const Informe::Elemento& d) {
                    // 300 is the height of the group header, so the first row has to start exactly
                    // where the header ends.
                    return d.control.nombre == QStringLiteral("fldNombre") && d.origen.y() == e.origen.y() + 300;
                });
                EXPECT_TRUE(fila) << e.control.texto.toStdString();
            }
    }
    // 21 values of n, from 30 to 50, with two groups each give 42 headers. The count fails if a
    // header is lost or repeated on a following page, and keeps the loop from passing with none
    // seen.
    EXPECT_EQ(vistas, 2 * 21);
}

TEST_F(InformeMotorTest, UnCampoQueCreceSeImprimeEnteroYEmpujaLaFilaSiguiente)
{
    Listado rpt(false);
    // The layout can be changed after construction, but it has to be done before Run, which
    // composes the pages.
    rpt.detalle.control(QStringLiteral("fldNombre")).crecer = true;
    const QString largo = QStringLiteral("UN NOMBRE MUY LARGO QUE NO CABE EN SU COLUMNA DE TRES MIL TWIPS NI DE LEJOS");
    rpt.fijarDatos(kColumnas, {{QStringLiteral("A"), largo, QVariant(qint64(1))},
                               {QStringLiteral("A"), QStringLiteral("CORTO"), QVariant(qint64(2))}});
    rpt.Run();
    std::vector<Informe::Elemento> nombres;
    for (const Informe::Elemento& e : rpt.paginasCompuestas().front().elementos)
        if (e.control.nombre == QStringLiteral("fldNombre"))
            nombres.push_back(e);
    ASSERT_EQ(nombres.size(), 2u);
    // The composed text holds a line feed at each wrap. Joining the lines with blanks gives back
    // the original, so it breaks between words and loses nothing.
    const QStringList lineas = nombres[0].control.texto.split(QLatin1Char('\n'));
    ASSERT_GE(lineas.size(), 2);
    EXPECT_EQ(lineas.join(QLatin1Char(' ')), largo);
    // The row below starts below every line of the one above.
    EXPECT_GE(nombres[1].origen.y(), nombres[0].origen.y() + nombres[0].control.rect.height());
    EXPECT_EQ(nombres[1].control.texto, QStringLiteral("CORTO"));
    // Every word printed, none cut short.
    const QString t = textoDe(rpt);
    for (const QString& palabra : largo.split(QLatin1Char(' ')))
        EXPECT_TRUE(t.contains(palabra)) << palabra.toStdString();
    // 0x2026 is the ellipsis, the mark Qt leaves where it shortens a text to fit.
    EXPECT_FALSE(t.contains(QChar(0x2026)));
}

TEST_F(InformeMotorTest, UnControlQueNoExisteEsUnFallo)
{
    Listado rpt(false);
    // An unknown name raises a failure for controls and sections alike, so a misspelt name shows
    // up at the lookup.
    EXPECT_EQ(fallaCon([&] { rpt.detalle.control(QStringLiteral("noExiste")); }).number(), ErrNum::InvalidCall);
    EXPECT_EQ(fallaCon([&] { rpt.seccion(QStringLiteral("GroupHeader9")); }).number(), ErrNum::InvalidCall);
}

} // namespace
