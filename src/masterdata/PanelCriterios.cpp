/*
 * Turns the criteria lines of a query panel into structured criteria plus a condition text, and
 * structured criteria back into a readable phrase. The functions keep no state between calls; they
 * share the field table CamposConsulta() and the label and code pairs of tiposRemesa().
 * strConstruirWhere stores a field as its row in that table and strDescripcionCriterio reads the
 * same number back, so both depend on the table's order. The two completeness checks look at what
 * the controls show, while strConstruirWhere judges a line by the code or text it finally yields.
 */
#include "PanelCriterios.h"

#include "SqlLiterales.h"
#include "VariablesGlobales.h"

namespace {

// Both names are compared with field descriptions as whole strings, so they must match
// CamposConsulta() letter for letter, accent included; otherwise the field gets no value list and
// no code.
const QString kEstado = QStringLiteral("Estado Talón");
const QString kTipoRemesa = QStringLiteral("Tipo Remesa");

/// The type labels with their codes, in the value combo's order.
QList<std::pair<QString, QString>> tiposRemesa()
{
    // Built on each call, so the labels are read when they are needed and not while the program's
    // globals are still being initialised.
    return {{gstrOtrasEntMenor, QStringLiteral("OET")},
            {gstrOtrasEntMayor, QStringLiteral("OEN")},
            {gstrZelvMenor, QStringLiteral("ZVT")},
            {gstrZelvMayor, QStringLiteral("ZVN")},
            {gstrAltaDocumentos, QStringLiteral("SR")}};
}

/// The code a value combo choice stands for; "" when nothing is chosen.
QString codigoLista(const QString& campo, const QString& eleccion)
{
    if (eleccion.isEmpty())
        return QString();
    // A label outside the field's own list gives "", which strConstruirWhere takes as a missing
    // value.
    if (campo == kTipoRemesa) {
        for (const auto& [etiqueta, codigo] : tiposRemesa())
            if (eleccion == etiqueta)
                return codigo;
        return QString();
    }
    if (campo == kEstado) {
        if (eleccion == QLatin1String("Correcto"))
            return QStringLiteral("1");
        // Two codes in one string. strConstruirWhere recognises the bar and compares with the
        // first and the last character, so each code must stay one character long.
        if (eleccion == QLatin1String("Incorrecto"))
            return QStringLiteral("3|4");
    }
    return QString();
}

/// The value of the shown control, as the condition takes it.
QString valorMostrado(const LineaCriterio& l)
{
    switch (l.control) {
    case LineaCriterio::Valor::Texto:
        return l.texto;
    case LineaCriterio::Valor::Lista:
        return codigoLista(l.campo, l.lista);
    case LineaCriterio::Valor::Fecha:
        // Month first, as date literals between # marks expect: 5 March 2024 gives 03/05/2024. An
        // invalid date gives "".
        return l.fecha.isValid() ? l.fecha.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    case LineaCriterio::Valor::Ninguno:
        break;
    }
    return QString();
}

/// Whether the shown value control holds something (blanks trimmed).
bool hayValor(const LineaCriterio& l)
{
    // Tests the choice as shown, not its code, and ignores blanks around text; a line without a
    // value control counts as filled.
    switch (l.control) {
    case LineaCriterio::Valor::Texto:
        return !l.texto.trimmed().isEmpty();
    case LineaCriterio::Valor::Lista:
        return !l.lista.trimmed().isEmpty();
    case LineaCriterio::Valor::Fecha:
        return l.fecha.isValid();
    case LineaCriterio::Valor::Ninguno:
        break;
    }
    return true;
}

// "Contenga" must stay last, because operadores() drops the final entry for date fields.
const char* kOperadores[][2] = {{"=", "igual a"},      {"<", "menor de"},          {"<=", "menor o igual a"},
                                {">", "mayor de"},     {">=", "mayor o igual a"}, {"<>", "distinto de"},
                                {"Contenga", "contenga"}};

// The match is exact, case included; an operator outside the table is returned as it came.
QString operadorEnPalabras(const QString& op)
{
    for (const auto& o : kOperadores)
        if (op == QLatin1String(o[0]))
            return QString::fromUtf8(o[1]);
    return op;
}

} // namespace

namespace PanelCriterios {

// The first match wins. The result is also what CriterioConsulta::campo holds, so it must index
// the same table later.
int indiceCampo(const QString& descripcion)
{
    const QList<CampoConsulta>& campos = CamposConsulta();
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).Descripcion == descripcion)
            return i;
    return -1;
}

QStringList operadores(const QString& tipo)
{
    // These types take their value from a fixed list, so equality is the one comparison offered;
    // controlDeTipo must give the list control to the same types.
    if (tipo == QLatin1String("CTA") || tipo == QLatin1String("CN"))
        return {QStringLiteral("=")};
    QStringList ops;
    for (const auto& o : kOperadores)
        ops << QString::fromUtf8(o[0]);
    // A date can't be searched by a piece of text, so six of the seven operators remain.
    if (tipo == QLatin1String("F"))
        ops.removeLast();
    return ops;
}

