#pragma once

// A small XML tree with its own writer and reader, for the documents inside
// template packages ("info.xml", "layers.xml").
//
// Text is kept as bytes and stored byte for byte: the writer escapes the
// bytes 22, 26, 27, 3C, 3E hex as "&quot;", "&amp;", "&apos;", "&lt;",
// "&gt;" and every byte 80..FF hex as "&#xHH;", in element names, element
// values and attribute values; the reader gives those bytes back. In element
// and attribute names the writer also writes the bytes that would end a name
// (blank, tab, CR, LF, "/", "=") and a leading "!" or "?" as "&#xHH;", and
// it escapes the declaration's values like values, so that every document
// the reader accepts is written back readable, as the same tree. QString
// helpers convert with UTF-8.
//
// Written form: the declaration and CR LF, then one element per line,
// indented two spaces per level, attributes in the order they were added;
// "<A x="1"/>" when an element has neither children nor value,
// "<A>value</A>" when it has a value and no children, and otherwise its
// children between "<A>" and "</A>" lines (its own value is not written).
// Every line ends with CR LF, the last one too.

#include "imaging/bitmap.h"
#include "template/template_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

struct XmlAttribute {
    QByteArray name;
    QByteArray value;

    friend bool operator==(const XmlAttribute&, const XmlAttribute&) = default;
};

// One element: name, attributes in order, value (text content) and children.
// Lookups by name ignore ASCII letter case and find the first match.
// Pointers and references to children are invalidated when children are
// added or removed.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(QByteArray name_, QByteArray value_ = {})
        : name(std::move(name_)), value(std::move(value_)) {}

    QByteArray name;
    QByteArray value;
    std::vector<XmlAttribute> attributes;
    std::vector<XmlElement> children;

    QString text() const { return QString::fromUtf8(value); }
    void setText(const QString& text) { value = text.toUtf8(); }

    // First child of that name, or null.
    XmlElement* child(QByteArrayView childName);
    const XmlElement* child(QByteArrayView childName) const;
    int childIndex(QByteArrayView childName) const; // -1 when absent
    // The value of the first child of that name, or none.
    std::optional<QByteArray> childValue(QByteArrayView childName) const;

    // Appends a child and returns it.
    XmlElement& addChild(QByteArray childName, QByteArray childValue = {});
    XmlElement& addChild(XmlElement element);
    // Removes the first child of that name; false when there is none.
    bool removeChild(QByteArrayView childName);

    // The value of the first attribute of that name, or none.
    std::optional<QByteArray> attribute(QByteArrayView attributeName) const;
    bool hasAttribute(QByteArrayView attributeName) const { return attribute(attributeName).has_value(); }
    // Appends an attribute (no duplicate check).
    void addAttribute(QByteArray attributeName, QByteArray attributeValue);
    // Replaces the value of the first attribute of that name, or appends one.
    void setAttribute(QByteArrayView attributeName, QByteArray attributeValue);

    friend bool operator==(const XmlElement&, const XmlElement&) = default;
};

struct XmlDocument {
    // Declaration values; a document read from a file keeps that file's.
    QByteArray version = "1.0";
    QByteArray encoding = "iso-8859-1";
    XmlElement root;

    friend bool operator==(const XmlDocument&, const XmlDocument&) = default;
};

// Deepest nesting the reader accepts (the root is depth 1).
constexpr int kMaxXmlDepth = 256;

// The document's bytes, exactly as described above.
QByteArray writeXml(const XmlDocument& document);
// Appends the escaped form of `text` to `out`.
void appendXmlEscaped(QByteArray& out, QByteArrayView text);

// Reads a document: an optional declaration, then one root element.
// Whitespace between elements is skipped, comments and processing
// instructions are skipped, CDATA sections are taken as text; an element
// whose only content is text takes it (unchanged, then decoded) as its value.
// References: the five named ones, "&#xHH;" and "&#DD;" (a value up to 255
// gives that byte, a larger Unicode code point its UTF-8 bytes).
// Throws TemplateError "<source>: line N: <what is wrong>" for anything it
// cannot read: unterminated or mismatched elements, bad references, nesting
// deeper than kMaxXmlDepth, a document type declaration, content after the
// root, no root at all.
XmlDocument readXml(QByteArrayView data, const QString& source);

// Value forms.
QByteArray xmlInt(qint64 v);                 // decimal, "-" before negatives
QByteArray xmlBool(bool v);                  // "-1" / "0"
QByteArray xmlColor(Pixel p);                // "RRGGBBAA", upper-case hex
QByteArray xmlFloat(double v);               // up to 10 decimals, trailing zeros dropped: 12.5, 12
// An integer that is not valid reads as -1.
int readXmlInt(QByteArrayView text);
// True for a number other than 0 or "True" (any case); false for 0, "False"
// and anything else.
bool readXmlBool(QByteArrayView text);
// Eight hexadecimal digits RRGGBBAA; none otherwise.
std::optional<Pixel> readXmlColor(QByteArrayView text);
// A decimal number; none when it is not one.
std::optional<double> readXmlFloat(QByteArrayView text);

} // namespace corvane
