#pragma once

// The filters of the two "Apply Filter" menus as one picture operation:
// a kind, its parameters, and the filtered picture.

#include "imaging/bitmap.h"

#include <QStringList>

#include <optional>

namespace corvane {

// The entries of the two "Apply Filter" submenus.
enum class FilterKind { Grayscale, Negative, Blur, Sharpen, Smooth, Median, Pixelate, Emboss, Contour };
constexpr int kFilterKindCount = 9;

// The menu captions ("Grayscale", ... "Contour"), in the order of FilterKind.
const QStringList& filterCaptions();
// A caption, letter case ignored.
std::optional<FilterKind> filterKindFromName(const QString& name);

// What the filter dialogs ask; the defaults are the dialogs' defaults. Style
// and quality are list indices as the drop-downs hold them (-1: no selection).
struct FilterParams {
    int radius = 30;  // "Blur" radius
    int style = 3;    // "Blur" style, "Precise"
    int size = 1;     // "Pixelate" block size
    int quality = 1;  // "Pixelate" quality, "Linear"
    double angle = 0; // "Emboss" light direction, degrees
};

// The filtered picture, the source's size; nullopt when a style or quality
// index lies outside its list (nothing is to be applied).
std::optional<Bitmap> FilteredPicture(const Bitmap& src, FilterKind kind, const FilterParams& params = {});

} // namespace corvane
