#include "picture/metafile/Header.h"

#include <cstdint>
#include <limits>
#include <string>

#include "base/Error.h"
#include "picture/ByteView.h"
#include "picture/DecodeWarnings.h"
#include "picture/Messages.h"

namespace pixaro::metafile {

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t EmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t WmfHeaderSize = 18;
constexpr std::size_t EmfHeaderMinSize = 88;

[[noreturn]] void Invalid() { throw Error(messages::InvalidMetafile, Fault::Damaged); }

// |numerator| / denominator rounded to the nearest integer, halves up. A box given with its
// corners swapped has the same size. Sizes beyond the int range are refused.
int RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t n = numerator < 0 ? -numerator : numerator;
    const std::int64_t quotient = n / denominator + (2 * (n % denominator) >= denominator ? 1 : 0);
    if (quotient > std::numeric_limits<int>::max()) Invalid();
    return static_cast<int>(quotient);
}

Header ReadPlaceable(const ByteView& bytes) {
    if (!bytes.Has(0, PlaceableSize + WmfHeaderSize)) Invalid();
    std::uint16_t checksum = 0;
    for (std::size_t word = 0; word < 10; ++word) checksum ^= bytes.U16(2 * word);
    if (checksum != bytes.U16(20)) Invalid();
    const std::uint16_t inch = bytes.U16(14);
    if (inch == 0) Invalid();
    const std::uint16_t mtType = bytes.U16(PlaceableSize);
    if (mtType != 1 && mtType != 2) Invalid();

    const int left = bytes.I16(6), top = bytes.I16(8), right = bytes.I16(10),
              bottom = bytes.I16(12);
    Header header;
    header.format = Format::PlaceableWmf;
    header.width = RoundedQuotient(std::int64_t{right - left} * 96, inch);
    header.height = RoundedQuotient(std::int64_t{bottom - top} * 96, inch);
    header.box = QRectF(left, top, right - left, bottom - top);
    // The records follow the standard header, whose size is given in 16-bit words.
    header.firstRecord = PlaceableSize + std::size_t{bytes.U16(PlaceableSize + 2)} * 2;
    return header;
}

Header ReadEmf(const ByteView& bytes) {
    if (!bytes.Has(0, EmfHeaderMinSize)) Invalid();
    if (bytes.U32(0) != 1 || bytes.U32(40) != EmfSignature) Invalid();
    const std::int64_t frameLeft = bytes.I32(24), frameTop = bytes.I32(28),
                       frameRight = bytes.I32(32), frameBottom = bytes.I32(36);
    const std::int64_t deviceX = bytes.I32(72), deviceY = bytes.I32(76);
    const std::int64_t mmX = bytes.I32(80), mmY = bytes.I32(84);
    if (deviceX <= 0 || deviceY <= 0 || mmX <= 0 || mmY <= 0) Invalid();

    Header header;
    header.format = Format::Emf;
    header.width = RoundedQuotient((frameRight - frameLeft) * deviceX, mmX * 100);
    header.height = RoundedQuotient((frameBottom - frameTop) * deviceY, mmY * 100);
    header.devicePerMmX = static_cast<double>(deviceX) / static_cast<double>(mmX);
    header.devicePerMmY = static_cast<double>(deviceY) / static_cast<double>(mmY);
    const double x = static_cast<double>(frameLeft) / 100 * header.devicePerMmX;
    const double y = static_cast<double>(frameTop) / 100 * header.devicePerMmY;
    const double w = static_cast<double>(frameRight - frameLeft) / 100 * header.devicePerMmX;
    const double h = static_cast<double>(frameBottom - frameTop) / 100 * header.devicePerMmY;
    header.box = QRectF(x, y, w, h);
    // The header record is played over like any other record; its size leads to the next.
    header.firstRecord = 0;
    return header;
}

}  // namespace

namespace {

constexpr std::uint16_t WmfEnd = 0x0000;
constexpr std::uint32_t EmfEnd = 14;

void ReportEndsEarly(const std::string& what) {
    ReportDecodeWarning({DecodeWarning::Kind::EndsEarly, what});
}

// The size the header declares for the whole file, in bytes.
std::uint64_t DeclaredSize(const ByteView& bytes, const Header& header) {
    if (header.format == Format::Emf) return bytes.Has(48, 4) ? bytes.U32(48) : 0;
    return bytes.Has(PlaceableSize + 6, 4)
               ? PlaceableSize + std::uint64_t{bytes.U32(PlaceableSize + 6)} * 2
               : 0;
}

// Whether the records, followed by their sizes from the first, reach the end record as the
// players follow them.
bool ReachesEndRecord(const ByteView& bytes, const Header& header) {
    const bool emf = header.format == Format::Emf;
    std::size_t at = header.firstRecord;
    while (bytes.Has(at, emf ? 8 : 6)) {
        const std::size_t size = emf ? bytes.U32(at + 4) : std::size_t{bytes.U32(at)} * 2;
        if (size < (emf ? 8u : 6u) || !bytes.Has(at, size)) return false;
        if (emf ? bytes.U32(at) == EmfEnd : bytes.U16(at + 4) == WmfEnd) return true;
        at += size;
    }
    return false;
}

}  // namespace

void ReportCutShort(const Bytes& file, const Header& header) {
    const ByteView bytes(file.data(), file.size());
    if (const std::uint64_t declared = DeclaredSize(bytes, header); declared > file.size())
        ReportEndsEarly("the file holds " + std::to_string(file.size()) + " of the " +
                        std::to_string(declared) + " bytes its header declares");
    if (!ReachesEndRecord(bytes, header)) ReportEndsEarly("its records end before the end record");
}

Header ReadHeader(const Bytes& file) {
    const ByteView bytes(file.data(), file.size());
    if (bytes.Has(0, 4) && bytes.U32(0) == PlaceableKey) return ReadPlaceable(bytes);
    if (bytes.Has(0, 44) && bytes.U32(40) == EmfSignature) return ReadEmf(bytes);
    // Neither signature: a metafile without the placeable header, or no metafile at all.
    throw Error(messages::InvalidMetafile, Fault::NotThisType);
}

}  // namespace pixaro::metafile
