#include "cli/cli.h"

#include <QSize>

#include <map>
#include <new>

namespace corvane::cli {

namespace {

struct Command {
    QString usage;
    Handler handler;
};

std::map<QString, Command>& registry()
{
    static std::map<QString, Command> r;
    return r;
}

void printUsage(QTextStream& s)
{
    s << "usage: corvane-cli COMMAND ...\n\ncommands:\n";
    for (const auto& [name, cmd] : registry())
        s << "  corvane-cli " << cmd.usage << "\n";
}

} // namespace

Registrar::Registrar(const char* name, const char* usage, Handler handler)
{
    registry()[QString::fromUtf8(name)] = Command{QString::fromUtf8(usage), handler};
}

int run(const QStringList& args, Io& io)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        printUsage(args.isEmpty() ? io.err : io.out);
        io.out.flush();
        io.err.flush();
        return args.isEmpty() ? kExitUsage : kExitOk;
    }
    const auto it = registry().find(args.first());
    if (it == registry().end()) {
        io.err << "corvane-cli: unknown command \"" << args.first() << "\"\n";
        printUsage(io.err);
        io.err.flush();
        return kExitUsage;
    }
    int code = kExitFailure;
    try {
        code = it->second.handler(args.mid(1), io);
    } catch (const UsageError& e) {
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

bool ArgReader::takeFlag(const QString& name)
{
    const int i = m_args.indexOf(name);
    if (i < 0)
        return false;
    m_args.removeAt(i);
    return true;
}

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

QStringList ArgReader::positionals() const
{
    for (const QString& a : m_args)
        if (a.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unknown option \"%1\"").arg(a));
    return m_args;
}

Bitmap loadPicture(const QString& path)
{
    QString error;
    Bitmap b = Bitmap::load(path, &error);
    if (b.isEmpty())
        throw Failure(error);
    return b;
}

int writePicture(const Bitmap& picture, const QString& path, Io& io)
{
    QString error;
    if (!picture.save(path, &error))
        throw Failure(error);
    io.out << "wrote " << path << " (" << picture.width() << "x" << picture.height() << ")\n";
    return kExitOk;
}

QSize parseSize(const QString& text, const QString& what)
{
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
    if (!ok || v < min || v > max)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4").arg(what, text).arg(min).arg(max));
    return v;
}

double parseDouble(const QString& text, const QString& what)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !qIsFinite(v))
        throw UsageError(QStringLiteral("%1: \"%2\" is not a number").arg(what, text));
    return v;
}

uint32_t parseColor(const QString& text, const QString& what)
{
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    bool good = text.size() == 6;
    for (QChar c : text)
        good = good && hex.contains(c);
    if (!good)
        throw UsageError(QStringLiteral("%1: \"%2\" is not a colour of six hexadecimal digits RRGGBB").arg(what, text));
    const uint32_t rgb = text.toUInt(nullptr, 16);
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace corvane::cli
