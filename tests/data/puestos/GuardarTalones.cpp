// One workstation of the shared-file test: saves documents one after the
// other through CTalonesDB::InsertTalon on the database it is given, and
// prints each new key on its own line. A failure or a clash message is
// printed with "FALLO" and makes the exit code 1.
//
//     zvi_guardar_talones <database> <key> <documents>

#include "CTalonesDB.h"
#include "Coleccion.h"
#include "Failure.h"
#include "MsgBox.h"
#include "Regional.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 4) {
        out << "uso: zvi_guardar_talones <base de datos> <clave> <documentos>\n";
        return 2;
    }
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    gstrPasswordBD = QString::fromLocal8Bit(argv[2]);
    gstrIdOrdenante = QStringLiteral("A01");
    const int documentos = QByteArray(argv[3]).toInt();
    int fallos = 0;
    try {
        gobjConexion->openConnection(QString::fromLocal8Bit(argv[1]));
        // Fewer syncs than the default keep the run short; each commit still
        // holds the write lock across its sync, as on a workstation.
        gdbDatos->ejecutar(QStringLiteral("PRAGMA synchronous = NORMAL"));
        for (int i = 0; i < documentos; ++i) {
            Coleccion c;
            c.Add(0, QStringLiteral("IdTalon"));
            c.Add(1, QStringLiteral("IdRemesa"));
            c.Add(QString(), QStringLiteral("IdCtaCliente"));
            c.Add(QStringLiteral("4200"), QStringLiteral("CodDoc"));
            c.Add(QStringLiteral("3"), QStringLiteral("ChkCodDoc"));
            c.Add(QStringLiteral("01/04/2026"), QStringLiteral("FechaVto"));
            c.Add(QString(), QStringLiteral("CobroTimbre"));
            c.Add(QStringLiteral("%1,%2").arg(i).arg(i % 100, 2, 10, QLatin1Char('0')), QStringLiteral("Importe"));
            c.Add(QString(), QStringLiteral("RefTal"));
            c.Add(QString::number(1000000 + i), QStringLiteral("NumDoc"));
            c.Add(QStringLiteral("5"), QStringLiteral("ChkNumDoc"));
            c.Add(1, QStringLiteral("Estado"));
            try {
                const double id = CTalonesDB().InsertTalon(c);
                if (id > 0) {
                    out << qint64(id) << '\n';
                } else {
                    ++fallos;
                    out << "FALLO sin clave\n";
                }
            } catch (const Failure& f) {
                ++fallos;
                out << "FALLO " << f.number() << ' ' << f.source() << ": " << f.description() << '\n';
            }
        }
        for (const MsgBox::Shown& s : MsgBox::shown()) {
            ++fallos;
            out << "FALLO mensaje: " << s.text << '\n';
        }
        gobjConexion->closeConnection();
    } catch (const Failure& f) {
        out << "FALLO " << f.number() << ' ' << f.source() << ": " << f.description() << '\n';
        return 1;
    }
    return fallos == 0 ? 0 : 1;
}
