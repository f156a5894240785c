/*
 * Holds a small XML element tree, a writer that turns it into bytes and a reader that parses bytes
 * back, plus text forms for numbers, booleans and colours. Child and attribute lookups compare
 * names with sameNameIgnoringCase and take the first match. writeXml indents by two spaces per
 * level, ends lines with CRLF, and escapes names and values, including every byte from 0x80 up, as
 * references the Reader decodes. The Reader makes one forward pass with a stack of open elements,
 * decodes references as it goes, and fails with a TemplateError naming the line. Only elements
 * without children keep their text as value.
 */
#include "template/xml_tree.h"
#include "template/member_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvane {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of a hexadecimal digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- XmlElement

XmlElement* XmlElement::child(QByteArrayView childName)
{
    const int i = childIndex(childName);
    return i < 0 ? nullptr : &children[size_t(i)];
}

const XmlElement* XmlElement::child(QByteArrayView childName) const
{
    const int i = childIndex(childName);
    return i < 0 ? nullptr : &children[size_t(i)];
}

// Returns the first child whose name matches ignoring ASCII case, so later children of the same
// name are reachable only through children.
int XmlElement::childIndex(QByteArrayView childName) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (sameNameIgnoringCase(children[i].name, childName))
            return int(i);
    return -1;
}

std::optional<QByteArray> XmlElement::childValue(QByteArrayView childName) const
{
    const XmlElement* c = child(childName);
    return c ? std::optional<QByteArray>(c->value) : std::nullopt;
}

// Returns a reference into children, which a later addChild may invalidate when the vector grows.
XmlElement& XmlElement::addChild(QByteArray childName, QByteArray childValue)
{
    return children.emplace_back(std::move(childName), std::move(childValue));
}

XmlElement& XmlElement::addChild(XmlElement element)
{
    return children.emplace_back(std::move(element));
}

bool XmlElement::removeChild(QByteArrayView childName)
{
    const int i = childIndex(childName);
    if (i < 0)
        return false;
    children.erase(children.begin() + i);
    return true;
}

std::optional<QByteArray> XmlElement::attribute(QByteArrayView attributeName) const
{
    for (const XmlAttribute& a : attributes)
        if (sameNameIgnoringCase(a.name, attributeName))
            return a.value;
    return std::nullopt;
}

void XmlElement::addAttribute(QByteArray attributeName, QByteArray attributeValue)
{
    attributes.push_back(XmlAttribute{std::move(attributeName), std::move(attributeValue)});
}

// Replaces the value of the first attribute matching ignoring case and keeps its stored name;
// otherwise appends a new attribute with the given name.
void XmlElement::setAttribute(QByteArrayView attributeName, QByteArray attributeValue)
{
    for (XmlAttribute& a : attributes)
        if (sameNameIgnoringCase(a.name, attributeName)) {
            a.value = std::move(attributeValue);
            return;
        }
    addAttribute(attributeName.toByteArray(), std::move(attributeValue));
}

// ---- writer

namespace {

// 0: written as it is; 1: named reference; 2: "&#xHH;"
constexpr std::array<uint8_t, 256> kEscapeKind = [] {
    // Characters with a named reference get 1 and every byte from 0x80 up gets 2. All others get
    // 0, including control bytes, which are written unchanged.
    std::array<uint8_t, 256> t{};
    for (int c : {0x22, 0x26, 0x27, 0x3C, 0x3E})
        t[size_t(c)] = 1;
    for (int c = 0x80; c < 0x100; ++c)
        t[size_t(c)] = 2;
    return t;
}();

// A name as the reader reads it back: escaped like a value, and also the
// bytes that would end the name there (blanks, "/", "="), and a leading "!"
// or "?" that would make the tag read as a comment, CDATA section or
// processing instruction. Names made of letters, digits and the like come out
// unchanged.
void appendXmlName(QByteArray& out, QByteArrayView name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = uint8_t(name[i]);
        // A blank, "/" or "=" inside a name becomes a reference, so a space is written as
        // "&#x20;", which readName decodes back.
        const bool ends = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '=';
        const bool opens = i == 0 && (c == '!' || c == '?');
        if (ends || opens) {
            const char ref[6] = {'&', '#', 'x', hex[c >> 4], hex[c & 15], ';'};
            out.append(ref, 6);
        } else {
            // Every other byte goes through the value escaping one at a time, so "<" becomes
            // "&lt;" and the byte 0xC3 becomes "&#xC3;".
            appendXmlEscaped(out, name.sliced(i, 1));
        }
    }
}

