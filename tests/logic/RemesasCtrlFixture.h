/*
 * Prepares what the remittance-logic tests share: known global settings, send records in the
 * database and stand-alone windows. SetUp runs the base fixture first and then fixes the globals
 * that labels and dates depend on. The window builders give each control an object name, and the
 * lookup helpers find it again by that name, so both sides must agree on the spelling. Each
 * builder hands its window to the caller, and the controls are freed with it.
 */
#pragma once

// Remittance-logic tests: the temporary database of the data tests, the
// tree labels built from a 3.000 euro threshold, and test windows holding
// the controls the logic reads and writes by name.

#include "CRemesasCtrl.h"
#include "DocumentosRemesasFixture.h"
#include "VariablesGlobales.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable rows and nodes in GoogleTest messages.
inline void PrintTo(const CRemesasCtrl::NodoArbol& n, std::ostream* os)
{
    *os << "{" << n.relativo.toStdString() << " | " << n.clave.toStdString() << " | " << n.texto.toStdString()
        << " | " << n.imagen << "}";
}
// GoogleTest finds PrintTo through the namespace of the printed type, so these overloads have to
// stay outside any other namespace. They are inline because more than one test source includes
// them.
inline void PrintTo(const CRemesasCtrl::FilaRemesa& f, std::ostream* os)
{
    *os << "{" << f.imagen << " | " << f.Descripcion.toStdString() << " | " << f.Importe.toStdString() << " | "
        << f.IdRemesa.toStdString() << " | " << f.NumTalones.toStdString() << " | " << f.Enviada.toStdString() << "}";
}
inline void PrintTo(const CRemesasCtrl::FilaLista& f, std::ostream* os)
{
    *os << "{" << f.Tipo.toStdString() << " | " << f.Descripcion.toStdString() << " | " << f.Importe.toStdString()
        << " | " << f.IdRemesa.toStdString() << " | " << f.SumaActivos.toStdString() << " | "
        << f.NumDocs.toStdString() << " | " << f.seleccionada << "}";
}

class RemesasCtrlFixture : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        // The base goes first; the values set afterwards are globals that outlive a test, so they
        // are assigned again for each one.
        DocumentosRemesasFixture::SetUp();
        gintIdioma = 1;
        glngImporteTruncable = 3000;
        gstrImporteTruncable = QStringLiteral("3.000");
        etiquetas(QStringLiteral("3.000"));
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
    }

    // The threshold is inserted as already formatted text, so "3.000" gives "OTRAS ENTIDADES <=
    // 3.000 €". Tests compare tree keys and grid cells with these globals instead of repeating the
    // text.
    static void etiquetas(const QString& umbral)
    {
        gstrOtrasEntMenor = QStringLiteral("OTRAS ENTIDADES <= ") + umbral + QString::fromUtf8(" €");
        gstrOtrasEntMayor = QStringLiteral("OTRAS ENTIDADES > ") + umbral + QString::fromUtf8(" €");
        gstrZelvMenor = QStringLiteral("ZELVARONE <= ") + umbral + QString::fromUtf8(" €");
        gstrZelvMayor = QStringLiteral("ZELVARONE > ") + umbral + QString::fromUtf8(" €");
        gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
        gstrHistorico = QStringLiteral("HISTORICO");
    }

    /// A send on `fecha` carrying the remittances.
    static void envio(qint64 idHistorico, std::initializer_list<qint64> remesas,
                      const QString& fecha = QStringLiteral("2026-03-10"))
    {
        // Writes one send row and then one link row for each remittance; an empty list leaves a
        // send that carries nothing. The id must not be in use yet.
        sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (?, ?, 'h')"),
            {idHistorico, fecha});
        for (qint64 r : remesas)
            sql(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"), {r, idHistorico});
    }

    /// The main window's totals labels, with their design captions.
    static std::unique_ptr<QWidget> ventanaTotales()
    {
        auto w = std::make_unique<QWidget>();
        const std::pair<const char*, const char*> etiquetas[] = {{"lblNumTalones", "0"},
                                                                 {"lblImporteTotal", "0,00"},
                                                                 {"lblTotalAct", "0"},
                                                                 {"lblimporteTotalActivadas", "0,00"},
                                                                 {"lblTotalDesac", "0"}};
        for (const auto& [nombre, texto] : etiquetas) {
            // The window is the parent, so it deletes the label; no pointer is kept here.
            auto* l = new QLabel(QString::fromLatin1(texto), w.get());
            l->setObjectName(QString::fromLatin1(nombre));
        }
        auto* chk = new QCheckBox(QStringLiteral("Pendientes de enviar"), w.get());
        chk->setObjectName(QStringLiteral("chkRemPendEnviar"));
        return w;
    }

    /// The remittance window's controls.
    static std::unique_ptr<QWidget> ventanaRemesa()
    {
        auto w = std::make_unique<QWidget>();
        // A caption of "0" is how the window says that the remittance is new.
        auto* id = new QLabel(QStringLiteral("0"), w.get());
        id->setObjectName(QStringLiteral("lblIdRemesa"));
        for (const char* nombre : {"TxtDescRemesa", "txtImporte", "txtReferencia12", "txtReferencia16"}) {
            auto* caja = new QLineEdit(w.get());
            caja->setObjectName(QString::fromLatin1(nombre));
        }
        auto* fecha = new QDateEdit(w.get());
        fecha->setObjectName(QStringLiteral("dtpFEmision"));
        for (int i = 0; i < 4; ++i) {
            // Radio buttons with the same parent exclude each other in Qt, so checking one clears
            // the rest. None starts checked.
            auto* opt = new QRadioButton(w.get());
            opt->setObjectName(QStringLiteral("OptTipoRemesa_%1").arg(i));
        }
        return w;
    }

    template <typename T>
    static T* hijo(QWidget* w, const QString& nombre)
    {
        // Returns null when no child has both that name and that type; callers use the result
        // without testing it.
        return w->findChild<T*>(nombre);
    }
    static QString texto(QWidget* w, const QString& nombre)
    {
        // Same order of lookup as when writing: label first, then line edit.
        if (auto* l = w->findChild<QLabel*>(nombre))
            return l->text();
        return w->findChild<QLineEdit*>(nombre)->text();
    }
};
