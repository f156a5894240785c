#include "designers/social_button.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Pixel kWhite(255, 255, 255);
const Pixel kBorder(4, 175, 255);

// A 32 x 32 icon whose pixels tell where they are.
Bitmap numberedIcon()
{
    Bitmap b(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            b.setPixel(x, y, Pixel(uint8_t(x * 8), uint8_t(y * 8), 77));
    return b;
}

bool allTransparent(const Bitmap& b)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y).a != 0)
                return false;
    return true;
}

QRect inkBox(const Bitmap& b)
{
    QRect box;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y).a > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(SocialButton, StartUpPicture)
{
    SocialButton button(numberedIcon());
    button.RenderSocialPreview();
    const Bitmap shown = button.paintPreview(kWhite);
    ASSERT_EQ(shown.size(), QSize(576, 104));

    // The bar: 220 x 38 at (170, 33), a 2-pixel border, the gradient inside.
    const Bitmap gradient = RenderGradient(220, 38, startBarGradient());
    EXPECT_EQ(gradient.pixel(100, 0), Pixel(64, 193, 255));
    EXPECT_LT(gradient.pixel(100, 37).g, 110); // dark blue at the bottom
    // (columns clear of the icon and the label's shadow)
    for (int x : {20, 160, 200}) {
        EXPECT_EQ(shown.pixel(170 + x, 33), kBorder) << x;
        EXPECT_EQ(shown.pixel(170 + x, 34), kBorder) << x;
        EXPECT_EQ(shown.pixel(170 + x, 35), gradient.pixel(x, 2)) << x;
        EXPECT_EQ(shown.pixel(170 + x, 33 + 36), kBorder) << x;
        EXPECT_EQ(shown.pixel(170 + x, 33 + 35), gradient.pixel(x, 35)) << x;
    }
    EXPECT_EQ(shown.pixel(170, 52), kBorder);
    EXPECT_EQ(shown.pixel(172, 52), gradient.pixel(2, 19));
    EXPECT_EQ(shown.pixel(169, 52), kWhite);
    EXPECT_EQ(shown.pixel(170 + 220, 52), kWhite);
    // Rounded corners (radius 15): the very corner stays white.
    EXPECT_EQ(shown.pixel(170, 33), kWhite);

    // The icon at (220, 35), over the bar.
    EXPECT_EQ(button.SocialPreview.layerOffset(SocialButton::IconLayer), QPoint(220, 35));
    EXPECT_EQ(shown.pixel(220 + 5, 35 + 9), numberedIcon().pixel(5, 9));

    // "Test", white on its black shadow, centred in the whole picture.
    const Bitmap label = button.SocialPreview.layerBitmap(SocialButton::LabelLayer);
    EXPECT_EQ(label, ShadowPicture(QSize(576, 104), ShadowText{"Test", button.labelFont(), kWhite,
                                                                Pixel(0, 0, 0), QPoint(3, 5), 5}));
    EXPECT_EQ(button.SocialPreview.layerOffset(SocialButton::LabelLayer), QPoint(0, 0));
    const QRect ink = inkBox(label);
    EXPECT_LE(std::abs(ink.center().x() - 288 - 1), 4); // the shadow leans 3 right
    EXPECT_LE(std::abs(ink.center().y() - 52 - 2), 5);  // and 5 down
}

