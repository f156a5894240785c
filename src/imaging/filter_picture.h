#pragma once

// The filters of the two "Apply Filter" menus as one picture operation:
// a kind, its parameters, and the filtered picture. One table (filterTable)
// holds each filter once: its caption, its function, its parameters and how
// its dialog asks for them. The menus, the dialogs' ranges, the command
// line's options and checks, and the README's list are made from it, so a
// new filter without parameters is its function, its row and its test.

#include "imaging/bitmap.h"
#include "imaging/filters.h"

#include <QStringList>

#include <optional>
#include <span>

namespace corvane {

// The entries of the two "Apply Filter" submenus, in the table's order.
enum class FilterKind { Grayscale, Negative, Blur, Sharpen, Smooth, Median, Pixelate, Emboss, Contour };
constexpr int kFilterKindCount = 9;
static_assert(int(FilterKind::Contour) + 1 == kFilterKindCount, "the count follows the enumeration");

// ---- parameters

// How a filter's dialog asks for a parameter.
enum class ParamInput {
    Number, // a spin box over the range
    List,   // a drop-down of captions; the value is the list index
    Angle,  // a knob with a spin box, in degrees; any number is a direction
};

struct FilterParam {
    const char* name;        // the command line's option is "--" + name
    const char* placeholder; // what the usage shows after the option
    ParamInput input;
    int min, max;            // what the dialog takes (a list: its indices)
    int initial;             // what the dialog shows first
    const QStringList& (*captions)() = nullptr; // a list's entries
    const char* listName = nullptr;             // "blur style": what a list's entries are
};

inline constexpr FilterParam kBlurRadius{"radius", "R", ParamInput::Number, 1, 200, 30};
inline constexpr FilterParam kBlurStyle{"style",  "S", ParamInput::List, 0, kBlurStyleCount - 1,
                                        int(BlurStyle::Precise), &blurStyleCaptions, "blur style"};
inline constexpr FilterParam kPixelSize{"size", "N", ParamInput::Number, 1, 300, 1};
inline constexpr FilterParam kPixelQuality{"quality", "Q", ParamInput::List, 0, kPixelateQualityCount - 1,
                                           int(PixelateQuality::Linear), &pixelateQualityCaptions,
                                           "pixelate quality"};
inline constexpr FilterParam kEmbossAngle{"angle", "A", ParamInput::Angle, 0, 360, 0};

// What the filter dialogs ask; the defaults are the dialogs' first values.
// Style and quality are list indices as the drop-downs hold them (-1: no
// selection).
struct FilterParams {
    int radius = kBlurRadius.initial;    // "Blur" radius
    int style = kBlurStyle.initial;      // "Blur" style, "Precise"
    int size = kPixelSize.initial;       // "Pixelate" block size
    int quality = kPixelQuality.initial; // "Pixelate" quality, "Linear"
    double angle = kEmbossAngle.initial; // "Emboss" light direction, degrees
};

// A parameter of a filter and where FilterParams keeps it (one of the two).
struct FilterParamField {
    const FilterParam* param;
    int FilterParams::*whole = nullptr;
    double FilterParams::*real = nullptr;
};

// The dialog that asks for a filter's parameters.
enum class FilterDialog { None, Blur, Pixelate, Angle };

// One filter.
struct FilterInfo {
    FilterKind kind;
    const char* caption; // the menus' entry; in lower case the command line's name
    // The filter: `plain` for one without parameters, else `withParams`,
    // which gives nullopt when a list index lies outside its list.
    Bitmap (*plain)(const Bitmap&);
    std::optional<Bitmap> (*withParams)(const Bitmap&, const FilterParams&);
    FilterDialog dialog;
    std::span<const FilterParamField> params;
    int avatarPlace;             // where the avatar's menu lists it (the cover's lists the table's order)
    bool separatorAfter = false; // both menus separate it from the entries below
};

// Every filter, in the order of FilterKind.
std::span<const FilterInfo> filterTable();
const FilterInfo& filterInfo(FilterKind kind);

// The menu captions ("Grayscale", ... "Contour"), in the order of FilterKind.
const QStringList& filterCaptions();
// A caption, letter case ignored.
std::optional<FilterKind> filterKindFromName(const QString& name);
// A list parameter's entry by caption (letter case ignored) or by its index
// written as a number; nullopt otherwise.
std::optional<int> listIndexFromText(const FilterParam& param, const QString& text);

// The filtered picture, the source's size; nullopt when a style or quality
// index lies outside its list (nothing is to be applied).
std::optional<Bitmap> FilteredPicture(const Bitmap& src, FilterKind kind, const FilterParams& params = {});

} // namespace corvane
