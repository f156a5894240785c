#pragma once

// The social link button: a rounded bar, a network icon and a label, each
// at its own place in a 576 x 104 three-layer stack. The designer dialog and
// `corvane-cli social` both hold one SocialButton and render it from its
// settings; the flattened stack is the button picture.

#include "designers/text_picture.h"
#include "imaging/bitmap.h"
#include "imaging/gradient.h"
#include "imaging/layered_bitmap.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// What fills the inside of the bar.
enum class BarFill : int {
    Solid = 0,   // the bar's solid colour
    Picture = 1, // BarImage repeated (a gradient, a pattern or a chosen picture)
    None = 2,    // nothing: the bar is a ring in the border colour
};

// The values of the designer's controls that shape the picture.
struct SocialButtonSettings {
    // label
    QString text = QStringLiteral("Test");
    int textSize = 18;                    // font height in pixels
    Pixel textColor = Pixel(255, 255, 255);
    // The font's face and style flags (the font picker's); the size is textSize.
    QString fontFace = kDefaultFontFace;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QPoint textPos{0, 0};                 // TX, TY
    TextAlign align = TextAlign::Center;  // used without the shadow only
    bool shadow = true;
    Pixel shadowColor = Pixel(0, 0, 0);
    int blurSize = 5;                     // below 0 counts as 0
    QPoint shadowOffset{3, 5};            // SX, SY
    // icon
    QPoint iconPos{220, 35};              // IX, IY
    // bar
    BarFill barFill = BarFill::Picture;
    Pixel barColor = Pixel(0, 0, 0);      // the solid interior
    int opacity = 255;                    // BOpacity
    QPoint barPos{170, 33};               // BX, BY
    int border = 2;                       // BBSize
    Pixel borderColor = Pixel(4, 175, 255);
    QSize barSize{220, 38};               // BBW x BBH
    int round = 15;                       // BRound
};

// The network icons: list caption and file in the "Icons" folder. The last
// entry ("*NO ICON") has no file.
struct SocialIcon {
    QString caption;
    QString file;
};
const std::vector<SocialIcon>& socialIcons();
constexpr int kNoIconIndex = 8;

// The 31 bar patterns of the "BackBars" folder, thumbnail order.
const QStringList& barPatternFiles();

// The icon and pattern folders in the program's data folder.
QString iconsFolder(const QString& dataFolder);
QString backBarsFolder(const QString& dataFolder);

// The icon the designer starts with: "Youtube_32.png" from the icons
// folder, or an opaque black 48 x 48 square when it cannot be read.
Bitmap startIcon(const QString& iconsFolder);

// The gradient of a new designer: top to bottom from (64, 193, 255) to (0, 101, 149).
GradientSettings startBarGradient();

class SocialButton {
public:
    static constexpr int kWidth = 576, kHeight = 104;
    enum Layer { BarLayer = 0, IconLayer = 1, LabelLayer = 2 };

    // The stack with a transparent bar, `icon` and a transparent label, and
    // the start-up bar picture; nothing rendered yet.
    explicit SocialButton(const Bitmap& icon = Bitmap(48, 48, Pixel(0, 0, 0)));

    SocialButtonSettings settings;
    // The bar's gradient as last chosen (all zero before).
    GradientSettings barGradient{0, 0, 0, false};
    // The bar's interior for BarFill::Picture, repeated from the bar's corner.
    Bitmap BarImage;
    // Bar, icon and label, bottom to top, each at its offset and opacity.
    LayeredBitmap SocialPreview;

    // Redraws the label, places icon and label, redraws the bar.
    void RenderSocialPreview();
    // Redraws the bar layer and sets its offset and opacity.
    void DrawBar();
    // BarImage := the bar gradient at the bar's current size.
    void MakeBarGradient();

    // The label as RenderSocialPreview draws it (576 x 104), and its font.
    Bitmap renderLabel() const;
    QFont labelFont() const;
    // The bar layer's picture (576 x 104, the bar at its top-left corner).
    Bitmap renderBar() const;

    // The icon layer's picture; clearIcon makes it transparent (same size).
    void setIcon(const Bitmap& icon);
    void clearIcon();
    const Bitmap& icon() const { return SocialPreview.layerBitmap(IconLayer); }
    // Moves the icon layer to settings.iconPos.
    void placeIcon();

    // The three layers flattened onto a transparent 576 x 104 picture.
    Bitmap flattened() const;
    // The same button drawn at `scale` (for a header that many times as wide
    // as the classic one): canvas, sizes, places, border, corners and blur
    // scaled, the label drawn at its scaled size (sharp), icon and bar
    // picture resampled. flattened() at scale 1.
    Bitmap renderedAt(double scale) const;
    // The preview as shown: `background` (made opaque) under the stack.
    Bitmap paintPreview(Pixel background) const;
};

// The corner radius drawn for a rectangle: radius 0 or less gives square
// corners, and a radius above half the width or height is cut to that half.
double barCornerRadius(double width, double height, int radius);

} // namespace corvane
