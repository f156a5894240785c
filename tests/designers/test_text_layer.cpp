/*
 * Tests how a text design is written to and read back from an XML settings tree.
 * CommitTextSettings turns a TextDesign into stored settings. StoreTextLayer or
 * textSettingsElement writes those settings as an element with one child per key in
 * kTextSettingKeys order. LoadTextSettings reads them back into a design, adding a layer offset to
 * the stored place. The tests cover the exact text written for each value, replacing versus
 * appending elements, a full round trip through writeXml and readXml, and how bad or missing
 * values fall back.
 */
#include "designers/text_layer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The root has no children, so the child counts checked below start from zero.
XmlDocument emptyTree()
{
    XmlDocument tree;
    tree.root = XmlElement("Corvane");
    return tree;
}

QByteArray valueOf(const XmlElement& e, const char* key)
{
    // "<missing>" cannot match any expected value, so an absent key fails the comparison instead
    // of passing as an empty value.
    return e.childValue(key).value_or("<missing>");
}

// A design with every value away from the start-up one.
TextDesign unusualDesign()
{
    TextDesign d;
    d.Text = QStringLiteral("Caf\u00e9 & \"bar\" <1>");
    d.TexSize = 77;
    d.FontName = QStringLiteral("DejaVu Serif");
    d.Bold = d.Italic = d.Underline = d.Strike = true;
    d.Align = TextAlign::Right;
    d.TX = -30;
    d.TY = 45;
    d.TexAlpha = 200;
    d.Shadow = false;
    d.ShadowColor = Pixel(10, 20, 30);
    d.BlurSize = 12;
    d.SX = -4;
    d.SY = 9;
    d.SAlpha = 99;
    d.TexColor = Pixel(250, 128, 1);
    d.Fill = int(FillKind::DoubleGradient);
    d.Gradient = GradientSettings{3, Pixel(1, 2, 3).colorRef(), Pixel(4, 5, 6).colorRef(), true};
    d.GS1 = Pixel(11, 12, 13);
    d.GE1 = Pixel(21, 22, 23);
    d.GS2 = Pixel(31, 32, 33);
    d.GE2 = Pixel(41, 42, 43);
    // One third has no short decimal form, which shows how many decimals the stored text keeps.
    d.Percent = 1.0 / 3;
    d.PPos = 1;
    d.SPos = 0;
    d.Direction = 1;
    d.Texture = QStringLiteral("Wood.cvx");
    return d;
}

} // namespace

