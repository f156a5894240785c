#pragma once

#include <QString>

#include <stdexcept>

namespace corvane {

// The error of every template file operation (package container, XML
// documents, picture members). The message is complete and meant for the
// user: it names the file or member and what is wrong with it.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace corvane
