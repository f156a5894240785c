/*
 * Tests the byte-oriented XML tree. XmlDocument and XmlElement hold names, attributes and values
 * as raw bytes; writeXml serialises a document, and readXml parses one or throws TemplateError
 * naming the file and line. The tests pin the exact bytes written (declaration, CRLF line ends,
 * two-space indent, references for special and high bytes) and check that reading what was written
 * gives an equal document, including for 300 seeded random documents. They also cover lookups and
 * edits that match names regardless of case, the text forms of numbers, booleans and colours,
 * error messages for malformed input, and the nesting limit kMaxXmlDepth.
 */
#include "template/xml_tree.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvane;

namespace {

// Builds a "LayerN" element whose text value is name. Attributes are added in a fixed order, which
// is also the order in which they are written.
XmlElement layer(int index, int x, int y, int alpha, bool visible, int icon, const QByteArray& id, const QByteArray& name)
{
    XmlElement e("Layer" + QByteArray::number(index), name);
    e.addAttribute("X", xmlInt(x));
    e.addAttribute("Y", xmlInt(y));
    e.addAttribute("Alpha", xmlInt(alpha));
    e.addAttribute("Visible", xmlBool(visible));
    e.addAttribute("Icon", xmlInt(icon));
    e.addAttribute("ID", id);
    return e;
}

// Every caller gets messages prefixed "layers.xml: line N:", because that file name is fixed here.
std::string readError(const QByteArray& text)
{
    try {
        readXml(text, QStringLiteral("layers.xml"));
    } catch (const TemplateError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

// Up to maxLength bytes of any value (at least minLength).
QByteArray randomBytes(std::mt19937& random, int minLength, int maxLength)
{
    // The length is drawn uniformly from [minLength, maxLength]. Each byte comes from the low 8
    // bits of the generator, so zero bytes and invalid UTF-8 occur.
    QByteArray b(std::uniform_int_distribution<int>(minLength, maxLength)(random), '\0');
    for (char& c : b)
        c = char(random() & 0xFF);
    return b;
}

// Builds an element with a 1–6 byte name and 0–2 attributes. While depth remains, it gets either
// 1–3 children or, on the other coin result, a 0–8 byte value, never both. A value beside children
// is not written, so including one would break the round-trip comparison.
XmlElement randomElement(std::mt19937& random, int depth)
{
    XmlElement e(randomBytes(random, 1, 6));
    for (int i = int(random() % 3); i > 0; --i)
        e.addAttribute(randomBytes(random, 1, 4), randomBytes(random, 0, 6));
    if (depth > 0 && random() % 2)
        for (int i = 1 + int(random() % 3); i > 0; --i)
            e.addChild(randomElement(random, depth - 1));
    else
        e.value = randomBytes(random, 0, 8);
    return e;
}

} // namespace

TEST(XmlTree, WritesTheLayersDocumentByteForByte)
{
    XmlDocument doc;
    doc.root.name = "LayersInfo";
    // addChild returns a reference to the new child, so grandchildren can be added through it.
    XmlElement& layers = doc.root.addChild("Layers");
    layers.addChild(layer(0, 16, 21, 255, true, 5, "Cover Photo", "Cover Photo"));
    // The ID holds quotes, & and angle brackets, which become entity references. The name's bytes
    // above 0x7F become one &#x..; reference per byte, and its apostrophe becomes &apos;.
    layers.addChild(layer(1, -3, 40, 128, false, 2, "Say \"hi\" & <go>", "Caf\xC3\xA9's"));
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<LayersInfo>\r\n"
        "  <Layers>\r\n"
        "    <Layer0 X=\"16\" Y=\"21\" Alpha=\"255\" Visible=\"-1\" Icon=\"5\" ID=\"Cover Photo\">Cover Photo</Layer0>\r\n"
        "    <Layer1 X=\"-3\" Y=\"40\" Alpha=\"128\" Visible=\"0\" Icon=\"2\" ID=\"Say &quot;hi&quot; &amp; &lt;go&gt;\">"
        "Caf&#xC3;&#xA9;&apos;s</Layer1>\r\n"
        "  </Layers>\r\n"
        "</LayersInfo>\r\n";
    EXPECT_EQ(writeXml(doc), expected);
    // Reading the written bytes gives back an equal document.
    EXPECT_EQ(readXml(expected, QStringLiteral("layers.xml")), doc);

    // An element with neither children nor a value is written in self-closing form.
    doc.root.children.front().children.clear();
    EXPECT_EQ(writeXml(doc), QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                                        "<LayersInfo>\r\n  <Layers/>\r\n</LayersInfo>\r\n"));
}

TEST(XmlTree, ValuesAndNamesKeepEveryByte)
{
    XmlDocument doc;
    doc.root.name = "Corvane";
    XmlElement& text = doc.root.addChild("Caf\xC3\xA9");
    // The explicit length of 22 keeps every byte. CR, LF, tab and \x01 are written as they are;
    // only \xFF becomes a reference.
    text.addChild("Text", QByteArray("line one\r\nline\ttwo \x01 \xFF", 22));
    text.addChild("Texture");
    text.addChild("Percent", xmlFloat(12.5));
    // A value of an element with children is not written.
    doc.root.value = "dropped";
    const QByteArray bytes = writeXml(doc);
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                                "<Corvane>\r\n"
                                "  <Caf&#xC3;&#xA9;>\r\n"
                                "    <Text>line one\r\nline\ttwo \x01 &#xFF;</Text>\r\n"
                                "    <Texture/>\r\n"
                                "    <Percent>12.5</Percent>\r\n"
                                "  </Caf&#xC3;&#xA9;>\r\n"
                                "</Corvane>\r\n"));
    // The root's value was not written, so it is cleared for the comparison with what is read.
    doc.root.value.clear();
    const XmlDocument back = readXml(bytes, QStringLiteral("info.xml"));
    EXPECT_EQ(back, doc);
    // Lookups by name ignore case. Here only the ASCII letters differ, and the UTF-8 bytes of é
    // match as they are.
    EXPECT_EQ(back.root.child("caf\xC3\xA9")->childValue("TEXT"), QByteArray("line one\r\nline\ttwo \x01 \xFF", 22));
    EXPECT_EQ(writeXml(back), bytes);
}