void writeElement(QByteArray& out, const XmlElement& e, int level)
{
    const auto indent = [&] { out.append(qsizetype(level) * 2, ' '); };
    indent();
    out += '<';
    appendXmlName(out, e.name);
    for (const XmlAttribute& a : e.attributes) {
        out += ' ';
        appendXmlName(out, a.name);
        out += "=\"";
        appendXmlEscaped(out, a.value);
        out += '"';
    }
    // An element with children is written over several lines and its value is dropped. A childless
    // one with an empty value becomes "<name/>", and otherwise "<name>value</name>" on one line.
    if (!e.children.empty()) {
        out += ">\r\n";
        for (const XmlElement& c : e.children)
            writeElement(out, c, level + 1);
        indent();
    } else if (e.value.isEmpty()) {
        out += "/>\r\n";
        return;
    } else {
        out += '>';
        appendXmlEscaped(out, e.value);
    }
    out += "</";
    appendXmlName(out, e.name);
    out += ">\r\n";
}

} // namespace

void appendXmlEscaped(QByteArray& out, QByteArrayView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* run = p;
        // Copies each run of bytes needing no escape with one append, then handles the byte that
        // ended the run.
        while (p < end && kEscapeKind[uint8_t(*p)] == 0)
            ++p;
        if (p > run)
            out.append(run, p - run);
        if (p == end)
            break;
        const auto c = uint8_t(*p++);
        switch (c) {
        case 0x22: out += "&quot;"; break;
        case 0x26: out += "&amp;"; break;
        case 0x27: out += "&apos;"; break;
        case 0x3C: out += "&lt;"; break;
        case 0x3E: out += "&gt;"; break;
        default: {
            // Bytes from 0x80 up become two-digit hex references: 0xE9 gives "&#xE9;". The reader
            // turns values below 0x100 back into that single byte, so UTF-8 sequences come back
            // byte by byte.
            const char ref[6] = {'&', '#', 'x', hex[c >> 4], hex[c & 15], ';'};
            out.append(ref, 6);
        }
        }
    }
}

QByteArray writeXml(const XmlDocument& document)
{
    QByteArray out;
    out.reserve(4096);
    // The declaration always carries the document's version and encoding, escaped like attribute
    // values.
    out += "<?xml version=\"";
    appendXmlEscaped(out, document.version);
    out += "\" encoding=\"";
    appendXmlEscaped(out, document.encoding);
    out += "\"?>\r\n";
    writeElement(out, document.root, 0);
    return out;
}

// ---- reader

namespace {

// Parses from m_p forward to m_end. m_begin is used only to count lines for errors, and m_source
// is held by reference, so it must outlive the Reader.
class Reader {
public:
    Reader(QByteArrayView data, const QString& source) : m_p(data.data()), m_begin(data.data()),
        m_end(data.data() + data.size()), m_source(source) {}

