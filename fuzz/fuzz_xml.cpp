// The XML reader: any bytes are refused with a TemplateError or read into a
// tree, and the writer writes that tree back as bytes that read as the same
// tree.
#include "fuzz/fuzz_support.h"

#include "template/xml_tree.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlDocument doc;
    try {
        doc = readXml(fuzz::input(data, size), QStringLiteral("fuzz.xml"));
    } catch (const TemplateError&) {
        return 0;
    }
    const QByteArray written = writeXml(doc);
    XmlDocument again;
    try {
        again = readXml(written, QStringLiteral("written.xml"));
    } catch (const TemplateError& e) {
        fuzz::broken("a written document cannot be read", e.message().toUtf8() + "\n" + written);
    }
    if (!(again == doc))
        fuzz::broken("a written document reads as another tree", written);
    if (writeXml(again) != written)
        fuzz::broken("writing the same tree twice gives other bytes", written);
    return 0;
}
