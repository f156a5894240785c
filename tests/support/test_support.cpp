#include "support/test_support.h"

#include "cli/cli.h"

#include <QProcess>

#include <cmath>

namespace corvane::test {

QString binDir() { return QStringLiteral(CORVANE_BIN_DIR); }
QString sourceDir() { return QStringLiteral(CORVANE_SOURCE_DIR); }

CliResult runCli(const QStringList& args)
{
    CliResult r;
    QTextStream out(&r.out), err(&r.err);
    cli::Io io{out, err};
    r.code = cli::run(args, io);
    out.flush();
    err.flush();
    return r;
}

CliResult runCliProcess(const QStringList& args)
{
    CliResult r;
    QProcess p;
    p.start(binDir() + QStringLiteral("/corvane-cli"), args);
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Bitmap photoLike(int width, int height, unsigned seed, uint8_t alpha)
{
    Bitmap b(width, height);
    const double s = seed * 0.37;
    for (int y = 0; y < height; ++y) {
        Pixel* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            const double u = x / 37.0 + s, v = y / 29.0 - s;
            const int r = int(128 + 100 * std::sin(u) * std::cos(v * 0.7)) + ((x * 7 + y * 13 + int(seed)) % 17);
            const int g = int(128 + 90 * std::sin(u * 0.6 + v)) + ((x * 11 + y * 5) % 13);
            const int bl = int(128 + 110 * std::cos(u * 0.3 - v * 0.8)) + ((x + y * 3) % 11);
            row[x] = Pixel(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                           uint8_t(std::clamp(bl, 0, 255)), alpha);
        }
    }
    return b;
}

} // namespace corvane::test
