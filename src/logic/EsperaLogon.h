#pragma once

#include <QString>

/// The pause the logon window makes after failed logons: the first three
/// refusals in a row cost nothing; from the third on, the next try must wait
/// a delay that doubles with each refusal, up to a limit. A successful logon
/// starts the count again.
class EsperaLogon {
public:
    static constexpr int kFallosLibres = 3;
    static constexpr int kPrimeraEsperaMs = 2000;
    static constexpr int kEsperaMaximaMs = 60000;

    /// Notes a refused logon; the milliseconds to wait before the next try.
    int fallo();
    /// Notes an accepted logon.
    void acierto() { m_fallos = 0; }
    int fallosSeguidos() const { return m_fallos; }
    /// The wait after `fallos` refusals in a row (0 below kFallosLibres).
    static int espera(int fallos);
    /// What the logon window says while `msRestantes` of the wait are left,
    /// in whole seconds (at least one).
    static QString aviso(int msRestantes);

private:
    int m_fallos = 0;
};
