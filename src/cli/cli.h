#pragma once

#include "imaging/bitmap.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <stdexcept>

namespace corvane::cli {

// Exit codes of corvane-cli.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct UsageError : std::runtime_error {
    explicit UsageError(const QString& m) : std::runtime_error(m.toStdString()) {}
};
struct Failure : std::runtime_error {
    explicit Failure(const QString& m) : std::runtime_error(m.toStdString()) {}
};

struct Io {
    QTextStream& out;
    QTextStream& err;
};

using Handler = int (*)(const QStringList& args, Io& io);

// Commands register themselves with a static Registrar in their own file.
struct Registrar {
    Registrar(const char* name, const char* usage, Handler handler);
};

// Runs one command line (without the program name); never throws.
int run(const QStringList& args, Io& io);

// Takes options out of an argument list; what remains are the positionals.
class ArgReader {
public:
    explicit ArgReader(QStringList args) : m_args(std::move(args)) {}
    bool takeFlag(const QString& name);
    std::optional<QString> takeOption(const QString& name);
    // The remaining arguments; an unknown "--option" is a usage error.
    QStringList positionals() const;

private:
    QStringList m_args;
};

// Reads a picture; a file that cannot be read is a failure naming it.
Bitmap loadPicture(const QString& path);
// Writes a picture by its extension and says so; a failure names the file.
int writePicture(const Bitmap& picture, const QString& path, Io& io);

// "WxH" with both parts positive.
QSize parseSize(const QString& text, const QString& what = QStringLiteral("--size"));
int parseInt(const QString& text, const QString& what, int min, int max);
double parseDouble(const QString& text, const QString& what);
// Six hexadecimal digits RRGGBB; returns the 24-bit colour value $00BBGGRR.
uint32_t parseColor(const QString& text, const QString& what);

} // namespace corvane::cli
