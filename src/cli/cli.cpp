/*
 * Implements the command-line front end: each command registers a handler, a usage line and a
 * summary into one process-wide map during static initialisation, and run() dispatches one
 * argument list to it. run() answers help and version requests itself, looks the command up, then
 * calls its handler inside a catch that turns UsageError, Failure, out-of-memory and other
 * std::exceptions into a message on standard error and an exit code. Handlers build an ArgReader,
 * take their options out of it and then read the positionals, and they use the load, write and
 * parse helpers here, which report bad input by throwing those two error types.
 */
#include "cli/cli.h"

#include "designers/data_folders.h"
#include "imaging/picture_export.h"
#include "imaging/texture.h"

#include <QDir>
#include <QFileInfo>

#include <QSize>

#include <map>
#include <new>

namespace corvane::cli {

namespace {

// One registered command; an empty summary means no summary line is printed under the usage.
struct Command {
    QString usage;
    QString summary;
    Handler handler;
};

// A function-local static is built on first use, so it exists before any Registrar in another file
// fills it during static initialisation. Being a std::map, it lists commands sorted by name in
// helpText.
std::map<QString, Command>& registry()
{
    static std::map<QString, Command> r;
    return r;
}

// One command's usage lines, each starting "corvane-cli ".
QString usageLines(const Command& cmd)
{
    return QStringLiteral("corvane-cli ") + cmd.usage;
}

// The arguments before "--".
QStringList optionPart(const QStringList& args)
{
    // indexOf gives -1 when there is no "--", so the whole list counts as options. For {"a", "--",
    // "--help"} the result is {"a"}, so a "--help" after "--" is an argument, not a help request.
    const int end = int(args.indexOf(QStringLiteral("--")));
    return end < 0 ? args : args.mid(0, end);
}

bool asksHelp(const QStringList& options)
{
    return options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"));
}

QString versionText()
{
    // CORVANE_VERSION is a macro that must be defined when this file is compiled; the text ends
    // with a newline.
    return QStringLiteral("corvane-cli (Corvane-T) %1\n").arg(QStringLiteral(CORVANE_VERSION));
}

// Exit code 0 writes to standard output and any other code to standard error; both streams are
// flushed so the text is out before the process returns.
int answer(Io& io, const QString& text, int code = kExitOk)
{
    (code == kExitOk ? io.out : io.err) << text;
    io.out.flush();
    io.err.flush();
    return code;
}

} // namespace

// Runs while statics are initialised; operator[] overwrites, so a name registered twice keeps the
// later registration.
Registrar::Registrar(const char* name, const char* usage, Handler handler, const char* summary)
{
    registry()[QString::fromUtf8(name)] = Command{QString::fromUtf8(usage), QString::fromUtf8(summary), handler};
}

// Checks the first word against the light list, then the options after it. Example: "render --help
// x" is true, while "render -- --help" is false because optionPart stops at "--". An empty list is
// true, since run() then only prints help.
bool needsNoFonts(const QStringList& args)
{
    const QString first = args.value(0);
    static const QStringList light = {QStringLiteral("--help"), QStringLiteral("-h"),      QStringLiteral("help"),
                                      QStringLiteral("--version"), QStringLiteral("version"),
                                      QStringLiteral("thumbnail")};
    if (args.isEmpty() || light.contains(first))
        return true;
    const QStringList options = optionPart(args.mid(1));
    return asksHelp(options) || options.contains(QStringLiteral("--version"));
}

QString helpText()
{
    QString s = QStringLiteral(
        "Usage: corvane-cli COMMAND [OPTION]... [--] ARGUMENT...\n"
        "Render, inspect and make Corvane-T templates and pictures without a window.\n"
        "\n"
        "Templates are opened as the designer opens them. Pictures are written by the extension of their\n"
        "file name: PNG keeps transparency, BMP and JPEG get the picture laid over white. Every command\n"
        "answers --help; \"--\" ends the options, so that what follows is a file name or a text even when\n"
        "it starts with a dash. Texture and pattern names are looked up in the data folders with or\n"
        "without their extension; a name with a folder is that file. Errors are reported on standard\n"
        "error; the exit code is 2 for a usage error and 1 for a failure.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help and exit (COMMAND --help: that command's usage).\n"
        "  --version  Show the program's name and version and exit.\n"
        "\n"
        "Commands:\n");
    // Each usage line is indented two spaces and each summary six.
    for (const auto& [name, cmd] : registry()) {
        for (const QString& line : usageLines(cmd).split(QLatin1Char('\n')))
            s += QStringLiteral("  ") + line.trimmed() + QLatin1Char('\n');
        if (!cmd.summary.isEmpty())
            s += QStringLiteral("      ") + cmd.summary + QLatin1Char('\n');
    }
    s += QStringLiteral("\nSee also:\n  corvane(1), QrPortal(1)\n");
    return s;
}

int run(const QStringList& args, Io& io)
{
    // value(0) returns an empty string for an empty list, so this read is valid before the
    // emptiness check.
    const QString first = args.value(0);
    // No arguments at all is a usage error: the help text goes to standard error with exit code 2.
    if (args.isEmpty())
        return answer(io, helpText(), kExitUsage);
    // "help" alone lists every command; "help NAME" falls through so that NAME's own usage is
    // printed.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        (first == QLatin1String("help") && args.size() == 1))
        return answer(io, helpText());
    if (first == QLatin1String("--version") || first == QLatin1String("version"))
        return answer(io, versionText());
    const bool helpFor = first == QLatin1String("help");
    // For "help NAME" the command looked up is the second word; any words after it are ignored.
    const QString name = helpFor ? args.value(1) : first;
    const auto it = registry().find(name);
    if (it == registry().end()) {
        io.err << "corvane-cli: unknown command \"" << name << "\" (corvane-cli --help lists them)\n";
        io.err.flush();
        return kExitUsage;
    }
    // The command name is dropped; options end at "--".
    const QStringList options = optionPart(args.mid(1));
    // A help request prints the usage and summary with exit code 0 and never runs the handler.
    if (helpFor || asksHelp(options)) {
        QString text = QStringLiteral("Usage: ") + usageLines(it->second) + QLatin1Char('\n');
        if (!it->second.summary.isEmpty())
            text += it->second.summary + QLatin1Char('\n');
        return answer(io, text);
    }
    if (options.contains(QStringLiteral("--version")))
        return answer(io, versionText());
    int code = kExitFailure;
    // The order of the catch clauses matters: UsageError and Failure derive from
    // std::runtime_error and bad_alloc from std::exception, so each must come before the last
    // clause, or it would be reported there without the usage line or its exit code.
    try {
        // The handler gets the arguments after the command name, including any "--" and what
        // follows it.
        code = it->second.handler(args.mid(1), io);
    } catch (const UsageError& e) {
        // A usage error prints the message and then the command's usage, and exits with 2.
        io.err << "corvane-cli " << it->first << ": " << QString::fromStdString(e.what()) << "\n"
               << "usage: corvane-cli " << it->second.usage << "\n";
        code = kExitUsage;
    } catch (const Failure& e) {
        io.err << "corvane-cli " << it->first << ": " << QString::fromStdString(e.what()) << "\n";
        code = kExitFailure;
    } catch (const std::bad_alloc&) {
        io.err << "corvane-cli " << it->first << ": there is not enough memory\n";
        code = kExitFailure;
    } catch (const std::exception& e) {
        io.err << "corvane-cli " << it->first << ": " << QString::fromStdString(e.what()) << "\n";
        code = kExitFailure;
    }
    io.out.flush();
    io.err.flush();
    return code;
}

// Splits at the first "--" and drops the marker: {"--seed", "4", "--", "-x"} becomes m_args
// {"--seed", "4"} and m_after {"-x"}.
ArgReader::ArgReader(QStringList args)
{
    const int end = int(args.indexOf(QStringLiteral("--")));
    if (end >= 0) {
        m_after = args.mid(end + 1);
        args = args.mid(0, end);
    }
    m_args = std::move(args);
}

// Only the first occurrence is removed; with "--draw --draw" the second one stays and
// positionals() rejects it as an unknown option.
bool ArgReader::takeFlag(const QString& name)
{
    const int i = m_args.indexOf(name);
    if (i < 0)
        return false;
    m_args.removeAt(i);
    return true;
}

// Removes the name and the argument after it, even if that argument starts with a dash, so "--seed
// -1" reads "-1" as the value. A name given as the last argument has no value and is a usage
// error.
std::optional<QString> ArgReader::takeOption(const QString& name)
{
    const int i = m_args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= m_args.size())
        throw UsageError(QStringLiteral("%1 needs a value").arg(name));
    const QString v = m_args.at(i + 1);
    m_args.remove(i, 2);
    return v;
}

