#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class Recordset;

/// The report engine every printed list of the program goes through: a
/// layout of bands (report header, page header, group headers keyed on one
/// field, detail, group footers, page footer, report footer) filled from the
/// rows of one query, laid out into pages and drawn with QPainter on a
/// printer, a PDF writer or the print preview.
///
/// Positions and sizes are in twips (1/1440 inch) from the top left corner
/// of the printable area (page less margins), as the layouts give them.
///
/// A layout is a subclass that builds its bands in its constructor and
/// overrides the events it needs:
///
///     ActRptRemesasExport rpt;             // bands and controls
///     rpt.fijarDatos(rs);                  // every row of the query
///     rpt.seccion("PageHeader").control("lbltituloInforme").texto = "…";
///     rpt.Run();                           // pages laid out, "N de M" known
///     rpt.guardarPdf(ruta);                // or imprimir(printer), or the preview
///
/// Run lays out in two passes: the first places the bands of the data and
/// breaks pages; the second, knowing the number of pages, formats the page
/// header and footer of each page. A group footer's sums and counts are
/// taken over the values of its rows as read (before FetchData rewrote them
/// for printing), so an amount stored in cents is summed in cents.
class Informe {
public:
    /// One field value set of the current row: the value as read and the
    /// value to print, which FetchData and the band events may overwrite.
    class Registro {
    public:
        QVariant valor(const QString& alias) const;
        void fijar(const QString& alias, const QVariant& v);
        /// The value as the query returned it.
        QVariant leido(const QString& alias) const;
        bool tiene(const QString& alias) const;

    private:
        friend class Informe;
        int indice(const QString& alias) const;
        std::shared_ptr<const QHash<QString, int>> m_columnas;
        QVector<QVariant> m_leidos;
        QVector<QVariant> m_valores;
    };

    /// One element of a band.
    struct Control {
        enum class Clase { Etiqueta, Campo, Linea, Rectangulo, Imagen, NumeroPagina, TotalPaginas };
        enum class Resumen { Ninguno, SumaGrupo, CuentaGrupo };

        QString nombre;
        Clase clase = Clase::Etiqueta;
        /// Left, top, width, height in twips within the band. A line runs
        /// from (left, top) to (left + width, top + height).
        QRect rect;
        /// The caption of a label; for a field, the text printed last.
        QString texto;
        /// Column alias a field is bound to.
        QString campo;
        /// Output pattern of a number ("#,##0.00"); empty prints the value as text.
        QString formato;
        /// The bound column holds cents: formatted as euros with `formato`.
        bool centimos = false;
        Resumen resumen = Resumen::Ninguno;
        double puntos = 8.0;
        bool negrita = false;
        Qt::Alignment alineacion = Qt::AlignLeft;
        QColor color = Qt::black;
        bool visible = true;
        /// Text wraps inside the box instead of running on one line.
        bool ajustar = false;
        /// A text wider than the box goes on over more lines instead of
        /// being cut, and its band grows down to hold them.
        bool crecer = false;
        QImage imagen;
    };

    class Seccion {
    public:
        Seccion() = default;
        Seccion(QString n, int a) : nombre(std::move(n)), alto(a) {}

        QString nombre;
        int alto = 0;
        /// A hidden band still raises its Format event; it takes no room.
        bool visible = true;
        /// 0: none; 2: a page break after the band.
        int nuevaPagina = 0;
        /// The band goes to the page of the next band placed, never alone
        /// at the foot of a page (a group header and its first row).
        bool conSiguiente = false;
        /// The band never opens a page alone: when it must go to the next
        /// page, the bands placed just before it go with it (a group's
        /// subtotal and its last row).
        bool conAnterior = false;
        std::vector<Control> controles;
        /// Format: raised each time the band is laid out, before its fields
        /// are read; it may change captions, visibility and the page break.
        std::function<void(Seccion&)> alFormatear;

        /// The control named `n`; a missing name is an error of the layout.
        Control& control(const QString& n);
        const Control& control(const QString& n) const;
        Control& etiqueta(const QString& n, const QRect& r, const QString& texto, double puntos = 8.0,
                          bool negrita = false, Qt::Alignment a = Qt::AlignLeft);
        Control& campo(const QString& n, const QRect& r, const QString& alias, double puntos = 8.0,
                       Qt::Alignment a = Qt::AlignLeft);
        Control& linea(const QString& n, const QPoint& desde, const QPoint& hasta);
        Control& rectangulo(const QString& n, const QRect& r);
        Control& agregar(Control c);
    };

    struct Grupo {
        QString clave; ///< column alias; a new group starts when its value changes
        Seccion cabecera;
        Seccion pie;
    };

    enum class Orientacion { Vertical = 1, Horizontal = 2 };

    /// A laid-out element of a page, in twips from the printable area's corner.
    struct Elemento {
        Control control;
        QPoint origen;
    };
    struct Pagina {
        std::vector<Elemento> elementos;
    };

    explicit Informe(QString nombre);
    virtual ~Informe();
    Informe(const Informe&) = delete;
    Informe& operator=(const Informe&) = delete;