// The texts offered here are the ones codigoLista translates, and "Correcto" and "Incorrecto" are
// spelled out in both places, so they must change together.
QStringList valoresLista(const QString& descripcion)
{
    QStringList r;
    if (descripcion == kTipoRemesa)
        for (const auto& t : tiposRemesa())
            r << t.first;
    else if (descripcion == kEstado)
        r << QStringLiteral("Correcto") << QStringLiteral("Incorrecto");
    return r;
}

// A type not tested here, an empty one included, gets the text box.
LineaCriterio::Valor controlDeTipo(const QString& tipo)
{
    if (tipo == QLatin1String("F"))
        return LineaCriterio::Valor::Fecha;
    if (tipo == QLatin1String("CTA") || tipo == QLatin1String("CN"))
        return LineaCriterio::Valor::Lista;
    return LineaCriterio::Valor::Texto;
}

// Blanks are not trimmed here, unlike in blnCriterioCompleto: a text of one space lets a line be
// added below but fails the later check.
bool lineaExtensible(const LineaCriterio& l)
{
    if (l.campo.isEmpty() || l.operador.isEmpty() || (l.indice > 0 && l.conector.isEmpty()))
        return false;
    switch (l.control) {
    case LineaCriterio::Valor::Texto:
        return !l.texto.isEmpty();
    case LineaCriterio::Valor::Lista:
        return !l.lista.isEmpty();
    case LineaCriterio::Valor::Fecha:
        return l.fecha.isValid();
    case LineaCriterio::Valor::Ninguno:
        break;
    }
    return true;
}

// An empty list counts as complete, so a caller that needs at least one line must test for it
// separately.
bool blnCriterioCompleto(const QList<LineaCriterio>& vivas)
{
    for (const LineaCriterio& l : vivas) {
        if (l.indice > 0 && l.conector.trimmed().isEmpty())
            return false;
        if (l.campo.trimmed().isEmpty() || l.operador.trimmed().isEmpty() || !hayValor(l))
            return false;
    }
    return true;
}

// Each line is turned into text first and then, if complete, into a criterion stored at its own
// index. A text field C of table T with "=" and 123 gives, apart from spacing, (T.C = '123').
Construccion strConstruirWhere(const QList<LineaCriterio>& vivas, int mintLineas)
{
    Construccion r;
    r.condicion = QStringLiteral("(");
    // Working values carried from line to line until a later line sets them.
    QString conj;
    QString tipo;
    QString tabla;
    QString prefijo;
    QString sufijo;
    const QList<CampoConsulta>& campos = CamposConsulta();

    for (const LineaCriterio& l : vivas) {
        if (l.indice > 0) {
            const QString c = l.conector.trimmed().toUpper();
            if (c == QLatin1String("Y"))
                conj = QStringLiteral("AND");
            else if (c == QLatin1String("O"))
                conj = QStringLiteral("OR");
        }
        // Declared inside the loop, so an unknown field leaves it empty and makes the line
        // incomplete, even though type and table are carried over.
        QString nombre;
        const int iCampo = indiceCampo(l.campo);
        if (iCampo >= 0) {
            nombre = campos.at(iCampo).Campo;
            tipo = campos.at(iCampo).Tipo;
            tabla = campos.at(iCampo).Tabla;
        }
        // LIKE goes into the text alone; the stored criterion keeps the operator as chosen.
        const bool contenga = l.operador.toUpper() == QLatin1String("CONTENGA");
        const QString op = contenga ? QStringLiteral("LIKE") : l.operador.trimmed();
        QString valor = valorMostrado(l);

        // Numbers stand bare, dates between # marks and other types between quotes. A "Contenga"
        // search is quoted for numbers too, since it needs the asterisks: 12 becomes LIKE '*12*'.
        if (tipo == QLatin1String("N") || tipo == QLatin1String("CN")) {
            valor = Globals::strPuntoDecimal(valor);
            prefijo = contenga ? QStringLiteral(" '*") : QStringLiteral(" ");
            sufijo = contenga ? QStringLiteral("*' ") : QStringLiteral(" ");
        } else if (tipo == QLatin1String("F")) {
            prefijo = QStringLiteral(" #");
            sufijo = QStringLiteral("# ");
        } else if (!tipo.isEmpty()) {
            prefijo = contenga ? QStringLiteral(" '*") : QStringLiteral(" '");
            sufijo = contenga ? QStringLiteral("*' ") : QStringLiteral("' ");
        }

        const QString columna = tabla + QLatin1Char('.') + nombre;
        QString texto;
        const bool cuenta = nombre.toUpper() == QLatin1String("CUENTA");
        // Bank and branch are pieces of the one account column: for 12345678 the bank compares
        // 1234 and the branch 5678. A state value such as "3|4" becomes two comparisons joined by
        // "or", bracketed so that a neighbouring AND can't split them.
        if (l.campo == QLatin1String("Banco") && cuenta)
            texto = conj + QStringLiteral(" mid(") + columna + QStringLiteral(",1,4) ") + op + prefijo + valor + sufijo;
        else if (l.campo == QLatin1String("Oficina") && cuenta)
            texto = conj + QStringLiteral(" mid(") + columna + QStringLiteral(",5,4) ") + op + prefijo + valor + sufijo;
        else if (nombre.toUpper() == QLatin1String("ESTADO") && valor.contains(QLatin1Char('|')))
            texto = conj + QStringLiteral(" (") + columna + QLatin1Char(' ') + op + prefijo + valor.left(1) + sufijo
                    + QStringLiteral(" or ") + columna + QLatin1Char(' ') + op + prefijo + valor.right(1) + sufijo
                    + QLatin1Char(')');
        else
            texto = conj + QLatin1Char(' ') + columna + QLatin1Char(' ') + op + prefijo + valor + sufijo;

        const bool completa =
            (l.indice == 0 || !conj.isEmpty()) && !nombre.isEmpty() && !op.isEmpty() && !valor.isEmpty();
        if (completa) {
            while (r.criterios.size() <= l.indice)
                r.criterios.append(CriterioConsulta{});
            CriterioConsulta& c = r.criterios[l.indice];
            c.conector = l.indice == 0 ? CriterioConsulta::Conector::Ninguno
                         : conj == QLatin1String("OR") ? CriterioConsulta::Conector::O
                                                       : CriterioConsulta::Conector::Y;
            c.campo = iCampo;
            c.operador = l.operador.trimmed();
            // Stores the value itself, not the formatted text: a date as QDate, a list choice as
            // its code, typed text untouched.
            if (l.control == LineaCriterio::Valor::Fecha)
                c.valor = l.fecha;
            else if (l.control == LineaCriterio::Valor::Lista)
                c.valor = codigoLista(l.campo, l.lista);
            else
                c.valor = l.texto;
        }
        // Lines below the highest index enter the text even when incomplete; the line at that
        // index enters it once it is complete.
        if (l.indice < mintLineas || completa)
            r.condicion += QLatin1Char(' ') + texto;
    }
    r.condicion += QLatin1Char(')');
    return r;
}