    XmlDocument read();

private:
    [[noreturn]] void fail(const QString& what, const char* at = nullptr) const;
    bool startsWith(const char* s) const
    {
        const size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    // Skips a comment or processing instruction at m_p; false if there is none.
    bool skipMisc();
    const char* find(const char* what, const char* from) const;
    // Decodes references of [from, to) and appends the bytes to out.
    void decode(const char* from, const char* to, QByteArray& out) const;
    QByteArray readName(const char* what);
    void readDeclaration(XmlDocument& doc);
    // Reads a start tag after its "<"; true when it closes itself ("/>").
    bool readStartTag(XmlElement& e);

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    const QString& m_source;
};

void Reader::fail(const QString& what, const char* at) const
{
    const char* where = at ? at : m_p;
    const qsizetype line = 1 + std::count(m_begin, qMin(where, m_end), '\n');
    throw TemplateError(QStringLiteral("%1: line %2: %3").arg(m_source).arg(line).arg(what));
}

const char* Reader::find(const char* what, const char* from) const
{
    const QByteArrayView hay(from, m_end - from);
    const qsizetype i = hay.indexOf(QByteArrayView(what));
    return i < 0 ? nullptr : from + i;
}

bool Reader::skipMisc()
{
    if (startsWith("<!--")) {
        const char* close = find("-->", m_p + 4);
        if (!close)
            fail(QStringLiteral("a comment is not closed"));
        m_p = close + 3;
        return true;
    }
    if (startsWith("<?")) {
        const char* close = find("?>", m_p + 2);
        if (!close)
            fail(QStringLiteral("a processing instruction is not closed"));
        m_p = close + 2;
        return true;
    }
    // Any other "<!" is refused. CDATA is left to the caller, which accepts it only inside
    // elements.
    if (startsWith("<!") && !startsWith("<![CDATA["))
        fail(QStringLiteral("document type declarations are not supported"));
    return false;
}

void Reader::decode(const char* from, const char* to, QByteArray& out) const
{
    while (from < to) {
        const char* amp = static_cast<const char*>(std::memchr(from, '&', size_t(to - from)));
        if (!amp) {
            out.append(from, to - from);
            return;
        }
        out.append(from, amp - from);
        // The ";" is searched for only within 32 bytes of the "&", which bounds a reference's
        // length, so "&amp" with no ";" nearby is an error.
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(qMin<qsizetype>(to - amp, 32))));
        if (!semi)
            fail(QStringLiteral("a \"&\" that does not start a reference"), amp);
        const QByteArrayView ref(amp + 1, semi - amp - 1);
        const QString shown = QString::fromLatin1(amp, semi - amp + 1);
        if (ref == QByteArrayView("quot"))
            out += '"';
        else if (ref == QByteArrayView("amp"))
            out += '&';
        else if (ref == QByteArrayView("apos"))
            out += '\'';
        else if (ref == QByteArrayView("lt"))
            out += '<';
        else if (ref == QByteArrayView("gt"))
            out += '>';
        else if (ref.startsWith('#')) {
            // "&#x41;" and "&#X41;" are read as hexadecimal and "&#65;" as decimal; all three give
            // the byte 0x41.
            const bool hexRef = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
            const QByteArrayView digits = ref.sliced(hexRef ? 2 : 1);
            if (digits.isEmpty())
                fail(QStringLiteral("the numeric reference %1 has no digits").arg(shown), amp);
            quint32 v = 0;
            for (char c : digits) {
                const int d = hexValue(c);
                if (d < 0 || (!hexRef && d > 9))
                    fail(QStringLiteral("the numeric reference %1 is not a number").arg(shown), amp);
                v = v * (hexRef ? 16 : 10) + quint32(d);
                // Checked after every digit, so a long run of digits fails before the 32-bit value
                // could wrap.
                if (v > 0x10FFFF)
                    fail(QStringLiteral("the numeric reference %1 is out of range").arg(shown), amp);
            }
            // Values below 0x100 are appended as one raw byte, not as UTF-8, matching the writer's
            // one reference per byte from 0x80 up. Larger values are encoded as UTF-8, so &#x20AC;
            // gives E2 82 AC.
            if (v < 0x100) {
                out += char(v);
            } else {
                // Surrogate code points have no UTF-8 form and are refused.
                if (v >= 0xD800 && v <= 0xDFFF)
                    fail(QStringLiteral("the numeric reference %1 is not a character").arg(shown), amp);
                const char32_t cp = v;
                out += QString::fromUcs4(&cp, 1).toUtf8();
            }
        } else {
            fail(QStringLiteral("unknown reference %1").arg(shown), amp);
        }
        from = semi + 1;
    }
}

QByteArray Reader::readName(const char* what)
{
    const char* start = m_p;
    // A name ends at a blank, "/", ">", "=" or "<". References inside it are decoded, so names
    // escaped by appendXmlName read back.
    while (m_p < m_end && !isSpace(*m_p) && *m_p != '/' && *m_p != '>' && *m_p != '=' && *m_p != '<')
        ++m_p;
    if (m_p == start)
        fail(QStringLiteral("%1 has no name").arg(QString::fromLatin1(what)));
    QByteArray name;
    decode(start, m_p, name);
    return name;
}

