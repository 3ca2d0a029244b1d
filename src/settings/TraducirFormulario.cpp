#include "TraducirFormulario.h"

#include "CodePage.h"
#include "Failure.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace Globals {

namespace {

constexpr int kAltoCabeceraPuntos = 14;

qint32 base()
{
    if (gintIdioma == 1)
        return 10000;
    if (gintIdioma == 2)
        return 20000;
    return 30000;
}

QString tagOf(const QObject* o)
{
    return o->property("Tag").toString();
}

// A code as the old runtime read it: surrounding blanks allowed, anything
// else that is not a whole number is a type mismatch.
qint32 codigo(const QString& text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (!ok)
        throw Failure(ErrNum::TypeMismatch, QStringLiteral("Talvenor"), QStringLiteral("No coinciden los tipos"));
    return n;
}

bool euroSobreviveANSI()
{
    const QString euro(QChar(0x20AC));
    return CodePage::deWindows1252(CodePage::aWindows1252(euro)) == euro;
}

QString sinEuroSiHaceFalta(QString text)
{
    if (!euroSobreviveANSI())
        text.remove(QChar(0x20AC));
    return text;
}

// A header text is taken as a code when it reads as a number.
bool esNumerico(const QString& text, qint64& value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    value = qRound64(d);
    return true;
}

bool esGrid(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^sprGrid(_\\d+|\\(\\d+\\))?$"));
    return re.match(name).hasMatch();
}

// Any table view: the grid control and plain table widgets alike. Header
// texts are read and written through the model, so a model of our own works
// as the table widget's does.
void traducirGrid(QTableView* grid)
{
    if (!esGrid(grid->objectName())) {
        const int px = qRound(kAltoCabeceraPuntos * grid->logicalDpiY() / 72.0);
        grid->horizontalHeader()->setFixedHeight(px);
    }
    QPalette pal = grid->palette();
    const QPalette sys = QApplication::palette();
    pal.setColor(QPalette::Highlight, sys.color(QPalette::Highlight));
    pal.setColor(QPalette::HighlightedText, sys.color(QPalette::HighlightedText));
    grid->setPalette(pal);
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // The edit role holds only a header that was written; the display
        // role would number the empty ones.
        const QVariant cabecera = model->headerData(c, Qt::Horizontal, Qt::EditRole);
        if (!cabecera.isValid())
            continue;
        qint64 n = 0;
        if (esNumerico(cabecera.toString(), n))
            model->setHeaderData(c, Qt::Horizontal, LoadResString(qint32(n + base())), Qt::EditRole);
    }
}

void traducirMenu(QObject* entry)
{
    const qint32 id = entry->property("HelpContextID").toInt();
    if (id <= 0)
        return;
    const QString text = LoadResString(id + base());
    if (auto* menu = qobject_cast<QMenu*>(entry))
        menu->setTitle(text);
    else
        static_cast<QAction*>(entry)->setText(text);
}

void traducirControl(QObject* control)
{
    if (qobject_cast<QAction*>(control) || qobject_cast<QMenu*>(control)) {
        traducirMenu(control);
        return;
    }
    auto* grid = qobject_cast<QTableView*>(control);
    const QString tag = tagOf(control);
    if (tag.isEmpty()) {
        if (grid)
            traducirGrid(grid);
        return;
    }
    // The text is loaded only for the kinds that show it: a grid or any other
    // kind with a Tag keeps its design and never asks the table.
    const qint32 n = codigo(tag) + base();
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(LoadResString(n));
    } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(LoadResString(n));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(LoadResString(n));
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        radio->setText(sinEuroSiHaceFalta(LoadResString(n)));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(sinEuroSiHaceFalta(LoadResString(n)));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(LoadResString(n)); // push buttons, tool buttons, check boxes
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(LoadResString(n));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        const QString text = LoadResString(n);
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, text);
    } else if (auto* bar = qobject_cast<QTabBar*>(control)) {
        const QString text = LoadResString(n);
        for (int i = 0; i < bar->count(); ++i)
            bar->setTabText(i, text);
    }
}

} // namespace

const QStringList& FormulariosSinTraducir()
{
    static const QStringList names{
        QStringLiteral("FrmAltasMasivas"), QStringLiteral("frmAutoRemesar"), QStringLiteral("frmVerTalon"),
        QStringLiteral("frmImportando"),   QStringLiteral("frmEnvioZelv"),   QStringLiteral("FrmConsultaDoc"),
        QStringLiteral("FrmBackupFecha"),  QStringLiteral("FrmCerrarApp"),   QStringLiteral("frmAñadirEmpresa"),
    };
    return names;
}

void TraducirFormulario(QWidget* form)
{
    if (!form || FormulariosSinTraducir().contains(form->objectName()))
        return;
    const QString tag = tagOf(form);
    if (!tag.isEmpty())
        form->setWindowTitle(LoadResString(codigo(tag) + base()));
    const QList<QObject*> controls = form->findChildren<QObject*>();
    for (QObject* control : controls)
        traducirControl(control);
}

} // namespace Globals
