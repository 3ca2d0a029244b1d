#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

class fpSpread;

/// The rows of the document query's result grid: the results of the search
/// built from `gCriteriosConsulta`, grouped by remittance type, each group
/// opened by a shaded header row and closed by a subtotal row, and a final
/// total row. Amounts are summed in cents.
///
/// This is the grid-filling half of the document rules (the query window's
/// `CTalonesCtrl.FiltrarDocumentos`), kept apart so that it builds and tests
/// without the document-entry rules.
class FiltroDocumentos {
public:
    enum class ClaseFila { Cabecera, Documento, Subtotal, Total };

    /// Columns of the grid, 1-based as the window addresses them.
    enum Columna {
        ColEstado = 1, ColTipo, ColRemesa, ColCliente, ColCuenta, ColNumDoc, ColCodDoc, ColVto, ColEnviado,
        ColImporte, ColIdTalon, ColIdRemesa, NumColumnas = ColIdRemesa
    };

    struct FilaConsulta {
        ClaseFila clase = ClaseFila::Documento;
        /// Picture of column 1 (7, 8, 9 or 12 for the states 1 to 4), 0 for none.
        int imagen = 0;
        /// Texts of columns 1 to 12, at index column - 1.
        QStringList celdas = QStringList(NumColumnas, QString());
        QColor fondo;
        /// Header rows emphasise their label cell only; subtotal and total
        /// rows the whole row.
        bool negrita = false;
        bool etiquetaNegrita = false;
        bool bloqueada = false;

        QString celda(int columna) const { return celdas.value(columna - 1); }
    };

    static QColor colorCabecera() { return QColor(224, 224, 224); }
    static QColor colorTotal() { return QColor(255, 255, 192); }
    static QColor colorDocumento() { return QColor(255, 255, 255); }

    /// Runs the document search and appends its rows to `filas`; nothing
    /// when nothing matches. A failure goes to the caller as raised, the rows
    /// appended so far staying without their subtotal and total. Always false.
    bool FiltrarDocumentos(std::vector<FilaConsulta>& filas);
    /// The same into the query window's grid `sprGrid`, after the rows it
    /// holds: texts, pictures, date and amount cells, colours, emphasis and
    /// locks. On a failure the rows found so far stay in the grid, without
    /// subtotal and total, and the failure is raised again. Always false.
    bool FiltrarDocumentos(fpSpread* sprGrid);
    /// Appends the rows to the grid.
    static void Escribir(fpSpread* sprGrid, const std::vector<FilaConsulta>& filas);

    /// The picture of a document state; 0 for an unknown state.
    static int ImagenEstado(int estado);
    /// The header label of a type code; "" for an unknown one.
    static QString EtiquetaTipo(const QString& codigo);
};