TEST(XmlTree, ReaderAcceptsWhatOtherWritersProduce)
{
    // The input has a byte-order mark, a single-quoted version, a comment, blanks around "=", a
    // CDATA section, a processing instruction, and an end tag in a different case followed by a
    // blank.
    const QByteArray text =
        "\xEF\xBB\xBF<?xml version='1.1' encoding=\"UTF-8\" ?>\n"
        "<!-- a comment -->\n"
        "<Root>\n"
        "\t<item a = '1' A=\"2\" b=\"&#65;&#x42;&#x20AC;\"/>\n"
        "\t<Item>first</Item>\n"
        "\t<value><![CDATA[<raw & text>]]></value>\n"
        "\t<?pi ignored?>\n"
        "\t<Spaced>  kept  </Spaced>\n"
        "</ROOT >\n";
    const XmlDocument doc = readXml(text, QStringLiteral("x.xml"));
    EXPECT_EQ(doc.version, "1.1");
    EXPECT_EQ(doc.encoding, "UTF-8");
    // The four children are item, Item, value and Spaced. The comment and the processing
    // instruction are not kept.
    ASSERT_EQ(doc.root.children.size(), 4u);
    const XmlElement* item = doc.root.child("ITEM");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->attribute("a"), QByteArray("1")); // first attribute of that name
    // A reference to a code point above 0xFF is stored as its UTF-8 bytes, here three of them.
    EXPECT_EQ(item->attribute("B"), QByteArray("AB\xE2\x82\xAC"));
    EXPECT_FALSE(item->attribute("c").has_value());
    EXPECT_EQ(doc.root.childValue("item"), QByteArray()); // the first "item" has no value
    EXPECT_EQ(doc.root.children[1].value, "first");
    EXPECT_EQ(doc.root.childValue("value"), QByteArray("<raw & text>"));
    // Blanks inside a value are kept, not trimmed.
    EXPECT_EQ(doc.root.childValue("spaced"), QByteArray("  kept  "));
    // The whitespace between the root's children is not stored as the root's value.
    EXPECT_TRUE(doc.root.value.isEmpty());
    // The declaration's values are written back.
    EXPECT_TRUE(writeXml(doc).startsWith("<?xml version=\"1.1\" encoding=\"UTF-8\"?>\r\n<Root>\r\n"));
}