TEST(TextSettings, StartUpDesignStoredAfterOk)
{
    XmlDocument tree = emptyTree();
    // The false flag appends the element without replacing any existing one of that name.
    StoreTextLayer(tree, QStringLiteral("Text1"), CommitTextSettings(TextDesign()), false);
    ASSERT_EQ(tree.root.children.size(), 1u);
    const XmlElement& e = tree.root.children[0];
    EXPECT_EQ(e.name, "Text1");
    // Children must appear in exactly the kTextSettingKeys order, one per key.
    ASSERT_EQ(e.children.size(), kTextSettingKeys.size());
    for (size_t i = 0; i < kTextSettingKeys.size(); ++i)
        EXPECT_EQ(e.children[i].name, kTextSettingKeys[i]) << i;

    // Booleans are written as -1 or 0, colours as eight hex digits with alpha last, and PPos and
    // Direction as V or H.
    const std::pair<const char*, const char*> expected[] = {
        {"FontSize", "30"},   {"FontName", "default"},   {"Color", "FFFFFFFF"}, {"Shadow", "-1"},
        {"ShadowColor", "000000FF"}, {"TX", "0"},        {"SX", "1"},           {"SY", "1"},
        {"Text", "Preview"},  {"Align", "center"},       {"TAlpha", "255"},     {"SAlpha", "255"},
        {"Fill", "1"},        {"Bold", "0"},             {"Strike", "0"},       {"Percent", "0"},
        {"GS1", "00000000"},  {"GE2", "00000000"},       {"PPos", "V"},         {"Direction", "V"},
        {"StartC", "E1FF43FF"}, {"EndC", "60A53CFF"},    {"Style", "12"},       {"Sinus", "0"},
        {"Blur", "5"},        {"Texture", ""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(valueOf(e, key), QByteArray(value)) << key;
    // An empty value is written in the short form.
    EXPECT_TRUE(writeXml(tree).contains("    <Texture/>\r\n"));
}

TEST(TextSettings, ValueFormsOfAConfirmedDesign)
{
    TextDesign d = unusualDesign();
    // A texture path outside the textures folder is stored by its file name alone, Paper.cvx here.
    d.Texture = QStringLiteral("/somewhere/else/Paper.cvx"); // chosen outside the textures folder
    d.Percent = 0.72;
    const XmlElement e = textSettingsElement("T", CommitTextSettings(d));
    const std::pair<const char*, const char*> expected[] = {
        {"Color", "FA8001FF"}, {"ShadowColor", "0A141EFF"}, {"Shadow", "0"},   {"Bold", "-1"},
        {"TX", "-30"},         {"SX", "-4"},                {"Align", "right"}, {"Fill", "2"},
        {"Percent", "0.72"},   {"GS1", "0B0C0DFF"},         {"PPos", "H"},      {"SPos", "V"},
        {"Direction", "H"},    {"StartC", "010203FF"},      {"Sinus", "-1"},    {"Texture", "Paper.cvx"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(valueOf(e, key), QByteArray(value)) << key;
    // Trailing zeros are dropped: 0.72 is written as "0.72" and 1 as "1".
    d.Percent = 1;
    EXPECT_EQ(valueOf(textSettingsElement("T", CommitTextSettings(d)), "Percent"), "1");
}

TEST(TextSettings, StoreReplacesOnlyWhenAsked)
{
    XmlDocument tree = emptyTree();
    tree.root.addChild("info").addChild("version", "t");
    TextLayerSettings first, second;
    first.Text = QStringLiteral("first");
    second.Text = QStringLiteral("second");
    // Without replacing, a second store under the same name adds another element, giving info plus
    // two Title elements.
    StoreTextLayer(tree, QStringLiteral("Title"), first, false);
    StoreTextLayer(tree, QStringLiteral("Title"), second, false);
    ASSERT_EQ(tree.root.children.size(), 3u);
    // Lookup by "title" ignores letter case and returns the first matching element.
    EXPECT_EQ(valueOf(*tree.root.child("title"), "Text"), "first"); // the older one is found first

    // Replacing keeps the count at three and info first, and the last element carries the new
    // name's letter case.
    StoreTextLayer(tree, QStringLiteral("TITLE"), second, true); // letter case ignored
    ASSERT_EQ(tree.root.children.size(), 3u);
    EXPECT_EQ(tree.root.children[0].name, "info");
    EXPECT_EQ(valueOf(*tree.root.child("Title"), "Text"), "second");
    EXPECT_EQ(tree.root.children[2].name, "TITLE");
}

TEST(TextSettings, ReopensWithEveryValue)
{
    const TextDesign d = unusualDesign();
    XmlDocument tree = emptyTree();
    StoreTextLayer(tree, QStringLiteral("Text1"), CommitTextSettings(d), false);
    // The tree goes through its text form, so what is tested is what a reopened file holds.
    const XmlDocument read = readXml(writeXml(tree), QStringLiteral("info.xml"));
    TextDesign loaded;
    LoadTextSettings(loaded, read.root.children.at(0), QPoint(0, 0));
    TextDesign want = d;
    // 1/3 is stored as 0.3333333333, so only that value differs from the design that was saved.
    want.Percent = 0.3333333333; // ten decimals
    EXPECT_EQ(loaded, want);
}

// The loaded TX and TY are the stored offset plus the point passed in, clamped to kTXRange and
// kTYRange.
TEST(TextSettings, TextPlaceIsTheStoredOffsetMovedWithTheLayer)
{
    TextDesign d;
    d.TX = 20;
    d.TY = -10;
    const XmlElement e = textSettingsElement("T", CommitTextSettings(d));
    TextDesign loaded;
    LoadTextSettings(loaded, e, QPoint(0, 0)); // where the edit left it
    EXPECT_EQ(QPoint(loaded.TX, loaded.TY), QPoint(20, -10));
    LoadTextSettings(loaded, e, QPoint(5, 7)); // dragged afterwards
    // (20, -10) plus (5, 7) gives (25, -3).
    EXPECT_EQ(QPoint(loaded.TX, loaded.TY), QPoint(25, -3));
    LoadTextSettings(loaded, e, QPoint(900, -900)); // clamped as the spin boxes do
    // 20 + 900 is clamped to the TX maximum, and -10 - 900 to the TY minimum.
    EXPECT_EQ(QPoint(loaded.TX, loaded.TY), QPoint(kTXRange.max, kTYRange.min));
    LoadTextSettings(loaded, XmlElement("T"), QPoint(3, 4)); // nothing stored
    // With no stored offset, the layer's point alone is used.
    EXPECT_EQ(QPoint(loaded.TX, loaded.TY), QPoint(3, 4));
}

TEST(TextSettings, BadAndMissingValues)
{
    struct Case {
        const char* key;
        const char* value; // nullptr: the key is missing
        // The expected design is built from the stored one by a function that resets the single
        // key under test.
        TextDesign (*expect)(TextDesign);
    };
    // Each case starts from the unusual design and changes one key.
    const Case cases[] = {
        {"Color", "zz", [](TextDesign d) { d.TexColor = Pixel(0, 0, 0); return d; }},
        {"Color", "00FF0080", [](TextDesign d) { d.TexColor = Pixel(0, 255, 0); return d; }},
        {"GS1", "nonsense", [](TextDesign d) { d.GS1 = Pixel::transparent(); return d; }},
        {"StartC", "12345", [](TextDesign d) { d.Gradient.StartC = 0; return d; }},
        {"FontSize", "abc", [](TextDesign d) { d.TexSize = kTexSizeRange.min; return d; }},
        {"FontSize", "9000", [](TextDesign d) { d.TexSize = kTexSizeRange.max; return d; }},
        {"TAlpha", "1.5", [](TextDesign d) { d.TexAlpha = 0; return d; }},
        {"Fill", "x", [](TextDesign d) { d.Fill = -1; return d; }},
        {"Style", "", [](TextDesign d) { d.Gradient.Style = -1; return d; }},
        {"Shadow", "maybe", [](TextDesign d) { d.Shadow = false; return d; }},
        {"Shadow", "TRUE", [](TextDesign d) { d.Shadow = true; return d; }},
        {"Shadow", "2", [](TextDesign d) { d.Shadow = true; return d; }},
        {"Bold", "false", [](TextDesign d) { d.Bold = false; return d; }},
        {"Align", "middle", [](TextDesign d) { d.Align = TextDesign().Align; return d; }},
        {"Align", "left", [](TextDesign d) { d.Align = TextAlign::Left; return d; }},
        {"PPos", "X", [](TextDesign d) { d.PPos = TextDesign().PPos; return d; }},
        {"Direction", "V", [](TextDesign d) { d.Direction = 0; return d; }},
        {"Percent", "lots", [](TextDesign d) { d.Percent = TextDesign().Percent; return d; }},
        // A missing key keeps what the designer showed (here its start-up values).
        {"Text", nullptr, [](TextDesign d) { d.Text = TextDesign().Text; return d; }},
        {"Fill", nullptr, [](TextDesign d) { d.Fill = TextDesign().Fill; return d; }},
        {"Color", nullptr, [](TextDesign d) { d.TexColor = TextDesign().TexColor; return d; }},
        {"GE2", nullptr, [](TextDesign d) { d.GE2 = TextDesign().GE2; return d; }},
    };
    // 0.25 is exact in decimal, so Percent survives the write unchanged and only the altered key
    // can differ.
    TextDesign stored = unusualDesign();
    stored.Percent = 0.25;
    for (const Case& c : cases) {
        // Each case gets a fresh element, so one case's change never leaks into the next.
        XmlElement e = textSettingsElement("T", CommitTextSettings(stored));
        if (c.value)
            e.child(c.key)->value = c.value;
        else
            e.removeChild(c.key);
        TextDesign loaded; // the designer at start-up differs in every value
        LoadTextSettings(loaded, e, QPoint(0, 0));
        // The message names the key and the value written, or "(missing)".
        EXPECT_EQ(loaded, c.expect(stored)) << c.key << " = " << (c.value ? c.value : "(missing)");
    }
}
