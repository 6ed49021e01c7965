#include "catalogue/Error.h"
#include "picture/Graphic.h"

namespace pixaro {

// Placeholder until the decoder lands.
std::unique_ptr<Graphic> DecodeJpeg(Bytes) { throw Error("Jpeg: noch nicht verfügbar"); }

}  // namespace pixaro