// Only arguments before "--" are checked, and only for a "--" prefix, so a single-dash word such
// as "-x" passes as a positional. Arguments after "--" are appended after the remaining ones.
QStringList ArgReader::positionals() const
{
    for (const QString& a : m_args)
        if (a.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unknown option \"%1\"").arg(a));
    return m_args + m_after;
}

Bitmap loadPicture(const QString& path)
{
    QString error;
    Bitmap b = Bitmap::load(path, &error);
    // An empty bitmap means the load failed; the error text comes from Bitmap::load.
    if (b.isEmpty())
        throw Failure(error);
    return b;
}

Bitmap loadTextureArgument(const QString& name, const QString& what)
{
    // These three names are rejected as usage errors before any lookup.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw UsageError(QStringLiteral("%1: \"%2\" is not a texture name").arg(what, name));
    QString path;
    // A bare name is one with neither a slash nor a backslash.
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
        const QDir folder(QDir(dataFolder()).filePath(QStringLiteral("Textures")));
        QStringList names;
        // Files are visited sorted by name and the first match wins; a match is either the full
        // file name or, for a ".cvx" file, its base name, both ignoring case. For example "Wood"
        // finds "wood.cvx". Every ".cvx" base name is collected for the error message.
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name)) {
            const bool texture = f.suffix().compare(QLatin1String("cvx"), Qt::CaseInsensitive) == 0;
            if (texture)
                names << f.completeBaseName();
            if (path.isEmpty() && (f.fileName().compare(name, Qt::CaseInsensitive) == 0 ||
                                   (texture && f.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)))
                path = f.filePath();
        }
        // Otherwise a bare name may still be a file relative to the current folder.
        if (path.isEmpty() && QFileInfo(name).isFile())
            path = name;
        if (path.isEmpty())
            throw Failure(QStringLiteral("%1: \"%2\" is neither a texture (%3) nor a file")
                                 .arg(what, name, names.join(QStringLiteral(", "))));
    } else {
        path = name;
    }
    QString error;
    const Bitmap texture = LoadTexture(path, &error);
    if (texture.isEmpty())
        throw Failure(error);
    return texture;
}

