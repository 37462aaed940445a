#pragma once
// Run-time errors: a number and a description, reported by the procedure that traps them.

#include <QString>
#include <exception>

namespace mw {

struct Error {
    int number = 0;
    QString description;
    // What went wrong in plain words, for the command line: the system's own ("No space left on
    // device"), or what the place that raised it knows ("the folder out does not exist"); "" when
    // the description is all there is.
    QString reason = QString();
};

namespace err {
constexpr int Overflow = 6;
constexpr int FileNotFound = 53;
constexpr int DeviceIO = 57;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyValue = 380;

// The error with its standard description.
Error make(int number);
// ... and a reason.
Error make(int number, const QString &reason);
} // namespace err

class ErrorException : public std::exception {
public:
    explicit ErrorException(Error error);
    const Error &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Error m_error;
    QByteArray m_what;
};

[[noreturn]] void raise(int number);
[[noreturn]] void raise(Error error);

// " 53" for 53, "-5" for -5: the number with its sign position.
QString errorNumberText(int number);

// "Unexpected error in NAME: DESCRIPTION ( N)"
QString unexpectedErrorText(const QString &procedure, const Error &error);

} // namespace mw
