#pragma once

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

/// The clerk's keys that went down in the moment after a read filled the
/// cheque-entry window's document, sooner than he can have seen it: each was
/// meant for the document he saw, the empty one. A character key of his that
/// would type into a box holding what the read brought, into one the read
/// moved the keyboard to with its default (a due date it lacks), or land
/// where no box takes text (the customer choice the read opened), is not
/// typed there: the read's values stay. It goes to the box he was in before the
/// read, while that box stands, takes text and the read left it alone; else
/// the window is told which keys were not written, so that none goes
/// unseen. Keys after the moment are his answer to what he saw and land as
/// they come. A box the window raises in the moment (a refused read's) came
/// after them too: such a key that reaches it answers nothing there, and
/// acts as above once the box is gone. Watches the application's keys while
/// the window lives.
class TeclasTrasLectura : public QObject {
public:
    /// No clerk answers what a read shows sooner than this (ms).
    static constexpr qint64 kSinVerMs = 200;

    /// `avisar` gets each key not written, as it comes.
    TeclasTrasLectura(QWidget* ventana, std::function<void(const QString& teclas)> avisar);

    /// A read starts filling the document: where the clerk is now is where
    /// he was before it.
    void leyendo();
    /// The read filled the boxes `escritas` with what it brought and put
    /// the keyboard where it is, just now.
    void leida(const QSet<QWidget*>& escritas);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    /// A key of the moment that reached a box raised after the read, to
    /// act once the box is gone.
    struct TeclaTrasCaja {
        QPointer<QWidget> caja;
        std::unique_ptr<QKeyEvent> tecla;
        /// It goes to the box he was in, which takes it in place of its default.
        bool ocupar = false;
    };

    bool escrita(const QWidget* w) const;
    /// Notes a box of the window's shown in the moment (`tipo` Show) and
    /// its going (Hide).
    void vigilarCaja(QObject* objeto, QEvent::Type tipo);
    /// The keys typed before the box act now that it is gone.
    void entregarTrasCaja();
    /// Puts the focus in `caja`, the box he was in, its text selected.
    static void ocupar(QWidget* caja);
    /// Sends `tecla` to `caja`, the box he was in, in place of where it went.
    static void reenviar(const QKeyEvent* tecla, QWidget* caja);
    /// The read's moment is over.
    void olvidar();

    QWidget* m_ventana;
    std::function<void(const QString&)> m_avisar;
    /// When the read filled the document (Reloj); -1: none did.
    qint64 m_leidaEn = -1;
    QList<QPointer<QWidget>> m_escritas;
    /// The box that took text he was in before the read; null: none. Once
    /// a command of his in the moment moved him on from it, where it left
    /// the focus.
    QPointer<QWidget> m_antes;
    /// A command of his in the moment acted from `m_antes`: where the focus
    /// is when his next character comes is where he went.
    bool m_antesTrasSuTecla = false;
    /// The box that takes text the read put the keyboard in; null: none.
    QPointer<QWidget> m_puesta;
    /// The keys of the moment not written where they went down, while they
    /// are held: their repeats go where the press went (null: nowhere).
    QHash<int, QPointer<QWidget>> m_retenidas;
    /// A box of the window's raised in the moment after the read, while up.
    QPointer<QWidget> m_caja;
    /// The keys of the moment that reached that box, in order.
    std::vector<TeclaTrasCaja> m_trasCaja;
    /// True while those keys act: they were judged already.
    bool m_entregando = false;
};