QString strDescripcionCriterio(const QList<CriterioConsulta>& criterios)
{
    // Indexed by the field's row in CamposConsulta(), so the ten labels must follow the table's
    // order, and a field beyond them needs a label or a branch of its own.
    static const char* const etiquetas[] = {"Id. de Cliente",     "Nombre de Cliente",   "Cuenta de Cliente",
                                            "Banco de Cliente",   "Oficina de Cliente",  "Importe del Talón",
                                            "Fecha Vto. del Talón", "Fecha de envío",    "Num. doc. del Talón",
                                            "Cod. Doc. del Talón"};
    const QList<CampoConsulta>& campos = CamposConsulta();
    QString r;
    bool primera = true;
    for (const CriterioConsulta& c : criterios) {
        if (c.vacio() || c.campo >= campos.size())
            continue;
        const CampoConsulta& campo = campos.at(c.campo);
        QString cuerpo;
        if (campo.Descripcion == kTipoRemesa) {
            const QString v = c.valor.toString().trimmed();
            // Starts as the raw value, so a code without a label is shown as it is.
            QString etiqueta = v;
            for (const auto& [e, codigo] : tiposRemesa())
                if (v.compare(codigo, Qt::CaseInsensitive) == 0)
                    etiqueta = e;
            cuerpo = QStringLiteral("Tipo de Remesa: ") + etiqueta;
        } else if (campo.Descripcion == kEstado) {
            const QString v = c.valor.toString().trimmed();
            // Accepts the code or the word; everything else, "3|4" included, reads as
            // "Incorrecto".
            const bool correcto = v == QLatin1String("1") || v.compare(QLatin1String("Correcto"), Qt::CaseInsensitive) == 0;
            cuerpo = QStringLiteral("Estado del Talón: ")
                     + (correcto ? QStringLiteral("Correcto") : QStringLiteral("Incorrecto"));
        } else {
            QString valor;
            // Day first for the reader, unlike the month-first date of the condition text.
            if (campo.Tipo == QLatin1String("F"))
                valor = c.valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (campo.Tipo == QLatin1String("N"))
                valor = Globals::strPuntoDecimal(c.valor.toString());
            else
                valor = c.valor.toString();
            cuerpo = QString::fromUtf8(etiquetas[c.campo]) + QLatin1Char(' ') + operadorEnPalabras(c.operador)
                     + QLatin1Char(' ') + valor;
        }
        QString conj;
        // The first criterion printed gets no connector whatever it holds, since the lines before
        // it may have been skipped.
        if (!primera)
            conj = c.conector == CriterioConsulta::Conector::O ? QStringLiteral("o") : QStringLiteral("y");
        r += QLatin1Char(' ') + conj + QLatin1Char(' ') + cuerpo + QLatin1Char(' ');
        primera = false;
    }
    return r;
}

} // namespace PanelCriterios