bool Reader::readStartTag(XmlElement& e)
{
    const char* tagStart = m_p - 1;
    e.name = readName("an element");
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            fail(QStringLiteral("the start tag of <%1> is not closed").arg(QString::fromUtf8(e.name)), tagStart);
        if (*m_p == '>') {
            ++m_p;
            return false;
        }
        if (startsWith("/>")) {
            m_p += 2;
            return true;
        }
        QByteArray name = readName("an attribute");
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            fail(QStringLiteral("the attribute %1 of <%2> has no value")
                     .arg(QString::fromUtf8(name), QString::fromUtf8(e.name)));
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            fail(QStringLiteral("the value of the attribute %1 is not quoted").arg(QString::fromUtf8(name)));
        const char quote = *m_p++;
        // The value runs to the next quote of the same kind, so the other kind of quote may appear
        // inside it.
        const char* close = static_cast<const char*>(std::memchr(m_p, quote, size_t(m_end - m_p)));
        if (!close)
            fail(QStringLiteral("the value of the attribute %1 is not closed").arg(QString::fromUtf8(name)));
        QByteArray value;
        decode(m_p, close, value);
        m_p = close + 1;
        e.attributes.push_back(XmlAttribute{std::move(name), std::move(value)});
    }
}

void Reader::readDeclaration(XmlDocument& doc)
{
    // Only "<?xml" followed by a blank or "?" is a declaration, so "<?xml-stylesheet ...?>" is
    // skipped later as an ordinary processing instruction.
    if (!startsWith("<?xml") || m_end - m_p < 6 || !(isSpace(m_p[5]) || m_p[5] == '?'))
        return;
    const char* close = find("?>", m_p);
    if (!close)
        fail(QStringLiteral("the declaration is not closed"));
    XmlElement decl;
    const QByteArrayView body(m_p + 5, close - m_p - 5);
    // Read the declaration's pseudo-attributes as a start tag.
    QByteArray tag = "<xml" + body.toByteArray() + "/>";
    Reader sub(tag, m_source);
    sub.m_p = tag.constData() + 1;
    sub.readStartTag(decl);
    if (auto v = decl.attribute("version"))
        doc.version = *v;
    if (auto v = decl.attribute("encoding"))
        doc.encoding = *v;
    m_p = close + 2;
}

XmlDocument Reader::read()
{
    XmlDocument doc;
    // A UTF-8 byte order mark is skipped. The bytes are never converted, so the declared encoding
    // does not change how they are read.
    if (startsWith("\xEF\xBB\xBF"))
        m_p += 3;
    readDeclaration(doc);
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            fail(QStringLiteral("the document has no root element"));
        if (skipMisc())
            continue;
        if (*m_p != '<' || startsWith("</") || startsWith("<!"))
            fail(QStringLiteral("a root element is expected"));
        break;
    }

    // Open elements, innermost last, with the text read so far.
    struct Open {
        XmlElement element;
        QByteArray text;
    };
    std::vector<Open> stack;
    ++m_p;
    {
        Open root;
        // A self-closing root finishes the document at once, and the loop below does not run.
        if (readStartTag(root.element)) {
            doc.root = std::move(root.element);
            stack.clear();
        } else {
            stack.push_back(std::move(root));
        }
    }
    while (!stack.empty()) {
        // Text up to the next "<".
        const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            fail(QStringLiteral("the element <%1> is not closed").arg(QString::fromUtf8(stack.back().element.name)),
                 m_end);
        if (lt > m_p)
            decode(m_p, lt, stack.back().text);
        m_p = lt;
        if (startsWith("</")) {
            m_p += 2;
            const char* nameStart = m_p;
            const char* gt = static_cast<const char*>(std::memchr(m_p, '>', size_t(m_end - m_p)));
            if (!gt)
                fail(QStringLiteral("the end tag of <%1> is not closed").arg(QString::fromUtf8(stack.back().element.name)));
            const char* nameEnd = gt;
            // Blanks before ">" are allowed in an end tag, as in "</a >". The name is decoded and
            // compared ignoring case, so "</A>" closes <a>.
            while (nameEnd > nameStart && isSpace(nameEnd[-1]))
                --nameEnd;
            QByteArray name;
            decode(nameStart, nameEnd, name);
            Open& top = stack.back();
            if (!sameNameIgnoringCase(name, top.element.name))
                fail(QStringLiteral("the element <%1> is closed by </%2>")
                         .arg(QString::fromUtf8(top.element.name), QString::fromUtf8(name)),
                     nameStart);
            m_p = gt + 1;
            // Text is kept only for an element without children, so the text around children, such
            // as indentation, is dropped.
            if (top.element.children.empty())
                top.element.value = std::move(top.text);
            XmlElement done = std::move(top.element);
            stack.pop_back();
            if (stack.empty())
                doc.root = std::move(done);
            else
                stack.back().element.children.push_back(std::move(done));
            continue;
        }
        if (startsWith("<![CDATA[")) {
            const char* close = find("]]>", m_p + 9);
            if (!close)
                fail(QStringLiteral("a CDATA section is not closed"));
            stack.back().text.append(m_p + 9, close - (m_p + 9));
            m_p = close + 3;
            continue;
        }
        if (skipMisc())
            continue;
        // A child element.
        if (int(stack.size()) >= kMaxXmlDepth)
            fail(QStringLiteral("the elements are nested deeper than %1 levels").arg(kMaxXmlDepth));
        ++m_p;
        Open child;
        if (readStartTag(child.element))
            stack.back().element.children.push_back(std::move(child.element));
        else
            stack.push_back(std::move(child));
    }
    // After the root, only blanks, comments and processing instructions may follow.
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            break;
        if (!skipMisc())
            fail(QStringLiteral("there is content after the root element"));
    }
    return doc;
}

} // namespace

