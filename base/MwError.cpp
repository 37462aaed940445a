#include "base/MwError.h"

namespace mw {

namespace err {
Error make(int number)
{
    const char *text = QT_TRANSLATE_NOOP("Errors", "Application-defined or object-defined error");
    switch (number) {
    case Overflow: text = QT_TRANSLATE_NOOP("Errors", "Overflow"); break;
    case 7: text = QT_TRANSLATE_NOOP("Errors", "Out of memory"); break;
    case FileNotFound: text = QT_TRANSLATE_NOOP("Errors", "File not found"); break;
    case DeviceIO: text = QT_TRANSLATE_NOOP("Errors", "Device I/O error"); break;
    case DiskFull: text = QT_TRANSLATE_NOOP("Errors", "Disk full"); break;
    case PermissionDenied: text = QT_TRANSLATE_NOOP("Errors", "Permission denied"); break;
    case PathFileAccess: text = QT_TRANSLATE_NOOP("Errors", "Path/File access error"); break;
    case PathNotFound: text = QT_TRANSLATE_NOOP("Errors", "Path not found"); break;
    case InvalidPropertyValue: text = QT_TRANSLATE_NOOP("Errors", "Invalid property value"); break;
    default: break;
    }
    return Error{number, QString::fromLatin1(text), QString()};
}

Error make(int number, const QString &reason)
{
    Error e = make(number);
    e.reason = reason;
    return e;
}
} // namespace err

// m_what is made from m_error because the parameter has been moved from by then; this relies on
// m_error being declared first.
ErrorException::ErrorException(Error error)
    : m_error(std::move(error)), m_what(m_error.description.toUtf8())
{
}

void raise(int number) { throw ErrorException(err::make(number)); }
void raise(Error error) { throw ErrorException(std::move(error)); }

QString errorNumberText(int number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

QString unexpectedErrorText(const QString &procedure, const Error &error)
{
    return QStringLiteral("Unexpected error in ") + procedure + QStringLiteral(": ") + error.description
           + QStringLiteral(" (") + errorNumberText(error.number) + QLatin1Char(')');
}

} // namespace mw
