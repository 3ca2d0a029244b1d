#include "fpSpreadDelegado.h"

#include "fpSpreadModelo.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace {

QString escapar(QChar c)
{
    return QRegularExpression::escape(QString(c));
}

// The mask of a masked cell in QLineEdit's terms: '9' an optional digit,
// every other character fixed.
QString mascaraQt(const QString& mascara)
{
    QString out;
    for (QChar c : mascara) {
        if (c == QLatin1Char('9'))
            out += QLatin1Char('0');
        else if (QStringLiteral("AaNnXx09#HhBb>!<{}[]\\").contains(c))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

/// The integer digits the limits of a number cell hold; 0 when it has no
/// limit on either side.
int digitosEnteros(const FormatoCelda& f)
{
    if (!f.conMinimo || !f.conMaximo)
        return 0;
    const double limite = std::floor(std::max(std::fabs(f.minimo), std::fabs(f.maximo)));
    if (!(limite < 1e15))
        return 0;
    return int(QString::number(qint64(limite)).size());
}

} // namespace

fpSpreadDelegado::fpSpreadDelegado(fpSpreadModelo* modelo, QObject* parent)
    : QStyledItemDelegate(parent), m_modelo(modelo)
{
}

QWidget* fpSpreadDelegado::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const FormatoCelda& f = m_modelo->formato(index.column() + 1, index.row() + 1);
    QWidget* editor = nullptr;
    switch (f.tipo) {
    case CellType::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->addItems(f.lista);
        combo->setEditable(f.comboEditable);
        // Choosing an entry ends the edit, as typing Enter does.
        auto* self = const_cast<fpSpreadDelegado*>(this); // createEditor is const in Qt's interface
        connect(combo, &QComboBox::activated, self, [self, combo](int) {
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
        });
        editor = combo;
        break;
    }
    case CellType::Float:
    case CellType::Integer: {
        auto* line = new QLineEdit(parent);
        const int decimales = f.tipo == CellType::Integer ? 0 : f.decimales;
        // No more integer digits than the cell's limits hold: a key held
        // down stops there instead of being dropped whole at the end.
        const int enteros = digitosEnteros(f);
        const QString miles = f.separadorMiles.isNull()
                                  ? QString()
                                  : QStringLiteral("[") + escapar(f.separadorMiles) + QStringLiteral("]*");
        QString patron = QStringLiteral("-?");
        if (enteros > 0)
            patron += miles + QStringLiteral("(?:[0-9]") + miles + QStringLiteral("){0,") + QString::number(enteros)
                      + QStringLiteral("}");
        else
            patron += QStringLiteral("[0-9") + escapar(f.separadorMiles.isNull() ? QChar(u'0') : f.separadorMiles)
                      + QStringLiteral("]*");
        if (decimales > 0)
            patron += QStringLiteral("(") + escapar(f.separadorDecimal) + QStringLiteral("[0-9]{0,")
                      + QString::number(decimales) + QStringLiteral("})?");
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(patron), line));
        editor = line;
        break;
    }
    case CellType::Date: {
        auto* line = new QLineEdit(parent);
        const QString s = escapar(f.separadorFecha);
        line->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,4}(") + s + QStringLiteral("[0-9]{0,2}(") + s
                               + QStringLiteral("[0-9]{0,4})?)?")),
            line));
        editor = line;
        break;
    }
    case CellType::Pic: {
        auto* line = new QLineEdit(parent);
        if (!f.mascara.isEmpty())
            line->setInputMask(mascaraQt(f.mascara));
        editor = line;
        break;
    }
    case CellType::Edit: {
        auto* line = new QLineEdit(parent);
        if (f.maxLongitud > 0)
            line->setMaxLength(f.maxLongitud);
        editor = line;
        break;
    }
    default:
        return nullptr; // pictures, buttons, check boxes and fixed text are not typed into
    }
    editor->setObjectName(QStringLiteral("fpSpreadEditor"));
    m_editor = editor;
    return editor;
}

bool fpSpreadDelegado::eventFilter(QObject* objeto, QEvent* evento)
{
    // Another window coming up (a box, the closing countdown) takes the
    // focus without ending the edit: nothing typed is committed, and when
    // the grid's window is active again its editor has the focus back with
    // its text, so the next keys go on with the same value.
    if (evento->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(evento)->reason() == Qt::ActiveWindowFocusReason)
        return false;
    return QStyledItemDelegate::eventFilter(objeto, evento);
}

void fpSpreadDelegado::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString texto = m_modelo->texto(index.column() + 1, index.row() + 1);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(texto, Qt::MatchFixedString);
        combo->setCurrentIndex(i);
        if (combo->isEditable())
            combo->setEditText(texto);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(texto);
    }
}

void fpSpreadDelegado::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The grid stores user edits itself, after its edit-end event.
}

QString fpSpreadDelegado::textoEditor(const QWidget* editor)
{
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (auto* line = qobject_cast<const QLineEdit*>(editor)) {
        const QString t = line->text();
        if (line->inputMask().isEmpty())
            return t;
        // A mask left untouched holds only its fixed characters.
        for (QChar c : t)
            if (c.isLetterOrNumber())
                return t;
        return QString();
    }
    return QString();
}

int fpSpreadDelegado::indiceEditor(const QWidget* editor)
{
    if (auto* combo = qobject_cast<const QComboBox*>(editor)) {
        if (combo->isEditable() && combo->findText(combo->currentText(), Qt::MatchFixedString) < 0)
            return -1;
        return combo->currentIndex();
    }
    return -1;
}
