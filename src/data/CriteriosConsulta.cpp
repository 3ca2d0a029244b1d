/*
 * Turns the lines of the document query into SQL with bound values and, in parallel, into a
 * readable condition for the printed query. construir goes through the lines once: it checks each
 * against CamposConsulta and the list of operators, builds its SQL fragment in the switch and has
 * textoLinea write the readable form. Flags raised on the way decide which tables are joined after
 * the loop. Values are collected in the order of their question marks, and that order must hold to
 * the end. A line that cannot be used raises a Failure, so no partial query is returned.
 */
#include "CriteriosConsulta.h"

#include "CDatosBase.h"
#include "Failure.h"
#include "SqlLiterales.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

// construir works on the list it is given and does not read this global; a caller that wants these
// lines has to pass them.
QList<CriterioConsulta> gCriteriosConsulta;

namespace {
// Failures raised here carry this name as their source, so an error reported under it may come
// from this code.
constexpr const char* kFuente = "CTalonesDB.FiltrarDocumentos";

// Used when a line is badly formed: unknown field, operator or connector, or no line at all.
// noCoinciden is for a value that does not fit its field. Being noreturn, both can end a branch
// without a return after them.
[[noreturn]] void argumentoNoValido()
{
    throw Failure(ErrNum::InvalidCall, QString::fromUtf8(kFuente),
                  QStringLiteral("Argumento o llamada a procedimiento no válida"));
}

[[noreturn]] void noCoinciden()
{
    throw Failure(ErrNum::TypeMismatch, QString::fromUtf8(kFuente), QStringLiteral("No coinciden los tipos"));
}

// These numbers are positions in the list of CamposConsulta and the values found in
// CriterioConsulta::campo. A field added or moved in one place must be added or moved in the
// other, or a line would be checked as one field and queried as another.
enum Campo {
    ClaveCliente = 0,
    NombreCliente,
    CuentaCliente,
    Banco,
    Oficina,
    ImporteDoc,
    FechaVencimiento,
    FechaEnvio,
    NumDocumento,
    CodDocumento,
    TipoRemesa,
    EstadoTalon
};

// Accepts a type as its on-screen label, as "ALTA DOCUMENTOS" in either case, or as the code
// itself ("oet" gives "OET"), and returns the code. The labels themselves are compared with exact
// case.
QString tipoDeValor(const QVariant& valor)
{
    const QString t = valor.toString().trimmed();
    const struct {
        // Holds references, and the table is rebuilt on each call, so the labels are compared with
        // the text the globals have at that moment.
        const QString& etiqueta;
        const char* codigo;
    } etiquetas[] = {{gstrOtrasEntMenor, "OET"}, {gstrOtrasEntMayor, "OEN"}, {gstrZelvMenor, "ZVT"},
                     {gstrZelvMayor, "ZVN"}, {gstrAltaDocumentos, "SR"}};
    // A label that is still empty is skipped; otherwise a blank value would equal it and be taken
    // for that type.
    for (const auto& e : etiquetas)
        if (!e.etiqueta.isEmpty() && t == e.etiqueta)
            return QString::fromLatin1(e.codigo);
    if (t.compare(QLatin1String("ALTA DOCUMENTOS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SR");
    const QString codigo = t.toUpper();
    static const QStringList codigos{QStringLiteral("OET"), QStringLiteral("OEN"), QStringLiteral("ZVT"),
                                     QStringLiteral("ZVN"), QStringLiteral("SR")};
    if (!codigos.contains(codigo))
        noCoinciden();
    return codigo;
}

/// The states a "Estado Talón" value stands for.
QList<int> estadosDeValor(const QVariant& valor)
{
    const QString t = valor.toString().trimmed();
    if (t.compare(QLatin1String("Correcto"), Qt::CaseInsensitive) == 0)
        return {1};
    // "3|4" is the mark construir writes for this pair, so the value is understood in that form
    // too.
    if (t.compare(QLatin1String("Incorrecto"), Qt::CaseInsensitive) == 0 || t == QLatin1String("3|4"))
        return {3, 4};
    bool ok = false;
    const int n = t.toInt(&ok);
    // toInt gives 0 for text that is not a number; ok and the range together let through only 1 to
    // 4, so "2" gives {2} and "5" fails.
    if (!ok || n < 1 || n > 4)
        noCoinciden();
    return {n};
}

// The line as the window's condition text reads, shown on the printed query.
QString textoLinea(const CampoConsulta& c, int campo, const QString& conj, const QString& op, const QString& valor)
{
    const bool like = op == QLatin1String("LIKE");
    QString prefijo;
    QString sufijo;
    // The order of the tests decides the quoting. LIKE comes before the numeric types, so an
    // amount that must contain 25 reads '*25*' in quotes, while a plain comparison prints the bare
    // number.
    if (c.Tipo == QLatin1String("F")) {
        prefijo = QStringLiteral(" #");
        sufijo = QStringLiteral("# ");
    } else if (like) {
        prefijo = QStringLiteral(" '*");
        sufijo = QStringLiteral("*' ");
    } else if (c.Tipo == QLatin1String("N") || c.Tipo == QLatin1String("CN")) {
        prefijo = QStringLiteral(" ");
        sufijo = QStringLiteral(" ");
    } else {
        prefijo = QStringLiteral(" '");
        sufijo = QStringLiteral("' ");
    }
    const QString columna = c.Tabla + QLatin1Char('.') + c.Campo;
    // Banco and Oficina share the column Cuenta, so only the field's position tells them apart.
    if (campo == Banco || campo == Oficina)
        return conj + QStringLiteral(" mid(") + columna + (campo == Banco ? QStringLiteral(",1,4) ") : QStringLiteral(",5,4) "))
               + op + prefijo + valor + sufijo;
    // A value of "3|4" is split into its first and last character and reads (Talones.Estado = 3 or
    // Talones.Estado = 4), apart from spacing.
    if (campo == EstadoTalon && valor.contains(QLatin1Char('|')))
        return conj + QStringLiteral(" (") + columna + QLatin1Char(' ') + op + prefijo + valor.left(1) + sufijo
               + QStringLiteral(" or ") + columna + QLatin1Char(' ') + op + prefijo + valor.right(1) + sufijo
               + QLatin1Char(')');
    return conj + QLatin1Char(' ') + columna + QLatin1Char(' ') + op + prefijo + valor + sufijo;
}
} // namespace

const QList<CampoConsulta>& CamposConsulta()
{
    // Tipo steers both checking and printing: CTA and CN allow only "=", F rules out "Contenga"
    // and prints between # signs, and N and CN print without quotes. The list is built on the
    // first call and then shared by reference.
    static const QList<CampoConsulta> campos{
        {QStringLiteral("Clave Cliente"), QStringLiteral("IdCliente"), QStringLiteral("TA"), 12, 0, QStringLiteral("Clientes")},
        {QStringLiteral("Nombre Cliente"), QStringLiteral("Nombre"), QStringLiteral("TA"), 35, 0, QStringLiteral("Clientes")},
        {QStringLiteral("Cuenta Cliente"), QStringLiteral("Cuenta"), QStringLiteral("TN"), 20, 0, QStringLiteral("Cuentas_Cliente")},
        {QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("TN"), 4, 0, QStringLiteral("Cuentas_Cliente")},
        {QStringLiteral("Oficina"), QStringLiteral("Cuenta"), QStringLiteral("TN"), 4, 0, QStringLiteral("Cuentas_Cliente")},
        {QStringLiteral("Importe"), QStringLiteral("Importe"), QStringLiteral("N"), 10, 2, QStringLiteral("Talones")},
        {QStringLiteral("Fecha Vencimiento"), QStringLiteral("FecVto"), QStringLiteral("F"), 10, 0, QStringLiteral("Talones")},
        {QStringLiteral("Fecha Envío"), QStringLiteral("FechaGeneracion"), QStringLiteral("F"), 10, 0, QStringLiteral("Historicos")},
        {QStringLiteral("Num. Documento"), QStringLiteral("NumDoc"), QStringLiteral("TN"), 7, 0, QStringLiteral("Talones")},
        {QStringLiteral("Cod. Documento"), QStringLiteral("CodDoc"), QStringLiteral("TN"), 4, 0, QStringLiteral("Talones")},
        {QStringLiteral("Tipo Remesa"), QStringLiteral("IdTipo"), QStringLiteral("CTA"), 3, 0, QStringLiteral("Remesas")},
        {QStringLiteral("Estado Talón"), QStringLiteral("Estado"), QStringLiteral("CN"), 1, 0, QStringLiteral("Talones")},
    };
    return campos;
}

namespace CriteriosConsulta {

// idOrdenante limits every query to one company, whatever the lines say; idRemesaSR is used only
// by lines asking for type "SR".
ConsultaDocumentos construir(const QList<CriterioConsulta>& criterios, const QString& idOrdenante,
                             const QString& idRemesaSR)
{
    static const QStringList operadores{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                        QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>"),
                                        QStringLiteral("Contenga")};
    const QList<CampoConsulta>& campos = CamposConsulta();

    ConsultaDocumentos r;
    QString condicion;          // grouped strictly left to right
    QString textoCondicion = QStringLiteral("(");
    QString prefijoTexto;       // the readable form's opening brackets
    bool hayLinea = false;
    bool conCuentas = false;
    bool conHistorico = false;

    for (const CriterioConsulta& c : criterios) {
        // Blank lines leave hayLinea alone, so the first filled line counts as the first wherever
        // it stands, and its connector is ignored.
        if (c.vacio())
            continue;
        if (c.campo >= campos.size())
            argumentoNoValido();
        const CampoConsulta& campo = campos.at(c.campo);
        const QString op = c.operador.trimmed();
        // An operator cannot be bound as a parameter and goes into the SQL as text, so only these
        // exact spellings pass; "contenga" in lower case is refused.
        const int iOp = operadores.indexOf(op);
        if (iOp < 0)
            argumentoNoValido();
        const bool contenga = op == QLatin1String("Contenga");
        const bool soloIgual = campo.Tipo == QLatin1String("CTA") || campo.Tipo == QLatin1String("CN");
        if ((soloIgual && op != QLatin1String("=")) || (contenga && campo.Tipo == QLatin1String("F")))
            argumentoNoValido();
        if (hayLinea && c.conector == CriterioConsulta::Conector::Ninguno)
            argumentoNoValido();
        if (ValoresDatos::vacio(c.valor))
            noCoinciden();

        const QString opSql = contenga ? QStringLiteral("LIKE") : op;
        QString sql;
        QString valorTexto;
        QVariantList valores;
        bool esBolsa = false;

        switch (c.campo) {
        case ClaveCliente:
        case NombreCliente:
        case CuentaCliente:
        case Banco:
        case Oficina:
        case NumDocumento:
        case CodDocumento: {
            QString expr = campo.Tabla + QLatin1Char('.') + campo.Campo;
            // Both are cut from the account number: one beginning 12345678 gives bank "1234" and
            // office "5678".
            if (c.campo == Banco)
                expr = QStringLiteral("substr(Cuentas_Cliente.Cuenta, 1, 4)");
            else if (c.campo == Oficina)
                expr = QStringLiteral("substr(Cuentas_Cliente.Cuenta, 5, 4)");
            valorTexto = c.valor.toString();
            // The text is searched anywhere in the column, so "10" is bound as "%10%". escaparLike
            // has to mark wildcards with the same backslash that the ESCAPE clause names.
            if (contenga) {
                sql = expr + QStringLiteral(" LIKE ? ESCAPE '\\'");
                valores << QString(QLatin1Char('%') + ValoresDatos::escaparLike(valorTexto) + QLatin1Char('%'));
            } else {
                sql = expr + QLatin1Char(' ') + op + QStringLiteral(" ?");
                valores << valorTexto;
            }
            // One line on an account or client column is enough to need the join, so the flag is
            // only ever raised, never cleared.
            conCuentas = conCuentas || campo.Tabla != QLatin1String("Talones");
            break;
        }
        case ImporteDoc: {
            // The column holds cents, so 1500.5 is compared as 150050. The conversion also runs
            // for "Contenga", although only the comparison binds its result.
            const qint64 cents = ValoresDatos::centimosDeTexto(c.valor, kFuente);
            valorTexto = Globals::strPuntoDecimal(c.valor.toString());
            // For 100000 cents printf gives "1000.00"; the inner rtrim removes zeros as far as the
            // point, leaving "1000.", and the outer one removes the point. Trimming both
            // characters in one call would go on to "1".
            if (contenga) {
                // The amount as its own text in euros ("1500.5", "25"), as a
                // number converted to text reads.
                sql = QStringLiteral("rtrim(rtrim(printf('%.2f', Talones.Importe / 100.0), '0'), '.') LIKE ? ESCAPE '\\'");
                valores << QString(QLatin1Char('%') + ValoresDatos::escaparLike(valorTexto) + QLatin1Char('%'));
            } else {
                sql = QStringLiteral("Talones.Importe ") + op + QStringLiteral(" ?");
                valores << cents;
            }
            break;
        }
        case FechaVencimiento:
        case FechaEnvio: {
            // The query binds the converted date, while the printed text shows it with the month
            // before the day.
            const QVariant iso = ValoresDatos::fecha(c.valor, kFuente);
            const QDate d = ValoresDatos::fechaDeBD(iso);
            valorTexto = d.toString(QStringLiteral("MM/dd/yyyy"));
            sql = campo.Tabla + QLatin1Char('.') + campo.Campo + QLatin1Char(' ') + op + QStringLiteral(" ?");
            valores << iso;
            conHistorico = conHistorico || c.campo == FechaEnvio;
            break;
        }
        case TipoRemesa: {
            valorTexto = tipoDeValor(c.valor);
            if (valorTexto == QLatin1String("SR")) {
                // The company's own bag, never another bag of the same type.
                esBolsa = true;
                sql = QStringLiteral("(Remesas.IdTipo = 'SR' AND Remesas.IdRemesa = ?)");
                valores << ValoresDatos::clave(QVariant(idRemesaSR), kFuente);
            } else {
                sql = QStringLiteral("Remesas.IdTipo = ?");
                valores << valorTexto;
            }
            break;
        }
        case EstadoTalon: {
            const QList<int> estados = estadosDeValor(c.valor);
            QStringList partes;
            // Each state adds one question mark and one value, so "Incorrecto" gives two
            // comparisons joined by OR, bound to 3 and 4.
            for (int e : estados) {
                partes << QStringLiteral("Talones.Estado = ?");
                valores << e;
            }
            sql = QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
            // The bar is what textoLinea looks for to write both states, so the two must agree on
            // this mark.
            valorTexto = estados.size() > 1 ? QStringLiteral("3|4") : QString::number(estados.first());
            break;
        }
        default:
            // A field added to CamposConsulta without a case of its own ends here.
            argumentoNoValido();
        }

        const bool esO = hayLinea && c.conector == CriterioConsulta::Conector::O;
        // Everything so far is wrapped before the next line is added, so A OR B AND C becomes
        // (((A) OR (B)) AND (C)). Without the brackets SQL would bind the AND first and return
        // other documents.
        if (!hayLinea)
            condicion = QLatin1Char('(') + sql + QLatin1Char(')');
        else
            condicion = QLatin1Char('(') + condicion + (esO ? QStringLiteral(" OR (") : QStringLiteral(" AND (")) + sql
                        + QStringLiteral("))");
        // Each new fragment goes to the right of the condition, so appending its values keeps them
        // in step with the question marks.
        r.valores << valores;

        // Readable text, in the window's words.
        const QString conj = !hayLinea ? QString() : (esO ? QStringLiteral("OR") : QStringLiteral("AND"));
        const QString linea = textoLinea(campo, c.campo, conj, opSql, valorTexto);
        if (esBolsa) {
            const QString bolsa = QStringLiteral(" and Remesas.IdRemesa=") + idRemesaSR;
            if (esO) {
                // mid(3) drops the "OR " that textoLinea put in front, since the connector now
                // stands before the bracket; mid(4) below does the same for "AND ". Of the two
                // closing brackets, one ends this group and the other matches the bracket added to
                // prefijoTexto.
                textoCondicion += QStringLiteral("OR (") + linea.mid(3) + bolsa + QStringLiteral(")) ");
                prefijoTexto += QLatin1Char('(');
            } else if (hayLinea) {
                textoCondicion += QStringLiteral("AND (") + linea.mid(4) + bolsa + QStringLiteral(") ");
            } else {
                textoCondicion += QLatin1Char('(') + linea + bolsa + QStringLiteral(") ");
            }
        } else if (esO || linea.toUpper().contains(QLatin1String("OR "))) {
            textoCondicion += linea + QStringLiteral(" ) ");
            // Each extra closing bracket is paired with one opening bracket at the very start,
            // which shows the left-to-right grouping in the printed text.
            prefijoTexto += QLatin1Char('(');
        } else {
            textoCondicion += linea;
        }
        hayLinea = true;
    }
    // A list without a filled line is refused instead of returning all the company's documents.
    if (!hayLinea)
        argumentoNoValido();

    // Remesas is joined in every case because the company filter is on its IdOrdenante.
    r.desde = QStringLiteral(" FROM Talones INNER JOIN Remesas ON Remesas.IdRemesa = Talones.IdRemesa");
    // Left joins keep documents without an account or client; with inner joins they would be lost
    // even when they match the other side of an OR. Clientes is reached through Cuentas_Cliente,
    // so the two are added together in this order.
    if (conCuentas)
        r.desde += QStringLiteral(
            " LEFT JOIN Cuentas_Cliente ON Cuentas_Cliente.IdCuentaCliente = Talones.IdCuentaCliente"
            " LEFT JOIN Clientes ON Clientes.IdCliente = Cuentas_Cliente.IdCliente");
    if (conHistorico)
        r.desde += QStringLiteral(
            " LEFT JOIN Remesas_Historico ON Remesas_Historico.IdRemesa = Remesas.IdRemesa"
            " LEFT JOIN Historicos ON Historicos.IdHistorico = Remesas_Historico.IdHistorico");
    // The condition already has its outer brackets, so the company filter applies to all of it and
    // not just to the last OR branch. Its question mark is the last one, which is why idOrdenante
    // is appended after the other values.
    r.donde = condicion + QStringLiteral(" AND Remesas.IdOrdenante = ?");
    r.valores << idOrdenante;
    // The final bracket closes the one textoCondicion began with: A OR B reads ((A OR B )), apart
    // from spacing. The company filter is not part of this text.
    r.texto = prefijoTexto + textoCondicion + QLatin1Char(')');
    return r;
}

} // namespace CriteriosConsulta
