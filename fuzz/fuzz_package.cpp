// The package reader: any bytes are refused with a TemplateError or read
// into a package whose members lie inside the data, and a package that was
// read is written back and read again as the same members.
#include "fuzz/fuzz_support.h"

#include "template/glvfs_pak.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TemplatePackage package;
    try {
        package = TemplatePackage::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                             QStringLiteral("fuzz.cvt"));
    } catch (const TemplateError&) {
        return 0;
    }
    for (int i = 0; i < package.memberCount(); ++i)
        if (package.memberView(i).size() != package.entry(i).length)
            fuzz::broken("a member's bytes differ from its length");
    const QByteArray written = package.toBytes();
    if (written.size() != package.size())
        fuzz::broken("the written size differs from size()");
    TemplatePackage again;
    try {
        again = TemplatePackage::fromBytes(written, QStringLiteral("again.cvt"));
    } catch (const TemplateError& e) {
        fuzz::broken("a written package cannot be read", e.message().toUtf8());
    }
    if (again.memberCount() != package.memberCount())
        fuzz::broken("the member count changed");
    for (int i = 0; i < package.memberCount(); ++i)
        if (again.entry(i).name != package.entry(i).name || again.memberView(i) != package.memberView(i))
            fuzz::broken("a member changed", package.entry(i).name);
    return 0;
}
