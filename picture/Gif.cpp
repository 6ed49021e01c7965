#include "catalogue/Error.h"
#include "picture/Graphic.h"

namespace pixaro {

// Placeholder until the decoder lands.
std::unique_ptr<Graphic> DecodeGif(Bytes) { throw Error("Gif: noch nicht verfügbar"); }

}  // namespace pixaro
