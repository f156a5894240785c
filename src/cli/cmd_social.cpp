// corvane-cli social and avatar: the social link button and the avatar from a
// picture file, made headless exactly as their designers make them.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "designers/data_folders.h"
#include "designers/avatar_crop.h"
#include "designers/social_button.h"
#include "imaging/picture_ops.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>

namespace corvane::cli {

namespace {

// Every data path this command uses (icons, bar patterns) is built from this one folder.
QString folder() { return dataFolder(); }

// "youtube", "GooglePlus", "google+", ... (the file's name without "_32", or
// the list caption), letter case ignored; -1 when none matches.
int iconIndex(const QString& name)
{
    // Each entry matches by its caption or by its file name's stem, letter case ignored, and the
    // first matching entry in list order wins.
    const auto& icons = socialIcons();
    for (int i = 0; i < int(icons.size()); ++i) {
        // The stem is the text before the first underscore, so "youtube_32.png" gives "youtube"; a
        // file name without an underscore gives the whole name, extension included.
        const QString stem = icons[size_t(i)].file.section(QLatin1Char('_'), 0, 0);
        if (name.compare(icons[size_t(i)].caption, Qt::CaseInsensitive) == 0 ||
            (!stem.isEmpty() && name.compare(stem, Qt::CaseInsensitive) == 0))
            return i;
    }
    // "none" is tested only after no entry matched, and returns kNoIconIndex, which the caller
    // tells apart from the -1 of an unknown name.
    if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return kNoIconIndex;
    return -1;
}

// Accepts a pattern's full file name or its name without the last extension (for "dots.png",
// "dots"), letter case ignored, and returns the listed file name itself.
QString patternFile(const QString& name)
{
    for (const QString& f : barPatternFiles())
        if (name.compare(f, Qt::CaseInsensitive) == 0 || name.compare(QFileInfo(f).completeBaseName(), Qt::CaseInsensitive) == 0)
            return f;
    // No match: the usage error lists every pattern by its base name.
    QStringList names;
    for (const QString& f : barPatternFiles())
        names << QFileInfo(f).completeBaseName();
    throw UsageError(QStringLiteral("\"%1\" is not a bar pattern (%2)").arg(name, names.join(QStringLiteral(", "))));
}

Pixel pixelOf(uint32_t colorRef) { return Pixel::fromColorRef(colorRef); }

// Each coordinate is replaced only if its own option is given, so "--shadow-x 5" alone gives (5,
// now.y()); every maximum is 1000 and only the minimums differ by caller.
QPoint pair(ArgReader& r, const char* xName, const char* yName, QPoint now, int minX, int minY)
{
    QPoint p = now;
    if (const auto v = r.takeOption(QString::fromLatin1(xName)))
        p.setX(parseInt(*v, QString::fromLatin1(xName), minX, 1000));
    if (const auto v = r.takeOption(QString::fromLatin1(yName)))
        p.setY(parseInt(*v, QString::fromLatin1(yName), minY, 1000));
    return p;
}

// Every option is parsed and range-checked before any file is loaded, so a usage error never costs
// a picture load.
int social(const QStringList& args, Io& io)
{
    ArgReader r(args);
    // The layout changes nothing but the scale of the final render.
    const ProfileLayout& layout = takeLayout(r);
    SocialButtonSettings s;
    if (const auto v = r.takeOption(QStringLiteral("--text")))
        s.text = *v;
    if (const auto v = r.takeOption(QStringLiteral("--size")))
        s.textSize = parseInt(*v, QStringLiteral("--size"), 4, 500);
    if (const auto v = r.takeOption(QStringLiteral("--color")))
        s.textColor = pixelOf(parseColor(*v, QStringLiteral("--color")));
    // Only the exact lowercase words "on" and "off" are accepted.
    if (const auto v = r.takeOption(QStringLiteral("--shadow"))) {
        if (*v != QLatin1String("on") && *v != QLatin1String("off"))
            throw UsageError(QStringLiteral("--shadow: \"%1\" is neither on nor off").arg(*v));
        s.shadow = *v == QLatin1String("on");
    }
    if (const auto v = r.takeOption(QStringLiteral("--shadow-color")))
        s.shadowColor = pixelOf(parseColor(*v, QStringLiteral("--shadow-color")));
    s.shadowOffset = pair(r, "--shadow-x", "--shadow-y", s.shadowOffset, -200, -200);
    if (const auto v = r.takeOption(QStringLiteral("--blur")))
        s.blurSize = parseInt(*v, QStringLiteral("--blur"), -200, 1000);
    s.textPos = pair(r, "--text-x", "--text-y", s.textPos, -200, -200);
    if (const auto v = r.takeOption(QStringLiteral("--align"))) {
        if (*v == QLatin1String("left"))
            s.align = TextAlign::Left;
        else if (*v == QLatin1String("center"))
            s.align = TextAlign::Center;
        else if (*v == QLatin1String("right"))
            s.align = TextAlign::Right;
        else
            throw UsageError(QStringLiteral("--align: \"%1\" is not left, center or right").arg(*v));
    }
    // Icon and bar stay raw strings here; they are resolved only after the button exists, since
    // they set the button's picture fields rather than a setting.
    const std::optional<QString> icon = r.takeOption(QStringLiteral("--icon"));
    s.iconPos = pair(r, "--icon-x", "--icon-y", s.iconPos, -200, -200);
    const std::optional<QString> bar = r.takeOption(QStringLiteral("--bar"));
    if (const auto v = r.takeOption(QStringLiteral("--bar-color")))
        s.barColor = pixelOf(parseColor(*v, QStringLiteral("--bar-color")));
    // Unlike the other positions, the bar's x may not go below 0.
    s.barPos = pair(r, "--bar-x", "--bar-y", s.barPos, 0, -200);
    if (const auto v = r.takeOption(QStringLiteral("--bar-width")))
        s.barSize.setWidth(parseInt(*v, QStringLiteral("--bar-width"), 0, 1000));
    if (const auto v = r.takeOption(QStringLiteral("--bar-height")))
        s.barSize.setHeight(parseInt(*v, QStringLiteral("--bar-height"), 0, 1000));
    if (const auto v = r.takeOption(QStringLiteral("--round")))
        s.round = parseInt(*v, QStringLiteral("--round"), 5, 200);
    if (const auto v = r.takeOption(QStringLiteral("--border")))
        s.border = parseInt(*v, QStringLiteral("--border"), 0, 500);
    if (const auto v = r.takeOption(QStringLiteral("--border-color")))
        s.borderColor = pixelOf(parseColor(*v, QStringLiteral("--border-color")));
    if (const auto v = r.takeOption(QStringLiteral("--opacity")))
        s.opacity = parseInt(*v, QStringLiteral("--opacity"), 0, 255);
    // Exactly one positional argument, the output file, must remain.
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("one output file is needed"));

