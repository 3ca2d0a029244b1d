/*
 * Lays out a report made of bands and draws it on a printer or into a PDF. Run walks the rows,
 * opens and closes groups as their keys change, turns each section into a band and stacks the
 * bands on pages; a second pass adds page headers and footers once the page count is known.
 * Drawing only paints the stored elements. These hold copies of their controls, so a hook that
 * alters a section for one row leaves earlier bands as they were. The order is fijarDatos, Run,
 * then printing. Measures are in twips, 1440 to the inch, counted from the margins.
 */
#include "Informe.h"

#include "Failure.h"
#include "Importe.h"
#include "Recordset.h"
#include "Recursos.h"
#include "Regional.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QtMath>

#include <utility>

namespace {

constexpr const char* kFuente = "Informe";

// Marked noreturn so that Seccion::control can end with this call and no return value.
[[noreturn]] void faltaControl(const QString& seccion, const QString& control)
{
    throw Failure(ErrNum::InvalidCall, QString::fromUtf8(kFuente),
                  QStringLiteral("El control %1 no existe en la sección %2").arg(control, seccion));
}

// Applied to the nominal size: a 10-point control is 10 × 20 = 200 twips, and 200 × 0.88 gives a
// face of 176 units.
constexpr double kEscalaFuente = 0.88;

// An unknown alias yields an invalid variant and an empty database field a null one; both print as
// blank and are left out of totals.
bool nulo(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

/// The printing face of a control, sized in twips (one logical unit of the
/// page once it is drawn).
QFont fuenteDe(const Informe::Control& c)
{
    QFont f(Informe::familiaFuente());
    // The bundled face runs wider than the Arial the layouts were measured
    // in; this keeps captions inside their boxes.
    f.setPixelSize(qMax(1, qRound(c.puntos * 20 * kEscalaFuente)));
    f.setBold(c.negrita);
    // No ligatures: the PDF's text must read back ("fi", not one glyph).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

/// Room left at a growing box's right and foot: the page's device may
/// measure the face a little wider or taller than the layout did.
constexpr double kHolguraAncho = 0.97;
constexpr int kHolguraAlto = 30;

} // namespace

// ---------------------------------------------------------------- Registro

int Informe::Registro::indice(const QString& alias) const
{
    // There is no column map until fijarDatos runs. Its keys are in lower case, so an alias is
    // found whatever its case.
    if (!m_columnas)
        return -1;
    return m_columnas->value(alias.toLower(), -1);
}

bool Informe::Registro::tiene(const QString& alias) const
{
    return indice(alias) >= 0;
}

QVariant Informe::Registro::valor(const QString& alias) const
{
    const int i = indice(alias);
    return i < 0 ? QVariant() : m_valores.at(i);
}

// The value as it came from the data. fijar changes only the printed one, so a total still adds
// the stored number after FetchData has replaced it with a text.
QVariant Informe::Registro::leido(const QString& alias) const
{
    const int i = indice(alias);
    return i < 0 ? QVariant() : m_leidos.at(i);
}

void Informe::Registro::fijar(const QString& alias, const QVariant& v)
{
    const int i = indice(alias);
    // Reading an unknown alias gives an empty value, but writing one throws, since the value would
    // be lost unnoticed.
    if (i < 0)
        throw Failure(3265, QString::fromUtf8(kFuente),
                      QStringLiteral("No se encontró el elemento en esta colección: %1").arg(alias));
    m_valores[i] = v;
}

// ----------------------------------------------------------------- Seccion

Informe::Control& Informe::Seccion::control(const QString& n)
{
    // The first match wins, ignoring case, so a second control with the same name in the section
    // cannot be reached by name.
    for (Control& c : controles)
        if (c.nombre.compare(n, Qt::CaseInsensitive) == 0)
            return c;
    faltaControl(nombre, n);
}

const Informe::Control& Informe::Seccion::control(const QString& n) const
{
    // The other overload only searches, so dropping const here changes nothing in the section.
    return const_cast<Seccion*>(this)->control(n);
}

Informe::Control& Informe::Seccion::agregar(Control c)
{
    // The reference returned is to the stored control, so the caller can set more properties on
    // it; the parameter is left moved-out.
    controles.push_back(std::move(c));
    return controles.back();
}

Informe::Control& Informe::Seccion::etiqueta(const QString& n, const QRect& r, const QString& texto, double puntos,
                                             bool negrita, Qt::Alignment a)
{
    Control c;
    c.nombre = n;
    c.rect = r;
    c.texto = texto;
    c.puntos = puntos;
    c.negrita = negrita;
    c.alineacion = a;
    return agregar(std::move(c));
}

Informe::Control& Informe::Seccion::campo(const QString& n, const QRect& r, const QString& alias, double puntos,
                                          Qt::Alignment a)
{
    Control c;
    c.nombre = n;
    c.clase = Control::Clase::Campo;
    c.rect = r;
    c.campo = alias;
    c.puntos = puntos;
    c.alineacion = a;
    return agregar(std::move(c));
}

Informe::Control& Informe::Seccion::linea(const QString& n, const QPoint& desde, const QPoint& hasta)
{
    Control c;
    c.nombre = n;
    c.clase = Control::Clase::Linea;
    // A line keeps its start and the signed distance to its end, not a real box: from (0, 100) to
    // (5000, 100) the width is 5000 and the height 0. dibujarPagina adds them back to find the
    // end.
    c.rect = QRect(desde.x(), desde.y(), hasta.x() - desde.x(), hasta.y() - desde.y());
    return agregar(std::move(c));
}

Informe::Control& Informe::Seccion::rectangulo(const QString& n, const QRect& r)
{
    Control c;
    c.nombre = n;
    c.clase = Control::Clase::Rectangulo;
    c.rect = r;
    return agregar(std::move(c));
}

// ----------------------------------------------------------------- Informe

Informe::Informe(QString nombre) : m_nombre(std::move(nombre)) {}

Informe::~Informe() = default;

// Groups nest in the order they are added, the first being the outermost, and their sections are
// numbered from 1: GroupHeader1, GroupFooter1. The header is held until the next band, so it is
// not left alone at the foot of a page.
Informe::Grupo& Informe::agregarGrupo(const QString& clave)
{
    Grupo g;
    g.clave = clave;
    const QString n = QString::number(m_grupos.size() + 1);
    g.cabecera.conSiguiente = true;
    g.cabecera.nombre = QStringLiteral("GroupHeader") + n;
    g.pie.nombre = QStringLiteral("GroupFooter") + n;
    m_grupos.push_back(std::move(g));
    return m_grupos.back();
}

Informe::Seccion& Informe::seccion(const QString& n)
{
    for (Seccion* s : {&cabeceraInforme, &cabeceraPagina, &detalle, &piePagina, &pieInforme})
        if (s->nombre.compare(n, Qt::CaseInsensitive) == 0)
            return *s;
    for (Grupo& g : m_grupos) {
        if (g.cabecera.nombre.compare(n, Qt::CaseInsensitive) == 0)
            return g.cabecera;
        if (g.pie.nombre.compare(n, Qt::CaseInsensitive) == 0)
            return g.pie;
    }
    throw Failure(ErrNum::InvalidCall, QString::fromUtf8(kFuente), QStringLiteral("La sección %1 no existe").arg(n));
}

// Copies every row into memory, so the report can be laid out again without the recordset, which
// is left at its end.
void Informe::fijarDatos(Recordset& rs)
{
    QStringList columnas;
    for (int i = 0; i < rs.FieldCount(); ++i)
        columnas << rs.FieldName(i);
    QList<QVector<QVariant>> filas;
    rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext()) {
        QVector<QVariant> f(columnas.size());
        for (int i = 0; i < columnas.size(); ++i)
            f[i] = rs.value(i);
        filas.push_back(std::move(f));
    }
    fijarDatos(columnas, filas);
}

void Informe::fijarDatos(const QStringList& columnas, const QList<QVector<QVariant>>& filas)
{
    auto mapa = std::make_shared<QHash<QString, int>>();
    // Names that differ only in case share one entry, and the last such column wins.
    for (int i = 0; i < columnas.size(); ++i)
        mapa->insert(columnas.at(i).toLower(), i);
    // One map is shared by all the records made from these rows. A new one is built each time, so
    // a record made earlier keeps the map that fits its values.
    m_columnas = std::move(mapa);
    m_filas.clear();
    m_filas.reserve(std::size_t(filas.size()));
    for (const QVector<QVariant>& f : filas)
        m_filas.push_back(Fila{f});
}

Informe::Registro Informe::registroDe(const Fila& f) const
{
    Registro r;
    r.m_columnas = m_columnas;
    // Both lists start equal and part only where FetchData calls fijar.
    r.m_leidos = f.valores;
    r.m_valores = f.valores;
    return r;
}

// In twips: 210 mm / 25.4 × 1440 is 11905.5, rounded to 11906, and 297 mm gives 16838. Landscape
// swaps the two.
QSize Informe::tamanoPagina() const
{
    // A4: 210 × 297 mm.
    const QSize vertical(11906, 16838);
    return orientacion == Orientacion::Horizontal ? vertical.transposed() : vertical;
}

int Informe::limiteCuerpo() const
{
    // The page header is not subtracted because m_y already starts below it. With margins of 720
    // above and below and a footer of 300, the limit is 16838 - 1440 - 300 = 15098.
    return tamanoPagina().height() - margenes.top() - margenes.bottom() - (piePagina.visible ? piePagina.alto : 0);
}

void Informe::nuevaPagina()
{
    m_paginas.emplace_back();
    // The header's room is reserved now although it is drawn in the second pass. A hook that
    // changes its height or visibility only then does not move the body.
    m_y = cabeceraPagina.visible ? cabeceraPagina.alto : 0;
    m_saltoPendiente = false;
    // The last block is on the page just left, so it cannot be carried over from this one.
    m_ultimoBloque.reset();
}

QStringList Informe::lineasDe(const Control& c)
{
    QTextLayout disposicion(c.texto, fuenteDe(c));
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    disposicion.setTextOption(opcion);
    QStringList lineas;
    disposicion.beginLayout();
    for (QTextLine l = disposicion.createLine(); l.isValid(); l = disposicion.createLine()) {
        // Lines break a little before the edge: a box 3000 wide is filled up to 2910.
        l.setLineWidth(c.rect.width() * kHolguraAncho);
        lineas << c.texto.mid(l.textStart(), l.textLength()).trimmed();
    }
    disposicion.endLayout();
    // Lines with only blanks were trimmed to nothing and go, so they add no height.
    lineas.removeAll(QString());
    return lineas;
}

QString Informe::formatear(const Control& c, const QVariant& v)
{
    if (nulo(v))
        return QString();
    // The value is a whole number of cents, 12345 for 123.45. One that does not convert prints as
    // it is.
    if (c.centimos) {
        bool ok = false;
        const qint64 cents = v.toLongLong(&ok);
        if (ok)
            return Importe::deCentimos(cents).formato(c.formato.isEmpty() ? QStringLiteral("#,##0.00") : c.formato);
        return v.toString();
    }
    // Text skips the number format even when it looks like a number, so a code such as 0049 keeps
    // its zeros.
    if (!c.formato.isEmpty() && v.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            return Regional::actual().formatear(d, c.formato);
    }
    return v.toString();
}

// nivel is the index of the group whose totals are wanted. Bands outside a group pass -1: their
// plain fields print from the current row and their totals are blank.
QString Informe::textoCampo(const Control& c, int nivel) const
{
    if (c.resumen == Control::Resumen::Ninguno)
        return formatear(c, m_actual.valor(c.campo));
    if (nivel < 0 || nivel >= int(m_acumulados.size()))
        return QString();
    const Acumulado a = m_acumulados[std::size_t(nivel)].value(c.nombre);
    if (c.resumen == Control::Resumen::CuentaGrupo)
        return QString::number(a.cuenta);
    if (c.centimos)
        return formatear(c, QVariant(a.centimos));
    return formatear(c, QVariant(a.suma));
}

// Each row is added directly to every group level, not passed up when an inner group closes. Only
// controls in group footers are totalled, by control name, so two totals in one footer need
// different names.
void Informe::acumular(const Registro& r)
{
    for (std::size_t g = 0; g < m_grupos.size(); ++g) {
        for (const Control& c : m_grupos[g].pie.controles) {
            if (c.resumen == Control::Resumen::Ninguno)
                continue;
            // Sums and counts read the value as stored, never the text
            // FetchData made of it for printing.
            const QVariant v = r.leido(c.campo);
            // A null is neither summed nor counted, so a count is of filled values, not of rows.
            if (nulo(v))
                continue;
            Acumulado& a = m_acumulados[g][c.nombre];
            ++a.cuenta;
            if (c.resumen == Control::Resumen::SumaGrupo) {
                // Cents are added as whole amounts, which keeps totals free of the rounding of
                // double.
                if (c.centimos)
                    a.centimos = (Importe::deCentimos(a.centimos) + Importe::deCentimos(v.toLongLong())).centimos();
                else
                    a.suma += v.toDouble();
            }
        }
    }
}

std::optional<Informe::Banda> Informe::componer(Seccion& s, int nivel) const
{
    // An empty band takes no room and starts no page.
    if (!s.visible || (s.alto == 0 && s.controles.empty()))
        return std::nullopt;
    Banda b;
    // The value 2 asks for a new page after this band, not before it.
    b.salto = s.nuevaPagina == 2;
    b.conAnterior = s.conAnterior;
    int crece = 0;
    for (const Control& c : s.controles) {
        if (!c.visible)
            continue;
        Elemento e{c, QPoint(0, 0)};
        if (c.clase == Control::Clase::Campo)
            e.control.texto = textoCampo(c, nivel);
        if (c.crecer && !e.control.texto.isEmpty()) {
            const QStringList lineas = lineasDe(e.control);
            if (lineas.size() > 1) {
                e.control.texto = lineas.join(QLatin1Char('\n'));
                // Three lines of 220 need 660 + 30 = 690. In a box 240 high that is 450 more, so a
                // band of 300 becomes 750 high. The band grows by its neediest control only, and
                // controls lower in the section are not moved down.
                const int alto = qCeil(lineas.size() * QFontMetricsF(fuenteDe(c)).lineSpacing()) + kHolguraAlto;
                if (alto > c.rect.height()) {
                    crece = qMax(crece, alto - c.rect.height());
                    e.control.rect.setHeight(alto);
                }
            }
        }
        b.elementos.push_back(std::move(e));
    }
    b.alto = s.alto + crece;
    return b;
}

void Informe::colocar(Seccion& s, int nivel)
{
    // The hook runs before composing because it may change texts, height or visibility. Its
    // changes stay on the section for later rows, so a hook that hides something for one row must
    // show it again for the next.
    if (s.alFormatear)
        s.alFormatear(s);
    std::optional<Banda> b = componer(s, nivel);
    if (!b)
        return;
    // A held band waits in m_retenidas for the next one that is not held. One that asks for a new
    // page after it cannot wait for a companion.
    if (s.conSiguiente && !b->salto) {
        m_retenidas.push_back(std::move(*b));
        return;
    }
    situar(std::move(b));
}

void Informe::situar(std::optional<Banda> b)
{
    // The held headers and the new band form one block that is placed whole on one page.
    std::vector<Banda> bandas = std::exchange(m_retenidas, {});
    if (b)
        bandas.push_back(std::move(*b));
    if (bandas.empty())
        return;
    int alto = 0;
    for (const Banda& x : bandas)
        alto += x.alto;
    const int tope = cabeceraPagina.visible ? cabeceraPagina.alto : 0;
    std::vector<Elemento> arrastradas;
    int desdeY = 0;
    int altoArrastrado = 0;
    // With a limit of 15098, a block of 400 at 14900 goes to a new page. The test against tope
    // keeps a block taller than a page from leaving an empty page before it: at the top it is
    // placed anyway.
    if (m_saltoPendiente || (m_y + alto > limiteCuerpo() && m_y > tope)) {
        // The bands placed just before go over with it, unless they opened
        // their page themselves.
        if (!m_saltoPendiente && bandas.front().conAnterior && m_ultimoBloque && m_ultimoBloque->y > tope) {
            std::vector<Elemento>& previos = m_paginas.back().elementos;
            // The last block's elements are at the end of its page's list, so everything from its
            // first index on is what moves.
            const auto desde = previos.begin() + std::ptrdiff_t(m_ultimoBloque->desde);
            arrastradas.assign(std::make_move_iterator(desde), std::make_move_iterator(previos.end()));
            previos.erase(desde, previos.end());
            desdeY = m_ultimoBloque->y;
            altoArrastrado = m_y - desdeY;
        }
        nuevaPagina();
    }
    Pagina& p = m_paginas.back();
    // Recorded before the carried elements are added, so the block includes them and starts at the
    // top of the page. A following band that also keeps with the previous one then does not drag
    // them over again.
    m_ultimoBloque = Bloque{p.elementos.size(), m_y};
    if (!arrastradas.empty()) {
        // Negative when moving to the top of the next page: from 14600 to 300 each element shifts
        // by -14300, which keeps the distances between them.
        const int desplazamiento = m_y - desdeY;
        for (Elemento& e : arrastradas) {
            e.origen.ry() += desplazamiento;
            p.elementos.push_back(std::move(e));
        }
        m_y += altoArrastrado;
    }
    for (Banda& x : bandas) {
        for (Elemento& e : x.elementos) {
            e.origen = QPoint(0, m_y);
            p.elementos.push_back(std::move(e));
        }
        m_y += x.alto;
        // The break is only noted and happens when another band comes, so a break after the last
        // band leaves no blank page.
        if (x.salto)
            m_saltoPendiente = true;
    }
}

void Informe::Run()
{
    // All the state of an earlier run is reset, so Run can be called again on the same data.
    m_paginas.clear();
    m_acumulados.assign(m_grupos.size(), {});
    m_actual = Registro();
    m_actual.m_columnas = m_columnas;
    // Blank values for each column, so the report header can name fields before a row has been
    // read.
    m_actual.m_valores.resize(m_columnas->size());
    m_actual.m_leidos.resize(m_columnas->size());
    m_finDatos = false;
    m_paginaActual = 0;
    m_retenidas.clear();
    // situar works on the last page, so one has to exist before the first band.
    nuevaPagina();

    ReportStart();
    DataInitialize();
    colocar(cabeceraInforme, -1);

    const int n = int(m_grupos.size());
    std::vector<QVariant> claves(static_cast<std::size_t>(n));
    bool primera = true;
    for (const Fila& f : m_filas) {
        Registro r = registroDe(f);
        // FetchData comes before the keys are compared, so a key it sets takes part in the
        // grouping.
        FetchData(r);
        // Holds the outermost level whose key changed, or n if none did. When the keys go from (A,
        // 1) to (B, 1) it is 0, so both groups close and open again although the inner key is the
        // same.
        int cambio = n;
        for (int g = 0; g < n; ++g) {
            const QVariant k = r.valor(m_grupos[std::size_t(g)].clave);
            if (primera || k != claves[std::size_t(g)]) {
                cambio = g;
                break;
            }
        }
        if (!primera) {
            // The footers close on the group's last row.
            for (int g = n - 1; g >= cambio; --g) {
                // Footers go from the innermost out. m_actual is still the row before, and the
                // totals are cleared only after they have been printed.
                colocar(m_grupos[std::size_t(g)].pie, g);
                m_acumulados[std::size_t(g)].clear();
            }
        }
        // Must follow the footers and precede the headers, which already print the new row.
        m_actual = r;
        for (int g = cambio; g < n; ++g) {
            claves[std::size_t(g)] = r.valor(m_grupos[std::size_t(g)].clave);
            colocar(m_grupos[std::size_t(g)].cabecera, g);
        }
        acumular(r);
        colocar(detalle, -1);
        primera = false;
    }
    m_finDatos = true;
    // The end of the data is announced as the old engine did, on a copy:
    // the last row's printed values stay as they were.
    Registro fin = m_actual;
    FetchData(fin);
    // With no rows no group was opened, so no group footer prints; the report header and footer
    // still do.
    if (!primera)
        for (int g = n - 1; g >= 0; --g)
            colocar(m_grupos[std::size_t(g)].pie, g);
    colocar(pieInforme, -1);
    // A header no band followed still prints.
    situar(std::nullopt);

    // Second pass: the page count is known now.
    const int alto = tamanoPagina().height() - margenes.top() - margenes.bottom();
    for (std::size_t i = 0; i < m_paginas.size(); ++i) {
        // Set before the hooks, so they can tell which page they are formatting.
        m_paginaActual = int(i) + 1;
        for (Seccion* s : {&cabeceraPagina, &piePagina}) {
            if (s->alFormatear)
                s->alFormatear(*s);
            if (!s->visible)
                continue;
            // The footer stands on the bottom margin: with 15398 of usable height and 300 of
            // footer it starts at 15098, just where limiteCuerpo stops the body.
            const int y = s == &cabeceraPagina ? 0 : alto - s->alto;
            for (const Control& c : s->controles) {
                if (!c.visible)
                    continue;
                Elemento e{c, QPoint(0, y)};
                // Page number and page count are filled in only in this pass, so they work in the
                // page header and footer alone.
                if (c.clase == Control::Clase::NumeroPagina)
                    e.control.texto = QString::number(m_paginaActual);
                else if (c.clase == Control::Clase::TotalPaginas)
                    e.control.texto = QString::number(m_paginas.size());
                else if (c.clase == Control::Clase::Campo)
                    e.control.texto = textoCampo(c, -1);
                m_paginas[i].elementos.push_back(std::move(e));
            }
        }
    }
    m_paginaActual = 0;
}

// The bundled font is registered once, on first use. If it cannot be loaded, layout and drawing
// both fall back to the same named family.
QString Informe::familiaFuente()
{
    static const QString familia = [] {
        Recursos::iniciar();
        const int id = QFontDatabase::addApplicationFont(Recursos::rutaFuenteImpresion());
        const QStringList f = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f.first();
    }();
    return familia;
}

void Informe::dibujarPagina(QPainter& p, int indice, double ppp) const
{
    const Pagina& pagina = m_paginas.at(std::size_t(indice));
    p.save();
    // From here on one logical unit is one twip.
    p.scale(ppp / 1440.0, ppp / 1440.0);
    // Comes after the scaling, so the margins are in twips too. At 300 dots per inch, 1440 units
    // cover 300 dots.
    p.translate(margenes.left(), margenes.top());
    for (const Elemento& e : pagina.elementos) {
        const Control& c = e.control;
        const QRect r = c.rect.translated(e.origen);
        switch (c.clase) {
        case Control::Clase::Linea:
            p.setPen(QPen(c.color, 15));
            // The end is worked out from width and height because QRect's own right and bottom
            // fall one unit short.
            p.drawLine(r.topLeft(), QPoint(r.left() + c.rect.width(), r.top() + c.rect.height()));
            break;
        case Control::Clase::Rectangulo:
            p.setPen(QPen(c.color, 15));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case Control::Clase::Imagen:
            if (!c.imagen.isNull())
                p.drawImage(r, c.imagen);
            break;
        default: {
            if (c.texto.isEmpty())
                break;
            p.setFont(fuenteDe(c));
            p.setPen(c.color);
            int banderas = int(c.alineacion) | Qt::AlignTop;
            QString texto = c.texto;
            if (c.ajustar)
                banderas |= Qt::TextWordWrap;
            else if (!texto.contains(QLatin1Char('\n')))
                // A text wider than its box ends inside it: a clip alone
                // hides the rest but leaves it in the PDF's text, under the
                // next column.
                texto = p.fontMetrics().elidedText(texto, Qt::ElideRight, r.width());
            p.drawText(r, banderas, texto);
            break;
        }
        }
    }
    p.restore();
}

// Full page and zero margins put the origin at the corner of the paper, since dibujarPagina
// applies the report's own margins. The page layout has to be set before the painter begins.
void Informe::imprimir(QPagedPaintDevice& dispositivo) const
{
    if (auto* impresora = dynamic_cast<QPrinter*>(&dispositivo))
        impresora->setFullPage(true);
    dispositivo.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                          orientacion == Orientacion::Horizontal ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&dispositivo))
        throw Failure(ErrNum::FileIo, QString::fromUtf8(kFuente), QStringLiteral("No se puede imprimir el informe"));
    const double ppp = dispositivo.logicalDpiX();
    for (int i = 0; i < paginas(); ++i) {
        // Only between pages, because the device already starts on its first one.
        if (i > 0)
            dispositivo.newPage();
        dibujarPagina(p, i, ppp);
    }
    p.end();
}

void Informe::guardarPdf(const QString& ruta) const
{
    // A file that cannot be opened shows when the painter begins, and imprimir then throws a
    // Failure.
    QPdfWriter pdf(ruta);
    pdf.setTitle(Tag);
    pdf.setCreator(QStringLiteral("Talvenor"));
    imprimir(pdf);
}