    const QString& nombre() const { return m_nombre; }

    /// The report's title (the preview window's caption).
    QString Tag;
    Orientacion orientacion = Orientacion::Vertical;
    /// Page margins in twips.
    QMargins margenes{1440, 1440, 1440, 1440};

    Seccion cabeceraInforme{QStringLiteral("ReportHeader"), 0};
    Seccion cabeceraPagina{QStringLiteral("PageHeader"), 0};
    Seccion detalle{QStringLiteral("Detail"), 0};
    Seccion piePagina{QStringLiteral("PageFooter"), 0};
    Seccion pieInforme{QStringLiteral("ReportFooter"), 0};

    /// Adds the next inner group (outermost first), keyed on the column
    /// `clave`; its bands are named "GroupHeader<n>" and "GroupFooter<n>".
    /// Its header is kept on the page of the band that follows it.
    Grupo& agregarGrupo(const QString& clave);
    Grupo& grupo(int i) { return m_grupos.at(std::size_t(i)); }
    /// A band by name ("PageHeader", "GroupHeader1", "GroupFooter2", …).
    Seccion& seccion(const QString& n);

    /// The rows to print: every row of `rs`, read from its first row.
    void fijarDatos(Recordset& rs);
    void fijarDatos(const QStringList& columnas, const QList<QVector<QVariant>>& filas);
    int numeroFilas() const { return int(m_filas.size()); }

    /// Lays out every page. May be called again; each run starts afresh.
    void Run();
    const std::vector<Pagina>& paginasCompuestas() const { return m_paginas; }
    int paginas() const { return int(m_paginas.size()); }

    /// Page size in twips (A4 in the report's orientation).
    QSize tamanoPagina() const;
    /// Draws page `indice` (0-based) on `p`, whose device has `ppp` dots per
    /// inch, with the page's top left corner at the device's origin.
    void dibujarPagina(QPainter& p, int indice, double ppp) const;
    /// Prints every page on `dispositivo` (a printer or a PDF writer), whose
    /// page layout is set here. Run first.
    void imprimir(QPagedPaintDevice& dispositivo) const;
    /// Writes every page to a PDF file (headless). Run first.
    void guardarPdf(const QString& ruta) const;

    /// The family of the bundled printing font.
    static QString familiaFuente();

protected:
    /// While running: the current row (the last row of the group in a group
    /// footer), the page being formatted (1-based) and the page count (known
    /// in the page header and footer).
    Registro& registro() { return m_actual; }
    int paginaActual() const { return m_paginaActual; }
    int totalPaginas() const { return int(m_paginas.size()); }
    /// True after the last row was read.
    bool finDatos() const { return m_finDatos; }

    virtual void ReportStart() {}
    virtual void DataInitialize() {}
    /// After each row is read, before its bands are laid out.
    virtual void FetchData(Registro&) {}

private:
    struct Fila {
        QVector<QVariant> valores;
    };

    /// Running sums and counts of a group's summary fields, by control name.
    struct Acumulado {
        qint64 centimos = 0;
        double suma = 0;
        qint64 cuenta = 0;
    };

    /// A band filled for the current row and not yet on a page: its
    /// elements at the band's top and its height, grown to its texts.
    struct Banda {
        std::vector<Elemento> elementos;
        int alto = 0;
        bool salto = false;
        bool conAnterior = false;
    };

    /// Where the last bands placed together begin on the current page.
    struct Bloque {
        std::size_t desde = 0;
        int y = 0;
    };

    /// Lays out `s` for the current row; `nivel` is the group whose sums a
    /// summary field reads (-1 for none).
    void colocar(Seccion& s, int nivel);
    /// The band `s` filled for the current row; none when it takes no room.
    std::optional<Banda> componer(Seccion& s, int nivel) const;
    /// Puts the bands held back and then `b` (if any) on the page, the
    /// held ones on the page `b` goes to.
    void situar(std::optional<Banda> b);
    /// The lines of a growing control's text in its box's width.
    static QStringList lineasDe(const Control& c);
    void nuevaPagina();
    void acumular(const Registro& r);
    QString textoCampo(const Control& c, int nivel) const;
    static QString formatear(const Control& c, const QVariant& v);
    int limiteCuerpo() const;
    Registro registroDe(const Fila& f) const;

    QString m_nombre;
    std::deque<Grupo> m_grupos;
    std::shared_ptr<QHash<QString, int>> m_columnas = std::make_shared<QHash<QString, int>>();
    std::vector<Fila> m_filas;

    // Layout state of one run.
    std::vector<Pagina> m_paginas;
    std::vector<QHash<QString, Acumulado>> m_acumulados;
    Registro m_actual;
    int m_y = 0;
    bool m_saltoPendiente = false;
    /// Bands kept for the page of the next band placed.
    std::vector<Banda> m_retenidas;
    std::optional<Bloque> m_ultimoBloque;
    int m_paginaActual = 0;
    bool m_finDatos = false;
};
