#pragma once

#include "FormatoCelda.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

class ImageList;

/// The data of an fpSpread sheet, addressed as the windows address it:
/// columns 1..MaxCols and rows 1..MaxRows, row 0 the header row and column 0
/// the row headers. The Qt model shows data cell (c, r) at index (r-1, c-1).
///
/// Rows are appended without telling the views while the grid's redraw is
/// off; the views learn of them in one go when it is switched on again or
/// when something needs them (selection, sorting, removing rows).
class fpSpreadModelo : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Extra roles: the text as stored, and the value rows are sorted by.
    enum Roles { TextoRole = Qt::UserRole + 1 };

    explicit fpSpreadModelo(QObject* parent = nullptr);

    int MaxRows() const { return int(m_filas.size()); }
    int MaxCols() const { return int(m_columnas.size()) - 1; }
    void setMaxRows(int n);
    void setMaxCols(int n);
    void insertarFilas(int fila, int n);
    void borrarFilas(int fila, int n);

    /// Cell text; (c, 0) is a header, (0, r) a row header. Out of range: "".
    QString texto(int col, int fila) const;
    void setTexto(int col, int fila, const QString& texto);
    int imagen(int col, int fila) const;
    void setImagen(int col, int fila, int indice);

    /// The settings that rule cell (col, fila), its own or its column's.
    const FormatoCelda& formato(int col, int fila) const;
    /// Changes the cell's own settings (made from its column's the first time).
    template <typename F>
    void cambiarFormato(int col, int fila, F&& cambio);
    /// Changes a column's settings, and those of the cells that have their own.
    template <typename F>
    void cambiarFormatoColumna(int col, F&& cambio);

    bool bloqueada(int col, int fila) const;
    void setBloqueada(int col, int fila, bool lock);
    void setColumnaBloqueada(int col, bool lock);

    QColor fondo(int col, int fila) const;
    void setFondo(int col, int fila, const QColor& color);
    QColor frente(int col, int fila) const;
    void setFrente(int col, int fila, const QColor& color);
    bool negrita(int col, int fila) const;
    void setNegrita(int col, int fila, bool on);

    void setImageList(const ImageList* lista);
    const ImageList* imageList() const { return m_imagenes; }

    /// While deferred, appended rows and cell changes are told to the views
    /// only at sincronizar().
    void setDiferido(bool on);
    void sincronizar();

    struct ClaveOrden {
        int col = 0;
        bool ascendente = true;
    };
    /// Stable sort of rows fila1..fila2 by the keys; each row keeps all its
    /// cells, hidden ones included, and the views' selection follows it.
    void ordenar(const std::vector<ClaveOrden>& claves, int fila1, int fila2);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Whether a user may edit the cell (not locked, a kind that edits).
    bool editable(int col, int fila) const;

private:
    enum Marca : quint8 {
        ConFondo = 1,
        ConFrente = 2,
        Negrita = 4,
        BloqueoPropio = 8,
        Bloqueada = 16,
    };
    struct Celda {
        QString texto;
        std::shared_ptr<FormatoCelda> formato; // null: the column's
        qint32 imagen = 0;
        QRgb fondo = 0;
        QRgb frente = 0;
        quint8 marcas = 0;
    };
    struct Columna {
        std::shared_ptr<FormatoCelda> formato = std::make_shared<FormatoCelda>();
        bool bloqueada = false;
        Celda cabecera;
    };
    struct Fila {
        std::vector<Celda> celdas; // grows on first write, index = column
    };

    const Celda* celda(int col, int fila) const;
    Celda* celdaEscribible(int col, int fila);
    void avisarCambio(int col, int fila);
    QVariant valorMostrado(const Celda* c, const FormatoCelda& f, int role) const;

    std::vector<Columna> m_columnas{Columna{}}; // [0] is the row-header column
    std::vector<Fila> m_filas;
    int m_filasVista = 0;
    bool m_diferido = false;
    bool m_datosCambiados = false;
    const ImageList* m_imagenes = nullptr;
    // Settings are never changed in place, so cells may share them: a row
    // mostly gives its cells a few settings of their own (a date, an amount).
    std::array<std::shared_ptr<FormatoCelda>, 4> m_recientes;
    std::size_t m_siguienteReciente = 0;
};

template <typename F>
void fpSpreadModelo::cambiarFormato(int col, int fila, F&& cambio)
{
    if (fila == 0 || col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    FormatoCelda nuevo = c->formato ? *c->formato : *m_columnas[size_t(col)].formato;
    cambio(nuevo);
    const FormatoCelda& actual = c->formato ? *c->formato : *m_columnas[size_t(col)].formato;
    if (nuevo == actual)
        return; // a setting written again costs nothing
    if (nuevo == *m_columnas[size_t(col)].formato) {
        c->formato.reset();
    } else if (const auto igual = std::find_if(m_recientes.begin(), m_recientes.end(),
                                               [&nuevo](const auto& r) { return r && nuevo == *r; });
               igual != m_recientes.end()) {
        c->formato = *igual; // loaders set the same few settings row after row
    } else {
        c->formato = std::make_shared<FormatoCelda>(std::move(nuevo));
        m_recientes[m_siguienteReciente] = c->formato;
        m_siguienteReciente = (m_siguienteReciente + 1) % m_recientes.size();
    }
    avisarCambio(col, fila);
}

template <typename F>
void fpSpreadModelo::cambiarFormatoColumna(int col, F&& cambio)
{
    if (col < 0 || col > MaxCols())
        return;
    auto nuevo = std::make_shared<FormatoCelda>(*m_columnas[size_t(col)].formato);
    cambio(*nuevo);
    m_columnas[size_t(col)].formato = nuevo;
    for (Fila& f : m_filas)
        if (size_t(col) < f.celdas.size() && f.celdas[size_t(col)].formato) {
            auto propio = std::make_shared<FormatoCelda>(*f.celdas[size_t(col)].formato);
            cambio(*propio);
            f.celdas[size_t(col)].formato = std::move(propio);
        }
    if (m_diferido)
        m_datosCambiados = true;
    else if (m_filasVista > 0 && col > 0)
        emit dataChanged(index(0, col - 1), index(m_filasVista - 1, col - 1));
}
