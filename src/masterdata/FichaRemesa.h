#pragma once

#include <QDate>
#include <QString>

#include <optional>

/// The checks of the remittance header dialog's accept, without a window:
/// the duplicate test and the validation of the typed data, each refusal
/// with its text and the box that gets the focus.
class FichaRemesa {
public:
    /// The type code of a type option (0 ZVT, 1 ZVN, 2 OET, 3 OEN); "" for
    /// any other index.
    static QString TipoDeOpcion(int opcion);

    /// True when another remittance of the run's company, of that type, has
    /// the description (blanks around it and letter case ignored). With no
    /// type there is nothing to compare with: the validation refuses it.
    static bool DescripcionRepetida(const QString& descripcion, const QString& tipo, double idPropio);

    enum class Foco { Ninguno, Descripcion, Tipo };
    struct Rechazo {
        int texto = 0;          ///< string-table id of the message
        Foco foco = Foco::Ninguno;
        bool vaciarDescripcion = false;
        bool operator==(const Rechazo&) const = default;
    };
    /// The first refusal of the data in the order the clerk meets them
    /// (description empty, too long, process date before today, no type),
    /// none when the data may be saved.
    static std::optional<Rechazo> Validar(const QString& descripcion, const QDate& fechaProceso, int opcion);
};
