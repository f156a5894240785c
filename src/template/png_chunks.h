#pragma once

// The chunk structure of a PNG, checked before a decoder sees it.

#include "template/template_error.h"

#include <QByteArrayView>
#include <QString>

namespace corvane {

// Walks the chunks of a PNG (after its 8-byte signature) up to IEND or the
// end of the data and refuses, before anything is decoded, a chunk whose
// length field exceeds what PNG allows (2^31 - 1) or the bytes left in the
// data, so that no decoder allocates for a length the data cannot hold.
// Throws TemplateError "<what>: ..." naming the chunk. Bytes after IEND are
// ignored; data without the signature is left to the caller.
void checkPngChunks(QByteArrayView data, const QString& what);

} // namespace corvane
