/*
 * Checks, before any decoding, that each chunk of a PNG claims no more bytes than the data still
 * holds. checkPngChunks starts just after the 8-byte signature and reads each chunk's big-endian
 * length with readBE32. It steps over the chunk's length, type, data and CRC, and stops at IEND or
 * at the end of the data. When a chunk's length is refused, chunkType renders that chunk's type
 * for the TemplateError message.
 */
#include "template/png_chunks.h"

#include <QByteArray>

#include <cstring>

namespace corvane {

namespace {

constexpr qsizetype kSignatureSize = 8;
// Length, type and CRC around a chunk's data.
constexpr qsizetype kChunkOverhead = 12;
constexpr quint32 kMaxChunkLength = 0x7FFFFFFF;

// PNG stores lengths big-endian, so the bytes 00 00 01 0D read as 0x10D, which is 269.
quint32 readBE32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The chunk type as text when it is four ASCII letters, else in hexadecimal.
QString chunkType(const uchar* p)
{
    const QByteArray type(reinterpret_cast<const char*>(p), 4);
    for (char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return QString::fromLatin1(type.toHex().toUpper());
    return QString::fromLatin1(type);
}

} // namespace

void checkPngChunks(QByteArrayView data, const QString& what)
{
    if (data.size() < kSignatureSize)
        return;
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    qsizetype at = kSignatureSize;
    for (int index = 0; at < data.size(); ++index) {
        const qsizetype left = data.size() - at;
        if (left < kChunkOverhead)
            throw TemplateError(QStringLiteral("%1: the PNG picture is cut off in chunk number %2 (%3 bytes left, a "
                                               "chunk needs at least 12)")
                                    .arg(what, QString::number(index), QString::number(left)));
        const quint32 length = readBE32(bytes + at);
        // The first test keeps the length within what PNG allows. The second is done in 64 bits so
        // it cannot overflow, and checks that the data and CRC fit: with 20 bytes left, a chunk
        // may claim at most 8.
        if (length > kMaxChunkLength || qint64(length) > qint64(left) - kChunkOverhead)
            throw TemplateError(QStringLiteral("%1: the PNG chunk %2 (number %3) claims %4 bytes, but only %5 bytes "
                                               "of the picture are left")
                                    .arg(what, chunkType(bytes + at + 4), QString::number(index),
                                         QString::number(length), QString::number(left - kChunkOverhead)));
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            return;
        at += kChunkOverhead + qsizetype(length);
    }
}

} // namespace corvane