TEST(SocialButton, BarShapes)
{
    struct Case {
        const char* what;
        BarFill fill;
        int border, round, opacity;
        QPoint probe;      // a pixel of the bar picture
        Pixel want;
    } cases[] = {
        {"ring keeps the border", BarFill::None, 2, 15, 255, {110, 1}, kBorder},
        {"ring is empty inside", BarFill::None, 2, 15, 255, {110, 19}, Pixel::transparent()},
        {"ring border at BOpacity", BarFill::None, 2, 15, 100, {110, 0}, Pixel(4, 175, 255, 100)},
        {"solid inside", BarFill::Solid, 2, 15, 255, {110, 19}, Pixel(9, 8, 7)},
        {"solid border stays opaque", BarFill::Solid, 2, 15, 60, {110, 0}, kBorder},
        {"picture border at BOpacity", BarFill::Picture, 2, 15, 60, {110, 0}, Pixel(4, 175, 255, 60)},
        {"square corners at 0", BarFill::Solid, 2, 0, 255, {0, 0}, kBorder},
        {"square corners below 0", BarFill::Solid, 2, -4, 255, {219, 37}, kBorder},
        {"round corner", BarFill::Solid, 2, 15, 255, {0, 0}, Pixel::transparent()},
        {"border wider than the bar", BarFill::Solid, 30, 15, 255, {110, 19}, kBorder},
    };
    for (const Case& c : cases) {
        SocialButton b;
        b.settings.barFill = c.fill;
        b.settings.border = c.border;
        b.settings.round = c.round;
        b.settings.opacity = c.opacity;
        b.settings.barColor = Pixel(9, 8, 7);
        EXPECT_EQ(b.renderBar().pixel(c.probe.x(), c.probe.y()), c.want) << c.what;
    }

    // Without a border, "None" leaves no bar at all.
    SocialButton none;
    none.settings.barFill = BarFill::None;
    none.settings.border = 0;
    EXPECT_TRUE(allTransparent(none.renderBar()));

    // A radius above half the height gives fully round ends: 200 draws as 19.
    SocialButton r200, r19;
    r200.settings.round = 200;
    r19.settings.round = 19;
    EXPECT_EQ(barCornerRadius(220, 38, 200), 19);
    EXPECT_EQ(r200.renderBar(), r19.renderBar());
    EXPECT_EQ(r200.renderBar().pixel(2, 19).a, 255); // the round end's middle is filled
    EXPECT_LT(r200.renderBar().pixel(2, 3).a, 64);   // its corner is not

    // Drawing sets the layer's place and opacity.
    SocialButton placed;
    placed.settings.barPos = QPoint(5, -7);
    placed.settings.opacity = 33;
    placed.DrawBar();
    EXPECT_EQ(placed.SocialPreview.layerOffset(SocialButton::BarLayer), QPoint(5, -7));
    EXPECT_EQ(placed.SocialPreview.layerOpacity(SocialButton::BarLayer), 33);
}

// The interior replaces the border inside the inner shape: the bar's
// opacity then acts once on a picture (times its own alpha), and a gradient,
// which the gradient button gives the bar's opacity as alpha, ends at
// about BOpacity squared.
TEST(SocialButton, InteriorOverATranslucentBarShowsNoBorder)
{
    const Bitmap gradient = RenderGradient(220, 38, startBarGradient());
    Bitmap gradient128 = gradient;
    for (int y = 0; y < gradient128.height(); ++y)
        for (int x = 0; x < gradient128.width(); ++x)
            gradient128.row(y)[x].a = 128;
    const Pixel custom(200, 100, 50, 128);
    struct Case {
        const char* what;
        BarFill fill;
        Bitmap picture;
        int opacity;
        Pixel want; // the flattened bar inside, at (30, 19) of the bar
    } cases[] = {
        {"gradient at opacity 128", BarFill::Picture, gradient128, 128, Pixel(gradient.pixel(30, 19).r,
                                                                              gradient.pixel(30, 19).g,
                                                                              gradient.pixel(30, 19).b, 64)},
        {"custom picture of alpha 128", BarFill::Picture, Bitmap(16, 16, custom), 255, custom},
        {"custom picture at opacity 128", BarFill::Picture, Bitmap(16, 16, custom), 128, Pixel(200, 100, 50, 64)},
        {"opaque pattern at opacity 128", BarFill::Picture, Bitmap(16, 16, Pixel(10, 20, 30)), 128,
         Pixel(10, 20, 30, 128)},
        {"solid at opacity 128", BarFill::Solid, Bitmap(), 128, Pixel(9, 8, 7, 128)},
    };
    for (const Case& c : cases) {
        SocialButton b;
        b.settings.barFill = c.fill;
        b.settings.barColor = Pixel(9, 8, 7);
        b.settings.opacity = c.opacity;
        b.BarImage = c.picture;
        b.DrawBar();
        const Bitmap bar = FlattenStack(b.SocialPreview, QRect(), SocialButton::BarLayer, SocialButton::BarLayer);
        const QPoint at = b.settings.barPos + QPoint(30, 19);
        EXPECT_EQ(bar.pixel(at.x(), at.y()), c.want) << c.what;
        // The border still rings it.
        const QPoint ring = b.settings.barPos + QPoint(110, 1);
        EXPECT_EQ(bar.pixel(ring.x(), ring.y()).r, 4) << c.what;
    }
}

