/*
 * Turns the bag's documents into dated remittances through steps that feed one another: Cargar
 * reads and types them, Ordenar sorts them, Agrupar cuts the sorted list into runs, and Remesar
 * writes one remittance for each run. Agrupar compares a document only with the one before it, so
 * an unsorted list would split one type and date over several groups. Amounts are held as whole
 * cents from the load up to the remittance record, where they become text. Remesar does its
 * numbering, creating and moving inside one transaction.
 */
#include "RemesadoAutomatico.h"

#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "Failure.h"
#include "Recordset.h"
#include "Regional.h"
#include "TablaTextos.h"
#include "TextoFecha.h"
#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

#include <QtMath>

#include <algorithm>

namespace RemesadoAutomatico {

namespace {

constexpr const char* kFuente = "RemesadoAutomatico.Remesar";

// The rank is the position in the list, so documents without a type come first; a type that is not
// listed gets 5 and goes last.
int ordenTipo(const QString& tipo)
{
    static const QString orden[] = {QString(), QStringLiteral("ZVN"), QStringLiteral("ZVT"), QStringLiteral("OEN"),
                                    QStringLiteral("OET")};
    for (int i = 0; i < 5; ++i)
        if (tipo == orden[i])
            return i;
    return 5;
}

// Rounding is needed because 1.15 * 100.0 gives slightly less than 115 in a double, and a plain
// cast would make it 114. Null counts as 0.
qint64 centimosDe(const QVariant& euros)
{
    // The bag delivers stored cents divided by 100: back to cents exactly.
    return euros.isNull() ? 0 : qRound64(euros.toDouble() * 100.0);
}

QString textoDe(const Recordset& rs, const char* alias)
{
    const QVariant v = rs.value(QString::fromLatin1(alias));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

qint64 umbralCentimos()
{
    // Widened to 64 bits before the multiplication, so the product is not computed in a narrower
    // type.
    return qint64(glngImporteTruncable) * 100;
}

QString TipoRemesa(const QString& entidad, qint64 centimos, qint64 umbral)
{
    if (entidad.isEmpty())
        return QString();
    const bool propio = entidad == QLatin1String("9163");
    // The threshold itself belongs to the lower side: with an umbral of 300000, entity "9163" gets
    // "ZVT" for 300000 cents and "ZVN" for 300001.
    if (centimos <= umbral)
        return propio ? QStringLiteral("ZVT") : QStringLiteral("OET");
    return propio ? QStringLiteral("ZVN") : QStringLiteral("OEN");
}

Bolsa Cargar()
{
    Bolsa b;
    Recordset rs = CTalonesCtrl().GetTalonesSR();
    // Taken once before the loop, so the whole bag is typed against the same threshold.
    const qint64 umbral = umbralCentimos();
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        Documento d;
        d.id = rs.value(QStringLiteral("CodTalon")).toLongLong();
        d.cuenta = textoDe(rs, "CuentaCli");
        d.documento = textoDe(rs, "Documento");
        d.chkDoc = textoDe(rs, "ChkDoc");
        d.codDoc = textoDe(rs, "CodDoc");
        d.ccDoc = textoDe(rs, "CCDoc");
        d.centimos = centimosDe(rs.value(QStringLiteral("Importe")));
        d.vto = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("FecVto")));
        d.cobroTimbre = textoDe(rs, "IndCobroTimbre");
        d.cliente = textoDe(rs, "Cliente");
        d.idCliente = textoDe(rs, "IdCliente");
        d.idRemesa = rs.value(QStringLiteral("IdRemesa")).toLongLong();
        d.estado = rs.value(QStringLiteral("Estado")).toInt();
        // Needs the account and the cents already filled in, since entidad() is cut from the
        // account; erroneo() below in turn needs this type.
        d.tipo = TipoRemesa(d.entidad(), d.centimos, umbral);
        // The totals are read from each row again and the last row's values remain; an empty bag
        // leaves both at 0.
        b.totalDoc = rs.value(QStringLiteral("TotalDoc")).toLongLong();
        b.importeTotal = centimosDe(rs.value(QStringLiteral("ImporteTotal")));
        b.totalErr += d.erroneo() ? 1 : 0;
        b.documentos.push_back(std::move(d));
    }
    return b;
}

void Ordenar(std::vector<Documento>& documentos)
{
    std::stable_sort(documentos.begin(), documentos.end(), [](const Documento& a, const Documento& b) {
        const int ta = ordenTipo(a.tipo);
        const int tb = ordenTipo(b.tipo);
        if (ta != tb)
            return ta < tb;
        return a.vto < b.vto;
    });
}

std::vector<Grupo> Agrupar(const std::vector<Documento>& ordenados, const QDate& hoy)
{
    std::vector<Grupo> grupos;
    const Documento* anterior = nullptr;
    bool anteriorVencido = false;
    for (const Documento& d : ordenados) {
        const bool vencido = d.vto <= hoy;
        bool nuevo = anterior == nullptr || d.tipo != anterior->tipo;
        // Documents already due, hoy included, share a group whatever their dates; later ones
        // share it only when their dates are equal. With hoy on the 10th, one type due on the 3rd,
        // 10th, 12th, 12th and 15th gives three groups, dated the 10th, 12th and 15th.
        if (!nuevo)
            nuevo = vencido ? !anteriorVencido : (anteriorVencido || d.vto != anterior->vto);
        if (nuevo) {
            Grupo g;
            g.tipo = d.tipo;
            g.fecha = vencido ? hoy : d.vto;
            grupos.push_back(std::move(g));
        }
        grupos.back().centimos += d.centimos;
        grupos.back().ids.push_back(d.id);
        // Points into the caller's vector, which stays unchanged during the loop.
        anterior = &d;
        anteriorVencido = vencido;
    }
    return grupos;
}

