#pragma once

// PNG pieces built by hand, independently of the code under test.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace corvane::test {

inline quint32 crc32(QByteArrayView data)
{
    quint32 c = 0xFFFFFFFF;
    for (char ch : data) {
        c ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFF;
}

inline QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// A chunk: length, type, body and CRC.
inline QByteArray chunk(const QByteArray& type, const QByteArray& body)
{
    return be32(quint32(body.size())) + type + body + be32(crc32(type + body));
}

} // namespace corvane::test