TEST(XmlTree, WhatTheReaderAcceptsIsWrittenBackReadable)
{
    // References the reader decodes, in names and in the declaration, to
    // bytes that would end a name, start a comment or close a quote.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\"?><Corvane><My&#x20;Title><Text>x</Text></My&#x20;Title></Corvane>",
        "<?xml version=\"1&quot;0\" encoding=\"a&lt;b&#x3F;&gt;\"?><A/>",
        "<A a&#x3D;b=\"1\" x&#x20;y=\"2\" &#x2F;s=\"3\" q&quot;=\"4\" &#x3E;=\"5\"/>",
        "<R><&#x21;--c/><&#x3F;pi/><&#x21;[CDATA[x/><a&#x2F;b/><t&#9;n&#xA;/><&#xC3;&#xA9;/><a!?/></R>",
        "<R><v>  </v><w>&#xD;&#xA;&amp;]]&gt;</w><x a=\"&#9;'&quot;\"/></R>",
    };
    for (const QByteArray& text : documents) {
        SCOPED_TRACE(text.toStdString());
        const XmlDocument read = readXml(text, QStringLiteral("in.xml"));
        const QByteArray written = writeXml(read);
        EXPECT_EQ(readError(written), "(no error)") << written.toStdString();
        EXPECT_EQ(readXml(written, QStringLiteral("out.xml")), read);
    }
    // The first one keeps its element name with the blank.
    EXPECT_EQ(readXml(writeXml(readXml(documents[0], "in.xml")), "out.xml").root.children[0].name, "My Title");

    // Any bytes in names, values and the declaration come back (seeded).
    std::mt19937 random(14);
    for (int i = 0; i < 300; ++i) {
        XmlDocument doc;
        // The version and encoding may be empty or contain any bytes, and they must still come
        // back.
        doc.version = randomBytes(random, 0, 4);
        doc.encoding = randomBytes(random, 0, 4);
        doc.root = randomElement(random, 3);
        const QByteArray written = writeXml(doc);
        // ASSERT stops at the first failing document, whose written bytes are printed.
        ASSERT_EQ(readError(written), "(no error)") << written.toStdString();
        ASSERT_EQ(readXml(written, QStringLiteral("x.xml")), doc) << written.toStdString();
    }
}

