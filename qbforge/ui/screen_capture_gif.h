#pragma once
// Pictures as GIF files, which Qt reads but cannot write: written with
// giflib in at most 256 colours.

#include <QByteArray>
#include <QImage>

namespace qbforge {

// The bytes of a GIF file holding `image`. A picture of at most 256 colours
// keeps them exactly; one of more is reduced to 256 by median cut. Alpha is
// dropped. Empty when the image is null, larger than GIF allows (65535
// pixels a side) or cannot be encoded.
QByteArray EncodeGif(const QImage& image);

}  // namespace qbforge