// Returns kExitOk so a handler can return its result directly.
int writePicture(const Bitmap& picture, const QString& path, Io& io)
{
    QString error;
    if (!writePictureFile(picture, path, &error))
        throw Failure(error);
    io.out << "wrote " << path << " (" << picture.width() << "x" << picture.height() << ")\n";
    return kExitOk;
}

QSize parseSize(const QString& text, const QString& what)
{
    // Example: "640X360" is lowercased to "640x360" and splits into 640 and 360. "640x" fails
    // because the empty second part does not convert, and "1x2x3" has three parts, so both sizes
    // stay 0 and it is rejected.
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
    if (!okW || !okH || w <= 0 || h <= 0 || w > 30000 || h > 30000)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a size WxH of positive numbers").arg(what, text));
    return QSize(w, h);
}

int parseInt(const QString& text, const QString& what, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Both bounds are inclusive.
    if (!ok || v < min || v > max)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4").arg(what, text).arg(min).arg(max));
    return v;
}

double parseDouble(const QString& text, const QString& what)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // qIsFinite rejects infinity and NaN even when the conversion accepts them.
    if (!ok || !qIsFinite(v))
        throw UsageError(QStringLiteral("%1: \"%2\" is not a number").arg(what, text));
    return v;
}

uint32_t parseColor(const QString& text, const QString& what)
{
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    // Exactly six characters, each a hexadecimal digit, so the toUInt below cannot fail and the
    // value fits in 24 bits.
    bool good = text.size() == 6;
    for (QChar c : text)
        good = good && hex.contains(c);
    if (!good)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a colour of six hexadecimal digits RRGGBB").arg(what, text));
    const uint32_t rgb = text.toUInt(nullptr, 16);
    // Swaps the red and blue bytes. Example: "FF8000" is 0xFF8000; red 0xFF moves to the low byte,
    // green 0x80 stays, blue 0x00 moves to the top, giving 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace corvane::cli
