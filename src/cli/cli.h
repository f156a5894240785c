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

// Commands register themselves with a static Registrar in their own file:
// the usage line(s) and a sentence saying what the command does.
struct Registrar {
    Registrar(const char* name, const char* usage, Handler handler, const char* summary = "");
};

// Runs one command line (without the program name); never throws.
// "--help", "-h" or "help" alone prints every command; "--version" or
// "version" the version; COMMAND --help that command's usage (all on
// standard output, exit 0).
int run(const QStringList& args, Io& io);

// Whether the command line only asks for help, the version or a thumbnail:
// none of them draws text, so the program need not start the platform.
bool needsNoFonts(const QStringList& args);

// The text of "corvane-cli --help".
QString helpText();

// Takes options out of an argument list; what remains are the positionals.
// "--" ends the options: every argument after it is a positional, even one
// starting with a dash.
class ArgReader {
public:
    explicit ArgReader(QStringList args);
    bool takeFlag(const QString& name);
    std::optional<QString> takeOption(const QString& name);
    // The remaining arguments; an unknown "--option" before "--" is a usage error.
    QStringList positionals() const;

private:
    QStringList m_args;  // before "--"
    QStringList m_after; // after "--"
};

// Reads a picture; a file that cannot be read is a failure naming it.
Bitmap loadPicture(const QString& path);
// A texture named on the command line: a name with a folder part is that
// file; a bare name is one of the "Textures" data folder, with or without its
// ".cvx" extension and in any letter case, or else a file of the current
// folder; a name found nowhere is a failure naming the option `what`.
Bitmap loadTextureArgument(const QString& name, const QString& what);
// Writes a picture by its extension and says so (formats without
// transparency get the picture over white); a failure names the file.
int writePicture(const Bitmap& picture, const QString& path, Io& io);

// "WxH" with both parts positive.
QSize parseSize(const QString& text, const QString& what = QStringLiteral("--size"));
int parseInt(const QString& text, const QString& what, int min, int max);
double parseDouble(const QString& text, const QString& what);
// Six hexadecimal digits RRGGBB; returns the 24-bit colour value $00BBGGRR.
uint32_t parseColor(const QString& text, const QString& what);

} // namespace corvane::cli
