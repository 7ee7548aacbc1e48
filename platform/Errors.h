#pragma once
#include <QString>
#include <stdexcept>

// The program's one error type: a number and a description, the way every
// handler reports a failure ("description, number").
class RvError : public std::runtime_error {
public:
    // The numbers the program's messages show for the common failures.
    enum Number {
        FileNotFound = 53,
        BadFileNameOrNumber = 52,
        PermissionDenied = 70,
        PathFileAccess = 75,
        PathNotFound = 76,
        BadFileFormat = 321,
        InvalidProcedureCall = 5,
        DeviceIO = 57,
        DiskFull = 61,
        Overflow = 6,
    };

    RvError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    // "description, number" as the messages show it.
    QString text() const { return m_description + QStringLiteral(", ") + QString::number(m_number); }

private:
    int m_number;
    QString m_description;
};

// Number and description for any exception a handler traps.
struct ErrorInfo {
    int number = 0;
    QString description;
    QString text() const { return description + QStringLiteral(", ") + QString::number(number); }
};
ErrorInfo errorInfo(const std::exception &e);
