/*
 * Starts a headless Qt application once before the fuzzer's first input, and rewrites PNG chunk
 * check sums so that mutated bytes reach the decoders.
 */
#include "fuzz/fuzz_support.h"

#include <QGuiApplication>

#include <zlib.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Headless and on one thread: the fuzzer runs one input at a time, and
    // one thread keeps every run repeatable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_THREADS", "1");
    // Static, since QGuiApplication keeps a reference to argc and argv, which must outlive it.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    (void)argc;
    return 0;
}

namespace corvane::fuzz {

QByteArray withChunkChecksums(const QByteArray& bytes)
{
    QByteArray out = bytes;
    auto* u = reinterpret_cast<uint8_t*>(out.data());
    // Each chunk takes 12 bytes around its data: length, type, then the check sum.
    for (qsizetype at = 8; out.size() - at >= 12;) {
        const quint32 length = (quint32(u[at]) << 24) | (quint32(u[at + 1]) << 16) | (quint32(u[at + 2]) << 8) | u[at + 3];
        // A length reaching past the end stops the walk, and the bytes after it stay as they are.
        if (qint64(length) > out.size() - at - 12)
            break;
        // The check sum covers the type and the data, not the length field.
        const uLong crc = crc32(crc32(0, nullptr, 0), u + at + 4, uInt(4 + length));
        uint8_t* p = u + at + 8 + length;
        p[0] = uint8_t(crc >> 24);
        p[1] = uint8_t(crc >> 16);
        p[2] = uint8_t(crc >> 8);
        p[3] = uint8_t(crc);
        at += 12 + qsizetype(length);
    }
    return out;
}

} // namespace corvane::fuzz
