#include "catalogue/Error.h"
#include "picture/Graphic.h"

namespace pixaro {

// Placeholder until the decoder lands.
std::unique_ptr<Graphic> DecodeMetafile(Bytes) { throw Error("Metafile: noch nicht verfügbar"); }

}  // namespace pixaro
