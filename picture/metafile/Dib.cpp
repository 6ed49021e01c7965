#include "picture/metafile/Dib.h"

#include "base/Error.h"
#include "picture/Bmp.h"

namespace pixaro::metafile {

namespace {

ByteSpan SpanOf(const ByteView& view) { return ByteSpan(view.Data(), view.Size()); }

}  // namespace

QImage DecodeDib(const ByteView& info, const ByteView& bits) {
    try {
        return pixaro::DecodeDib(SpanOf(info), SpanOf(bits), MaxDibPixels);
    } catch (const Error&) {
        return {};
    }
}

QImage DecodePackedDib(const ByteView& packed) {
    try {
        return pixaro::DecodePackedDib(SpanOf(packed), MaxDibPixels);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace pixaro::metafile
