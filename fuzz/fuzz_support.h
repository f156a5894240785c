#pragma once

// Shared by the fuzz targets: libFuzzer builds them with
// -fsanitize=fuzzer; the ordinary build links the same entry points with
// replay_main.cpp, which feeds them every file of the committed corpus and
// the regression inputs, so that CI replays them without clang.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace corvane::fuzz {

// The input as a QByteArray that shares the fuzzer's bytes (no copy).
inline QByteArray input(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A property the target checks did not hold: report it and abort, which the
// fuzzer records as a finding.
[[noreturn]] inline void broken(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "fuzz property broken: %s\n%s\n", what, detail.constData());
    std::abort();
}

// The bytes with every PNG chunk's check sum made right, so that the fuzzer's
// changes reach the decoders instead of stopping at the check sums. Data that
// is not laid out in chunks (after the 8-byte signature) is left as it is.
QByteArray withChunkChecksums(const QByteArray& bytes);

// Largest picture the targets decode: the fuzzer's memory limit is far below
// what the program allows, and a picture that big only costs time here.
constexpr qint64 kFuzzPicturePixels = 4096LL * 4096LL;

} // namespace corvane::fuzz
