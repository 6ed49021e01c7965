#include "catalogue/Error.h"
#include "picture/Graphic.h"

namespace pixaro {

// Placeholder until the decoder lands.
std::unique_ptr<Graphic> DecodeBmp(Bytes) { throw Error("Bmp: noch nicht verfügbar"); }

}  // namespace pixaro