QString Descripcion(int n, const QDate& hoy, const QDate& fecha)
{
    return QStringLiteral("Remesa automática %1 - %2 - %3")
        .arg(n)
        .arg(TextoFecha::corta(hoy.toString(Qt::ISODate)), TextoFecha::corta(fecha.toString(Qt::ISODate)));
}

int UltimoNumeroDelDia(const QDate& hoy)
{
    // The number is the text between the prefix and the day's date.
    const QString prefijo = QStringLiteral("Remesa automática ");
    // The dash after the date ties the match to the first date of a description, the day of the
    // run. A remittance made on another day but dated hoy has that date at its end, with no dash
    // behind it, and is not counted.
    const QString dia = QStringLiteral(" - ") + TextoFecha::corta(hoy.toString(Qt::ISODate)) + QStringLiteral(" - ");
    int maximo = 0;
    for (const QString& d : CRemesasDB().DescripcionesQueEmpiezan(prefijo)) {
        const QString t = d.trimmed();
        const qsizetype fin = t.indexOf(dia, prefijo.size());
        if (fin < 0 || t.left(prefijo.size()).compare(prefijo, Qt::CaseInsensitive) != 0)
            continue;
        // A text between prefix and day that is no whole number leaves the maximum as it was.
        bool ok = false;
        const int n = t.mid(prefijo.size(), fin - prefijo.size()).toInt(&ok);
        if (ok)
            maximo = qMax(maximo, n);
    }
    return maximo;
}

Coleccion ColRemesa(const Grupo& grupo, int n, const QDate& hoy)
{
    Coleccion c;
    // The record goes in with id 0; Remesar takes the real id from what UpdateRemesaAUTO returns.
    c.Add(qint64(0), QStringLiteral("IdRemesa"));
    c.Add(gstrIdOrdenante, QStringLiteral("IdOrdenante"));
    c.Add(Descripcion(n, hoy, grupo.fecha), QStringLiteral("Descripcion"));
    // Both dates are the group's, not the day of the run, so a group due later gets a remittance
    // dated in the future.
    c.Add(grupo.fecha, QStringLiteral("FAlta"));
    c.Add(grupo.fecha, QStringLiteral("FEmision"));
    c.Add(QVariant(), QStringLiteral("Referencia12"));
    c.Add(QVariant(), QStringLiteral("Referencia16"));
    // The whole group's total at once, formatted from cents: exact.
    c.Add(Regional::actual().formatearCentimos(grupo.centimos, QStringLiteral("#0.#0")), QStringLiteral("Importe"));
    c.Add(grupo.tipo, QStringLiteral("IdTipo"));
    return c;
}

std::vector<qint64> Remesar(const std::vector<Grupo>& grupos, const QDate& hoy,
                            const std::function<void(qint64)>& progreso)
{
    return withSource(kFuente, [&] {
        // The id of the bag the documents leave, handed to each move as its origin.
        const qint64 bolsa = gstrIdRemesaSR.toLongLong();
        // Every document has a type before anything is written.
        for (const Grupo& g : grupos)
            if (g.tipo.isEmpty())
                throw Failure(ErrNum::InvalidCall, QString::fromLatin1(kFuente), LoadResString(11486));
        std::vector<qint64> ids;
        // A throw from here on skips the commit, so remittances and moves already made in this run
        // are not kept.
        TransaccionBD t;
        CRemesasCtrl remesas;
        CTalonesDB talones;
        qint64 movidos = 0;
        // Read inside the write transaction: no other run numbers meanwhile.
        int n = UltimoNumeroDelDia(hoy) + 1;
        for (const Grupo& g : grupos) {
            // A description taken otherwise (typed by hand) is skipped too.
            while (remesas.lngBuscarDescripcion(Descripcion(n, hoy, g.fecha), g.tipo) > 0)
                ++n;
            const qint64 id = qint64(remesas.UpdateRemesaAUTO(ColRemesa(g, n, hoy)));
            if (id <= 0)
                throw Failure(ErrNum::InvalidCall, QString::fromLatin1(kFuente), LoadResString(11485));
            for (qint64 talon : g.ids) {
                // One refused move ends the whole run: the remittance was created with the group's
                // full amount, which would no longer match its documents.
                if (!talones.MoverTalonBolsaDB(talon, bolsa, id))
                    throw Failure(ErrNum::InvalidCall, QString::fromLatin1(kFuente),
                                  LoadResString(11487).arg(talon));
                ++movidos;
                // Called before the commit, so even a count that has reached the last document
                // does not mean that the run has succeeded.
                if (progreso)
                    progreso(movidos);
            }
            ids.push_back(id);
            // The number moves on for the next group even when its type or date differs: two
            // groups starting at 4 become 4 and 5 if neither description is taken.
            ++n;
        }
        t.commit();
        return ids;
    });
}

} // namespace RemesadoAutomatico