XmlDocument readXml(QByteArrayView data, const QString& source)
{
    return Reader(data, source).read();
}

// ---- value forms

QByteArray xmlInt(qint64 v)
{
    return QByteArray::number(v);
}

QByteArray xmlBool(bool v)
{
    // readXmlBool reads any nonzero number as true, so "-1" reads back as true.
    return v ? QByteArray("-1") : QByteArray("0");
}

// Eight uppercase hex digits in the order r, g, b, a: the pixel (255, 0, 0, 255) gives FF0000FF.
QByteArray xmlColor(Pixel p)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const uint8_t bytes[4] = {p.r, p.g, p.b, p.a};
    QByteArray out(8, '0');
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = hex[bytes[i] >> 4];
        out[2 * i + 1] = hex[bytes[i] & 15];
    }
    return out;
}

QByteArray xmlFloat(double v)
{
    if (!std::isfinite(v))
        return QByteArray::number(v);
    // Ten decimals, with trailing zeros and a bare point removed: 2.5 gives "2.5" and 3.0 gives
    // "3". -0.00000000001 rounds to "-0", which is written as "0".
    QByteArray s = QByteArray::number(v, 'f', 10);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    if (s == "-0")
        s = "0";
    return s;
}

int readXmlInt(QByteArrayView text)
{
    bool ok = false;
    const qint64 v = text.toByteArray().toLongLong(&ok, 10);
    // Any parse failure or value outside the int range gives -1, so "-1" in the text and invalid
    // text read the same.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return -1;
    // toLongLong skips surrounding blanks; an integer has none.
    if (text.isEmpty() || isSpace(text.front()) || isSpace(text.back()))
        return -1;
    return int(v);
}

bool readXmlBool(QByteArrayView text)
{
    // Blanks are trimmed and true and false are matched ignoring case. Anything else is true only
    // when it parses as a nonzero number, so "-1" and "2" are true and "yes" is false.
    const QByteArray t = text.toByteArray().trimmed();
    if (sameNameIgnoringCase(t, "true"))
        return true;
    if (sameNameIgnoringCase(t, "false"))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

std::optional<Pixel> readXmlColor(QByteArrayView text)
{
    // Exactly eight hex digits in r, g, b, a order, the form xmlColor writes, so a six-digit
    // colour is refused.
    if (text.size() != 8)
        return std::nullopt;
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        const int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        b[i] = uint8_t(high * 16 + low);
    }
    return Pixel(b[0], b[1], b[2], b[3]);
}

std::optional<double> readXmlFloat(QByteArrayView text)
{
    bool ok = false;
    const double v = text.toByteArray().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace corvane
