#pragma once

#include <QString>
#include <QByteArray>
#include <exception>
#include <new>
#include <utility>

/// Error numbers that callers test, kept as the old runtime numbered them.
namespace ErrNum {
constexpr long InvalidCall = 5;
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileIo = 57;
constexpr long DiskFull = 61;
constexpr long PermissionDenied = 70;
constexpr long PathNotFound = 76;
constexpr long ObjectNotSet = 91;
constexpr long ResourceNotFound = 326;
constexpr long CannotCreateObject = 429;
constexpr long DuplicateCollectionKey = 457;
constexpr long DuplicateKey = 3022;
constexpr long RecordLocked = 3260;
constexpr long OpenedByOtherUser = 3356;
} // namespace ErrNum

/// The one failure type of the program: a number, the member that raised it
/// and a description the user may see.
class Failure : public std::exception {
public:
    Failure(long number, QString source, QString description);

    long number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    /// The same failure, raised again by another member.
    Failure withSource(const QString& source) const;

private:
    long m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

/// Runs fn and raises any failure leaving it again with the same number and
/// description and `source` as its source; other exceptions become failures.
template <typename Fn>
decltype(auto) withSource(const char* source, Fn&& fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (const Failure& f) {
        throw f.withSource(QString::fromUtf8(source));
    } catch (const std::bad_alloc&) {
        throw Failure(ErrNum::OutOfMemory, QString::fromUtf8(source), QStringLiteral("Memoria insuficiente"));
    } catch (const std::exception& e) {
        throw Failure(ErrNum::InvalidCall, QString::fromUtf8(source), QString::fromUtf8(e.what()));
    }
}

/// Runs fn and lets a failure pass with the source it arrived with; other
/// exceptions become failures of `source`.
template <typename Fn>
decltype(auto) keepingSource(const char* source, Fn&& fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (const Failure&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Failure(ErrNum::OutOfMemory, QString::fromUtf8(source), QStringLiteral("Memoria insuficiente"));
    } catch (const std::exception& e) {
        throw Failure(ErrNum::InvalidCall, QString::fromUtf8(source), QString::fromUtf8(e.what()));
    }
}