TEST(SocialButton, BarPictureRepeatsFromTheBarCorner)
{
    SocialButton b;
    b.settings.barSize = QSize(500, 80);
    b.settings.round = 0;
    b.BarImage = test::coordinates(7, 5);
    const Bitmap bar = b.renderBar();
    for (QPoint p : {QPoint(2, 2), QPoint(9, 13), QPoint(301, 40), QPoint(497, 77)})
        EXPECT_EQ(bar.pixel(p.x(), p.y()), b.BarImage.pixel(p.x() % 7, p.y() % 5)) << p.x() << "," << p.y();
    // A bar wider than the picture is cut at its edge.
    b.settings.barSize = QSize(1000, 38);
    EXPECT_EQ(b.renderBar().pixel(575, 10), b.BarImage.pixel(575 % 7, 0));

    // The gradient follows the bar's size when it is made, not later.
    b.barGradient = GradientSettings{0, Pixel(255, 0, 0).colorRef(), Pixel(0, 0, 255).colorRef(), false};
    b.settings.barSize = QSize(60, 20);
    b.MakeBarGradient();
    EXPECT_EQ(b.BarImage.size(), QSize(60, 20));
    b.settings.barSize = QSize(90, 20);
    EXPECT_EQ(b.BarImage.size(), QSize(60, 20));
}

TEST(SocialButton, LabelWithoutShadowUsesPositionTwice)
{
    struct Case {
        TextAlign align;
        QPoint pos;
        int inkLeftMin, inkLeftMax, inkRightMin, inkRightMax;
    } cases[] = {
        {TextAlign::Left, {40, 0}, 40, 44, 0, 575},
        {TextAlign::Right, {40, 0}, 0, 575, 568, 575},
        {TextAlign::Center, {0, 0}, 0, 575, 0, 575},
    };
    for (const Case& c : cases) {
        SocialButton b;
        b.settings.shadow = false;
        b.settings.align = c.align;
        b.settings.textPos = c.pos;
        b.settings.text = QStringLiteral("Follow me");
        b.RenderSocialPreview();
        const Bitmap label = b.SocialPreview.layerBitmap(SocialButton::LabelLayer);
        const QRect ink = inkBox(label);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), c.inkLeftMin);
        EXPECT_LE(ink.left(), c.inkLeftMax);
        EXPECT_GE(ink.right(), c.inkRightMin);
        EXPECT_LE(ink.right(), c.inkRightMax);
        if (c.align == TextAlign::Center) {
            EXPECT_LE(std::abs(ink.center().x() - 288), 3);
        }
        EXPECT_EQ(b.SocialPreview.layerOffset(SocialButton::LabelLayer), c.pos);
        for (int y = 0; y < 104; ++y)
            for (int x = 0; x < 576; ++x)
                if (label.pixel(x, y).a > 0) {
                    ASSERT_EQ(label.pixel(x, y).r, 255) << "no shadow";
                }
    }

    // With the shadow the alignment plays no part.
    SocialButton left, right;
    left.settings.align = TextAlign::Left;
    right.settings.align = TextAlign::Right;
    EXPECT_EQ(left.renderLabel(), right.renderLabel());
}

TEST(SocialButton, FlattenedPictureHasATransparentBackground)
{
    SocialButton b(numberedIcon());
    b.settings.opacity = 128;
    b.RenderSocialPreview();
    const Bitmap flat = b.flattened();
    ASSERT_EQ(flat.size(), QSize(576, 104));
    EXPECT_EQ(flat.pixel(0, 0).a, 0);
    EXPECT_EQ(flat.pixel(575, 103).a, 0);
    // The bar's layer opacity applies once over the border's own alpha:
    // about 128 x 128 / 255.
    EXPECT_NEAR(flat.pixel(170 + 110, 33).a, 64, 2);
    EXPECT_EQ(flat.pixel(220 + 3, 35 + 4), numberedIcon().pixel(3, 4));
    EXPECT_EQ(b.paintPreview(Pixel(255, 0, 0)).pixel(0, 0), Pixel(255, 0, 0));
}
