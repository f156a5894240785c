#pragma once

// QR code layers: image layers drawn from QR code settings that the document
// keeps (DocumentState::QrCodes, by layer name), so that "Layer Properties"
// can open them in the QR dialog again and the template keeps them.

#include "app/document.h"
#include "designers/qr_code.h"

#include <QString>

namespace corvane {

inline const QString kQrLayerName = QStringLiteral("QR Code");

// `base` when no layer of the document has that name, else `base` followed
// by " 2", " 3", ... whichever comes first free. Names are compared ignoring
// ASCII letter case, as a template finds layer pictures.
QString uniqueLayerName(const DocumentState& doc, const QString& base);

// The QR code settings of a layer: those stored under its name when its entry
// is an image entry, else null.
const QrCodeSettings* qrCodeOf(const DocumentState& doc, int index);

// "Insert QR Code": a new image layer named "QR Code" (made unique), the code
// drawn from the settings and centred on the exported header, its settings
// kept. Returns the new index, or -1 with the reason (document unchanged)
// when the text cannot be encoded.
int insertQrLayer(Document& doc, const QrCodeSettings& settings, QString* error);

// Editing a QR layer again: its picture is drawn anew from the settings,
// centred where the old picture was, and the settings replace the stored
// ones. False with the reason (document unchanged) when the text cannot be
// encoded or the layer is no QR layer.
bool editQrLayer(Document& doc, int index, const QrCodeSettings& settings, QString* error);

// Forgets the settings of QR layers the document no longer has.
void dropUnusedQrCodes(DocumentState& doc);

} // namespace corvane