TEST(XmlTree, TreeEditing)
{
    XmlElement root("Corvane");
    root.addChild("info").addChild("version", "t");
    root.addChild("Title", "a");
    // removeChild matches the name regardless of case and returns whether it removed an element.
    // The second call finds nothing left.
    EXPECT_TRUE(root.removeChild("INFO"));
    EXPECT_FALSE(root.removeChild("info"));
    // setAttribute replaces an existing attribute matched regardless of case, so "x" overwrites
    // "X". addAttribute then appends "Y", giving two attributes.
    root.setAttribute("X", "1");
    root.setAttribute("x", "2");
    root.addAttribute("Y", "3");
    ASSERT_EQ(root.attributes.size(), 2u);
    EXPECT_EQ(root.attribute("X"), QByteArray("2"));
    // info was removed, so Title is now at index 0.
    EXPECT_EQ(root.childIndex("title"), 0);
    // setText stores the text as UTF-8 bytes, and text() decodes them back.
    root.child("title")->setText(QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(root.child("Title")->value, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(root.child("Title")->text(), QStringLiteral("\u00e9t\u00e9"));
}

TEST(XmlTree, ValueForms)
{
    EXPECT_EQ(xmlInt(-42), "-42");
    // True is written as "-1".
    EXPECT_EQ(xmlBool(true), "-1");
    EXPECT_EQ(xmlBool(false), "0");
    EXPECT_EQ(xmlColor(Pixel(255, 0, 0, 255)), "FF0000FF");
    EXPECT_EQ(xmlColor(Pixel(0x12, 0xAB, 0x0C, 0x80)), "12AB0C80");
    struct F {
        double v;
        const char* text;
    } floats[] = {{12.5, "12.5"}, {12, "12"}, {0, "0"}, {-0.25, "-0.25"}, {1.0 / 3, "0.3333333333"},
                  {2.00000000004, "2"}, {0.99999999996, "1"}, {-1e-12, "0"}, {123456.000001, "123456.000001"}};
    for (const F& f : floats)
        EXPECT_EQ(xmlFloat(f.v), f.text) << f.v;

    struct I {
        const char* text;
        int v;
    } ints[] = {{"12", 12}, {"-7", -7}, {"0", 0}, {"", -1}, {"abc", -1}, {"1.5", -1}, {" 3", -1},
                {"2147483647", 2147483647}, {"2147483648", -1}};
    for (const I& i : ints)
        EXPECT_EQ(readXmlInt(i.text), i.v) << i.text;

    struct B {
        const char* text;
        bool v;
    } bools[] = {{"-1", true}, {"1", true}, {"2", true}, {"0", false}, {"True", true}, {"tRUE", true},
                 {"FALSE", false}, {"yes", false}, {"", false}};
    for (const B& b : bools)
        EXPECT_EQ(readXmlBool(b.text), b.v) << b.text;

    EXPECT_EQ(readXmlColor("FF0000FF"), Pixel(255, 0, 0, 255));
    // Colours are eight hex digits in either case, read as red, green, blue and alpha. Six digits
    // or non-hex characters give no value.
    EXPECT_EQ(readXmlColor("12ab0c80"), Pixel(0x12, 0xAB, 0x0C, 0x80));
    EXPECT_FALSE(readXmlColor("FF0000").has_value());
    EXPECT_FALSE(readXmlColor("GG0000FF").has_value());
    EXPECT_EQ(readXmlFloat("12.5"), 12.5);
    EXPECT_FALSE(readXmlFloat("x").has_value());
}

TEST(XmlTree, BadDocumentsGiveClearErrors)
{
    const QByteArray decl = "<?xml version=\"1.0\"?>\r\n";
    struct Case {
        const char* label;
        QByteArray text;
        std::string message;
    } cases[] = {
        {"empty", "", "layers.xml: line 1: the document has no root element"},
        {"declaration only", decl, "layers.xml: line 2: the document has no root element"},
        {"unterminated", decl + "<A>\r\n<B>x</B>\r\n", "layers.xml: line 4: the element <A> is not closed"},
        {"unterminated start tag", decl + "<A X=\"1\"", "layers.xml: line 2: the start tag of <A> is not closed"},
        {"unterminated attribute", decl + "<A X=\"1/>", "layers.xml: line 2: the value of the attribute X is not closed"},
        {"attribute without value", decl + "<A X/>", "layers.xml: line 2: the attribute X of <A> has no value"},
        {"mismatched", decl + "<A>\r\n  <B></C>\r\n</A>", "layers.xml: line 3: the element <B> is closed by </C>"},
        {"bad hex reference", decl + "<A>&#xZZ;</A>", "layers.xml: line 2: the numeric reference &#xZZ; is not a number"},
        {"empty reference", decl + "<A>&#;</A>", "layers.xml: line 2: the numeric reference &#; has no digits"},
        {"huge reference", decl + "<A>&#99999999999;</A>", "layers.xml: line 2: the numeric reference &#99999999999; is out of range"},
        {"beyond unicode", decl + "<A>&#x110000;</A>", "layers.xml: line 2: the numeric reference &#x110000; is out of range"},
        {"surrogate", decl + "<A>&#xD800;</A>", "layers.xml: line 2: the numeric reference &#xD800; is not a character"},
        {"unknown entity", decl + "<A B=\"&nbsp;\"/>", "layers.xml: line 2: unknown reference &nbsp;"},
        {"bare ampersand", decl + "<A>fish & chips</A>", "layers.xml: line 2: a \"&\" that does not start a reference"},
        {"content after root", decl + "<A/>\r\n<B/>", "layers.xml: line 3: there is content after the root element"},
        {"text before root", decl + "text<A/>", "layers.xml: line 2: a root element is expected"},
        {"doctype", decl + "<!DOCTYPE A [<!ENTITY x \"y\">]><A/>", "layers.xml: line 2: document type declarations are not supported"},
        {"unclosed comment", decl + "<A><!-- </A>", "layers.xml: line 2: a comment is not closed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readError(c.text), c.message) << c.label;
}

TEST(XmlTree, NestingIsLimited)
{
    // Builds depth nested <a> elements, all closed.
    const auto nested = [](int depth) {
        QByteArray t;
        t.reserve(depth * 8);
        for (int i = 0; i < depth; ++i)
            t += "<a>";
        for (int i = 0; i < depth; ++i)
            t += "</a>";
        return t;
    };
    // Exactly kMaxXmlDepth levels are accepted, and one more is refused.
    EXPECT_NO_THROW(readXml(nested(kMaxXmlDepth), QStringLiteral("x.xml")));
    EXPECT_EQ(readError(nested(kMaxXmlDepth + 1)),
              "layers.xml: line 1: the elements are nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    // 100000 levels give the same message as one over the limit, so the check fires on reaching
    // the limit rather than after parsing the whole depth.
    EXPECT_EQ(readError(nested(100000)),
              "layers.xml: line 1: the elements are nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    QByteArray open(100000 * 3, '\0');
    for (int i = 0; i < 100000; ++i)
        open.replace(i * 3, 3, "<a>");
    // 100000 start tags with no end tags must end in some error rather than succeed.
    EXPECT_NE(readError(open), "(no error)");
}