    // The button starts with the default icon; the whole settings struct parsed above then
    // replaces the button's own.
    SocialButton button(startIcon(iconsFolder(folder())));
    button.settings = s;
    // Resolution order is network name, then "none", then an existing file, so a file whose name
    // equals a network name yields the network's icon.
    if (icon) {
        const int i = iconIndex(*icon);
        if (i == kNoIconIndex)
            button.clearIcon();
        else if (i >= 0)
            button.setIcon(loadPicture(QDir(iconsFolder(folder())).filePath(socialIcons()[size_t(i)].file)));
        else if (QFileInfo::exists(*icon))
            button.setIcon(loadPicture(*icon));
        else
            throw UsageError(QStringLiteral("--icon: \"%1\" is neither a network (youtube, facebook, deviantart, "
                                            "tumblr, twitter, pinterest, linkedin, googleplus, none) nor a file")
                                 .arg(*icon));
    }
    // The keywords are compared exactly, in lowercase; anything else that does not start with
    // "pattern:" must name an existing file.
    if (bar) {
        if (*bar == QLatin1String("solid")) {
            button.settings.barFill = BarFill::Solid;
        } else if (*bar == QLatin1String("none")) {
            button.settings.barFill = BarFill::None;
        } else if (*bar == QLatin1String("gradient")) {
            // As the "Gradient" button makes it: the bar's size, the bar's opacity as alpha.
            button.settings.barFill = BarFill::Picture;
            // The gradient picture is made from the default bar gradient.
            button.barGradient = startBarGradient();
            button.MakeBarGradient();
            // Every bar pixel's alpha is overwritten with the opacity, so "--opacity 128" gives
            // alpha 128 across the whole bar, whatever alpha the gradient had.
            for (int y = 0; y < button.BarImage.height(); ++y)
                for (int x = 0; x < button.BarImage.width(); ++x)
                    button.BarImage.row(y)[x].a = uint8_t(s.opacity);
        } else if (bar->startsWith(QLatin1String("pattern:"))) {
            button.settings.barFill = BarFill::Picture;
            // mid(8) drops the eight characters of "pattern:", so "pattern:Dots" looks up "Dots";
            // an unknown name throws a usage error listing the patterns.
            button.BarImage = loadPicture(QDir(backBarsFolder(folder())).filePath(patternFile(bar->mid(8))));
        } else if (QFileInfo::exists(*bar)) {
            button.settings.barFill = BarFill::Picture;
            button.BarImage = loadPicture(*bar);
        } else {
            throw UsageError(
                QStringLiteral("--bar: \"%1\" is neither solid, gradient, none, pattern:NAME nor a file").arg(*bar));
        }
    }
    // The preview is rendered first, then taken at the layout's scale.
    button.RenderSocialPreview();
    // Drawn at this header's scale.
    return writePicture(button.renderedAt(headerScale(layout)), pos[0], io);
}

// Two positionals are needed, input then output; "--fit" is a flag and "--offset" takes two
// integers.
int avatar(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const ProfileLayout& layout = takeLayout(r);
    const bool fit = r.takeFlag(QStringLiteral("--fit"));
    QPoint offset;
    if (const auto v = r.takeOption(QStringLiteral("--offset"))) {
        // "--offset -5,10" gives QPoint(-5, 10); "5" or "1,2,3" is a usage error.
        const QStringList parts = v->split(QLatin1Char(','));
        if (parts.size() != 2)
            throw UsageError(QStringLiteral("--offset: \"%1\" is not DX,DY").arg(*v));
        offset = QPoint(parseInt(parts[0], QStringLiteral("--offset"), -100000, 100000),
                        parseInt(parts[1], QStringLiteral("--offset"), -100000, 100000));
    }
    const QStringList pos = r.positionals();
    if (pos.size() != 2)
        throw UsageError(QStringLiteral("an input and an output file are needed"));
    // This compares object identity: only the classic layout object, which is also the default
    // when --layout is absent, goes through the 73 x 73 crop dialog path; every other layout gets
    // avatarOfSize at its own avatar size.
    if (&layout != &kTwitterLayout)
        return writePicture(avatarOfSize(loadPicture(pos[0]), layout.avatarSize(), fit, offset), pos[1], io);
    // The dialog's steps in its order: load (placed by the fit rule), pan by the offset, take the
    // window.
    AvatarCrop crop;
    crop.setSource(loadPicture(pos[0]), fit);
    crop.moveBy(offset);
    return writePicture(crop.avatar(), pos[1], io);
}

const Registrar regSocial(
    "social",
    "social OUT [--text T --size N --color RRGGBB --shadow on|off --shadow-color RRGGBB --shadow-x X --shadow-y Y "
    "--blur R --text-x X --text-y Y --align left|center|right --icon youtube|facebook|deviantart|tumblr|twitter|"
    "pinterest|linkedin|googleplus|none|FILE --icon-x X --icon-y Y --bar solid|gradient|none|pattern:NAME|FILE "
    "--bar-color RRGGBB --bar-x X --bar-y Y --bar-width W --bar-height H --round R --border N --border-color RRGGBB "
    "--opacity A] [--layout classic|x|linkedin]",
    &social,
    "The social link button the social link designer makes.");
const Registrar regAvatar("avatar", "avatar IN OUT [--fit] [--offset DX,DY] [--layout classic|x|linkedin]", &avatar,
    "The 73 x 73 avatar the \"Generate From File\" dialog cuts from a picture (with --layout x or linkedin the "
    "400 x 400 one, the picture covering it, or inside it with --fit).");

} // namespace

} // namespace corvane::cli
