// corvane-cli qr: a QR or Micro QR code picture from the command line.
#include "cli/cli.h"

#include "designers/qr_code.h"

namespace corvane::cli {

namespace {

// Fills QrCodeSettings from the options and takes OUT and then TEXT as positionals. It renders
// with MakeQrCode, writes the picture and then prints the symbol's version, size and error
// correction level.
int qr(const QStringList& args, Io& io)
{
    ArgReader r(args);
    QrCodeSettings s;
    if (const auto ecc = r.takeOption(QStringLiteral("--ecc"))) {
        // On success `qrErrorLevelFromName` stores the level in `s.errorLevel`; a false result
        // becomes a usage error.
        if (!qrErrorLevelFromName(*ecc, s.errorLevel))
            throw UsageError(QStringLiteral("--ecc: \"%1\" is not an error correction level (L, M, Q, H)").arg(*ecc));
    }
    s.micro = r.takeFlag(QStringLiteral("--micro"));
    s.rounded = r.takeFlag(QStringLiteral("--rounded"));
    if (const auto v = r.takeOption(QStringLiteral("--module")))
        s.moduleSize = parseInt(*v, QStringLiteral("--module"), kMinQrModuleSize, kMaxQrModuleSize);
    if (const auto v = r.takeOption(QStringLiteral("--margin")))
        s.quietZone = parseInt(*v, QStringLiteral("--margin"), 0, kMaxQrQuietZone);
    if (const auto v = r.takeOption(QStringLiteral("--dark")))
        s.dark = Pixel::fromColorRef(parseColor(*v, QStringLiteral("--dark")));
    if (const auto v = r.takeOption(QStringLiteral("--light"))) {
        // "transparent" is matched in any case, such as "Transparent"; any other value must parse
        // as a colour.
        if (v->compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
            s.light = Pixel::transparent();
        else
            s.light = Pixel::fromColorRef(parseColor(*v, QStringLiteral("--light")));
    }
    const QStringList pos = r.positionals();
    if (pos.size() != 2)
        throw UsageError(QStringLiteral("qr needs an output file and the text"));
    s.text = pos.at(1);

    QString error;
    QrSymbol symbol;
    // An empty picture means MakeQrCode failed and `error` holds its reason. On success, `symbol`
    // gives the version and module count for the summary line.
    const Bitmap picture = MakeQrCode(s, &error, &symbol);
    if (picture.isEmpty())
        throw Failure(error);
    writePicture(picture, pos.at(0), io);
    io.out << symbol.versionName() << ", " << symbol.size << "x" << symbol.size << " modules, error correction "
           << qrErrorLevelName(s.errorLevel) << "\n";
    return kExitOk;
}

const Registrar reg("qr",
                    "qr OUT TEXT [--ecc L|M|Q|H] [--micro] [--module N] [--margin N] [--dark RRGGBB] "
                    "[--light RRGGBB|transparent] [--rounded]",
                    qr,
    "A QR or Micro QR code picture of TEXT.");

} // namespace

} // namespace corvane::cli
