// The reader of progressive JPEG files' first scans: a marker walk, Huffman decoding of the
// DC scans and of the AC scans of subsampled colour, and a picture of block means. Every check
// libjpeg makes on the markers and scans read here is made here too and ends the reading, so that
// libjpeg meets the fault itself and reports it as it always does. Stricter still: whatever libjpeg
// would only warn about (damaged entropy data, odd scan orders) ends it as well.
#include "picture/JpegDcReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "picture/JpegEntropy.h"
#include "picture/JpegMarkers.h"

namespace pixaro {

bool DcPreciseEnough(int missingBits, int step) {
    // A DC coefficient is eight times its block's mean.
    constexpr double ToleranceLevels = 2.0;
    return static_cast<double>((std::int64_t{1} << missingBits) - 1) * step / 8 <= ToleranceLevels;
}

namespace {

using namespace jpeg;

constexpr int TableSlots = 4;
constexpr int MaxScanComponents = 4;
constexpr int MaxBlocksInMcu = 10;
constexpr int MaxPointTransform = 13;
// No 8-bit file has a coefficient beyond this; past it the data is damaged.
constexpr int MaxCoefficient = 32767;
// The AC part of a subsampled colour's samples is kept in sixteenths of a level.
constexpr int AcBits = 4;

// The position in an 8 × 8 block (row × 8 + column) of each coefficient in coded order.
constexpr std::array<int, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The mean over the pixels of output sample `sample` (of `samples` per block along one
// axis) of frequency `frequency`'s basis function, with the inverse DCT's scaling. Every
// block asks for these, so they are worked out once for the four samplings (1, 2, 4 or 8
// samples along an axis).
double BasisMean(int samples, int sample, int frequency) {
    using Means = std::array<std::array<std::array<double, 8>, 8>, 4>;
    static const Means means = [] {
        constexpr double Pi = 3.14159265358979323846;
        Means table{};
        for (int shift = 0; shift < 4; ++shift) {
            const int width = 8 >> shift;
            for (int part = 0; part < (1 << shift); ++part)
                for (int f = 0; f < 8; ++f) {
                    double sum = 0;
                    for (int x = part * width; x < (part + 1) * width; ++x)
                        sum += std::cos((2 * x + 1) * f * Pi / 16);
                    const double scale = f == 0 ? 1 / std::sqrt(2.0) : 1.0;
                    table[shift][part][f] = scale / 2 * sum / width;
                }
        }
        return table;
    }();
    const auto shift = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(samples)));
    return means[shift][static_cast<std::size_t>(sample)][static_cast<std::size_t>(frequency)];
}

using QuantTable = std::array<int, 64>;  // in coded order

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    // Output samples per block across and down: more than one for a subsampled colour,
    // whose samples are the means of its pixels, as its lower frequencies give them.
    int samplesX = 1;
    int samplesY = 1;
    int blocksWide = 0;  // the blocks that hold picture
    int blocksHigh = 0;
    int paddedWide = 0;               // with those that fill the last MCUs of an interleaved scan
    int dcBits = -1;                  // low bits of the DC still unknown; -1: no DC scan yet
    std::optional<QuantTable> steps;  // fixed at the component's first scan
    std::uint64_t acNeeded = 0;       // the AC coefficients (bits in coded order) the means use
    std::uint64_t acRead = 0;
    std::vector<std::int16_t> dc;  // per block of the padded grid
    std::vector<std::int16_t> ac;  // per output sample, the AC coefficients' share (AcBits)
    int Samples() const { return samplesX * samplesY; }
};

struct ScanState {
    std::array<int, MaxScanComponents> predictions{};
    int endOfBands = 0;  // blocks left whose band holds no more coefficients
};

struct ScanComponent {
    int index = 0;  // into the frame's components
    int dcTable = 0;
    int acTable = 0;
};

struct Scan {
    std::vector<ScanComponent> components;
    int ss = 0, se = 0, ah = 0, al = 0;
    bool Dc() const { return ss == 0; }
};

// Reads one file. Each step returns false to give up.
class DcReader {
  public:
    DcReader(const Bytes& file, JpegColours colours) : file_(file), colours_(colours) {}

    QImage Read() {
        if (file_.size() < 4 || file_[0] != 0xFF || file_[1] != Soi) return {};
        std::size_t at = 2;
        for (;;) {
            const std::optional<std::size_t> code = MarkerAt(at);
            if (!code) return {};
            at = *code + 1;
            const std::uint8_t marker = file_[*code];
            if ((marker >= Rst0 && marker <= Rst7) || marker == Tem) continue;
            // A file that ends early shows what it holds, if that is enough.
            if (marker == Eoi) return DcKnown() ? BuildPicture() : QImage();
            if (at + 2 > file_.size()) return {};
            const std::size_t length = static_cast<std::size_t>(BigEndian16(file_, at));
            if (length < 2 || at + length > file_.size()) return {};
            const std::size_t body = at + 2;
            const std::size_t end = at + length;
            if (marker == Sos) {
                const std::optional<std::size_t> read = ReadScan(body, end);
                if (!read) return {};
                if (DcKnown() && AcKnown()) return BuildPicture();
                const std::optional<std::size_t> next = NextMarker(*read);
                if (!next) return {};
                at = *next;
                continue;
            }
            if (!ReadSegment(marker, body, end)) return {};
            at = end;
        }
    }

  private:
    // The position of the code of the marker that starts at `at`, after any FF fill bytes;
    // none where `at` holds no marker.
    std::optional<std::size_t> MarkerAt(std::size_t at) const {
        if (at >= file_.size() || file_[at] != 0xFF) return std::nullopt;
        while (at < file_.size() && file_[at] == 0xFF) ++at;
        if (at >= file_.size() || file_[at] == 0x00) return std::nullopt;
        return at;
    }

    bool ReadSegment(std::uint8_t marker, std::size_t body, std::size_t end) {
        switch (marker) {
            case Sof2:
                return ReadFrame(body, end);
            case Dht:
                return ReadHuffmanTables(body, end);
            case Dqt:
                return ReadQuantTables(body, end);
            case Dri:
                if (end - body != 2) return false;
                restartInterval_ = BigEndian16(file_, body);
                return true;
            case Com:
                return true;
            default:
                return marker >= App0 && marker <= App15;
        }
    }

    bool ReadFrame(std::size_t body, std::size_t end) {
        if (!components_.empty() || end - body < 6) return false;
        const int precision = file_[body];
        height_ = BigEndian16(file_, body + 1);
        width_ = BigEndian16(file_, body + 3);
        const std::size_t count = file_[body + 5];
        const std::size_t wanted = colours_ == JpegColours::Grey ? 1 : 3;
        // A height of 0 comes later in a DNL marker.
        if (precision != 8 || height_ == 0 || width_ == 0 || count != wanted ||
            end - body != 6 + 3 * count)
            return false;
        if (std::int64_t{width_} * height_ > MaxPicturePixels) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = body + 6 + 3 * i;
            Component component;
            component.id = file_[at];
            component.h = file_[at + 1] >> 4;
            component.v = file_[at + 1] & 15;
            component.quantTable = file_[at + 2];
            if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
                return false;
            for (const Component& other : components_)
                if (other.id == component.id) return false;
            components_.push_back(component);
        }
        return LayOutBlocks();
    }

    // The block grids of the components. Colour planes must divide the luminance's
    // resolution evenly, as enlarging them by whole factors needs.
    bool LayOutBlocks() {
        for (const Component& c : components_) {
            maxH_ = std::max(maxH_, c.h);
            maxV_ = std::max(maxV_, c.v);
        }
        mcusWide_ = Ceil(width_, 8 * maxH_);
        mcusHigh_ = Ceil(height_, 8 * maxV_);
        for (Component& c : components_) {
            if (maxH_ % c.h != 0 || maxV_ % c.v != 0) return false;
            c.samplesX = maxH_ / c.h;
            c.samplesY = maxV_ / c.v;
            if (8 % c.samplesX != 0 || 8 % c.samplesY != 0) return false;
            c.blocksWide = Ceil(Ceil(width_ * c.h, maxH_), 8);
            c.blocksHigh = Ceil(Ceil(height_ * c.v, maxV_), 8);
            c.paddedWide = mcusWide_ * c.h;
            const auto blocks = static_cast<std::size_t>(c.paddedWide) * mcusHigh_ * c.v;
            c.dc.assign(blocks, 0);
            if (c.Samples() == 1) continue;
            c.ac.assign(blocks * static_cast<std::size_t>(c.Samples()), 0);
            for (int k = 1; k < 64; ++k)
                for (int sample = 0; sample < c.Samples(); ++sample)
                    if (std::abs(Shape(c, k, sample)) > 1e-9) c.acNeeded |= std::uint64_t{1} << k;
        }
        return true;
    }

    bool ReadHuffmanTables(std::size_t body, std::size_t end) {
        while (body < end) {
            if (end - body < 17) return false;
            const int kind = file_[body];
            const bool dc = kind >> 4 == 0;
            const int slot = kind & 15;
            if ((kind >> 4) > 1 || slot >= TableSlots) return false;
            const std::uint8_t* counts = &file_[body + 1];
            std::size_t total = 0;
            for (int i = 0; i < 16; ++i) total += counts[i];
            if (total > end - body - 17) return false;
            std::optional<HuffmanTable>& table = dc ? dcTables_[slot] : acTables_[slot];
            if (!table) table.emplace();
            if (!table->Build(counts, &file_[body + 17], dc)) return false;
            body += 17 + total;
        }
        return true;
    }

    bool ReadQuantTables(std::size_t body, std::size_t end) {
        while (body < end) {
            const int precision = file_[body] >> 4;
            const int slot = file_[body] & 15;
            const std::size_t size = precision == 0 ? 64 : 128;
            if (precision > 1 || slot >= TableSlots || end - body < 1 + size) return false;
            QuantTable& table = quantTables_[slot].emplace();
            for (std::size_t k = 0; k < 64; ++k)
                table[k] =
                    precision == 0 ? file_[body + 1 + k] : BigEndian16(file_, body + 1 + 2 * k);
            body += 1 + size;
        }
        return true;
    }

    // Reads the scan header at [body, end) and the entropy data of a DC scan; returns where
    // the data not read starts.
    std::optional<std::size_t> ReadScan(std::size_t body, std::size_t end) {
        if (components_.empty()) return std::nullopt;
        std::optional<Scan> scan = ReadScanHeader(body, end);
        if (!scan || !Latch(*scan)) return std::nullopt;
        BitReader bits(file_, end);
        if (scan->Dc()) {
            if (!ReadDcScan(*scan, bits)) return std::nullopt;
        } else if (scan->ah == 0 && (Band(*scan) & Only(*scan).acNeeded) != 0) {
            if (!ReadAcScan(*scan, bits)) return std::nullopt;
        } else {
            return end;  // nothing the means use, or only their last bits
        }
        return bits.Position();
    }

    std::optional<Scan> ReadScanHeader(std::size_t body, std::size_t end) const {
        if (end - body < 1) return std::nullopt;
        const std::size_t count = file_[body];
        if (count < 1 || count > MaxScanComponents || end - body != 4 + 2 * count)
            return std::nullopt;
        Scan scan;
        int blocksInMcu = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int id = file_[body + 1 + 2 * i];
            const int tables = file_[body + 2 + 2 * i];
            const auto found = std::find_if(components_.begin(), components_.end(),
                                            [&](const Component& c) { return c.id == id; });
            if (found == components_.end()) return std::nullopt;
            const int index = static_cast<int>(found - components_.begin());
            for (const ScanComponent& other : scan.components)
                if (other.index == index) return std::nullopt;
            scan.components.push_back({index, tables >> 4, tables & 15});
            blocksInMcu += found->h * found->v;
        }
        const std::size_t spectral = body + 1 + 2 * count;
        scan.ss = file_[spectral];
        scan.se = file_[spectral + 1];
        scan.ah = file_[spectral + 2] >> 4;
        scan.al = file_[spectral + 2] & 15;
        if (count > 1 && blocksInMcu > MaxBlocksInMcu) return std::nullopt;
        if (!ValidProgression(scan)) return std::nullopt;
        return scan;
    }

    // The scan's band and bits as libjpeg accepts them, its tables present, and the scan in
    // the order that builds each coefficient read here from its first bits to its last.
    bool ValidProgression(const Scan& scan) const {
        const bool validBand =
            scan.Dc() ? scan.se == 0
                      : scan.ss <= scan.se && scan.se < 64 && scan.components.size() == 1;
        if (!validBand || (scan.ah != 0 && scan.al != scan.ah - 1) || scan.al > MaxPointTransform)
            return false;
        for (const ScanComponent& s : scan.components) {
            const Component& c = components_[static_cast<std::size_t>(s.index)];
            const int known = c.dcBits;
            if (!scan.Dc()) {
                if (known < 0 || s.acTable >= TableSlots || !acTables_[s.acTable]) return false;
                const std::uint64_t band = Band(scan) & c.acNeeded;
                if ((c.acRead & band) != (scan.ah == 0 ? 0 : band)) return false;
            } else if (scan.ah == 0) {
                if (known >= 0 || s.dcTable >= TableSlots || !dcTables_[s.dcTable]) return false;
            } else if (known != scan.ah) {
                return false;
            }
        }
        return true;
    }

    // Fixes the quantisation of each component at its first scan, as libjpeg does.
    bool Latch(const Scan& scan) {
        for (const ScanComponent& s : scan.components) {
            Component& c = components_[static_cast<std::size_t>(s.index)];
            if (c.steps) continue;
            if (c.quantTable >= TableSlots || !quantTables_[c.quantTable]) return false;
            c.steps = quantTables_[c.quantTable];
        }
        return true;
    }

    bool ReadDcScan(const Scan& scan, BitReader& bits) {
        ScanState state;
        const auto first = [&](std::size_t k, std::size_t block) {
            const int category = bits.Decode(*dcTables_[scan.components[k].dcTable]);
            if (category < 0) return false;
            int difference = 0;
            if (category > 0) {
                const int raw = bits.Bits(category);
                if (raw < 0) return false;
                difference = Extend(raw, category);
            }
            int& prediction = state.predictions[k];
            prediction += difference;
            const int value = prediction * (1 << scan.al);
            if (std::abs(prediction) > MaxCoefficient || std::abs(value) > MaxCoefficient)
                return false;
            Of(scan, k).dc[block] = static_cast<std::int16_t>(value);
            return true;
        };
        const auto refine = [&](std::size_t k, std::size_t block) {
            const int bit = bits.Bits(1);
            if (bit < 0) return false;
            std::int16_t& coefficient = Of(scan, k).dc[block];
            if (bit) coefficient = static_cast<std::int16_t>(coefficient | (1 << scan.al));
            return true;
        };
        const bool read = scan.ah == 0 ? ForEachBlock(scan, bits, state, first)
                                       : ForEachBlock(scan, bits, state, refine);
        if (!read) return false;
        for (const ScanComponent& s : scan.components)
            components_[static_cast<std::size_t>(s.index)].dcBits = scan.al;
        return true;
    }

    // The first bits of a band of AC coefficients of a subsampled colour: their share in
    // each output sample of their block is added up as they come.
    bool ReadAcScan(const Scan& scan, BitReader& bits) {
        Component& c = Only(scan);
        const HuffmanTable& table = *acTables_[scan.components[0].acTable];
        const std::size_t samples = static_cast<std::size_t>(c.Samples());
        std::vector<float> weights(64 * samples, 0);
        for (int k = scan.ss; k <= scan.se; ++k)
            for (std::size_t sample = 0; sample < samples; ++sample)
                weights[static_cast<std::size_t>(k) * samples + sample] =
                    static_cast<float>(Shape(c, k, static_cast<int>(sample)) * (*c.steps)[k] *
                                       (1 << scan.al) * (1 << AcBits));
        ScanState state;
        std::array<float, 16> share{};
        const auto band = [&](std::size_t, std::size_t block) {
            if (state.endOfBands > 0) {
                --state.endOfBands;
                return true;
            }
            share.fill(0);
            for (int k = scan.ss; k <= scan.se; ++k) {
                const int symbol = bits.Decode(table);
                if (symbol < 0) return false;
                const int run = symbol >> 4;
                const int size = symbol & 15;
                if (size == 0 && run < 15) {
                    state.endOfBands = (1 << run) - 1;
                    const int more = run > 0 ? bits.Bits(run) : 0;
                    if (more < 0) return false;
                    state.endOfBands += more;
                    break;
                }
                k += run;  // 15 zeros and this one where the size is 0
                if (size == 0) continue;
                const int raw = bits.Bits(size);
                if (k > scan.se || raw < 0) return false;
                const int value = Extend(raw, size);
                if (std::abs(value) * (1 << scan.al) > MaxCoefficient) return false;
                for (std::size_t sample = 0; sample < samples; ++sample)
                    share[sample] += static_cast<float>(value) *
                                     weights[static_cast<std::size_t>(k) * samples + sample];
            }
            std::int16_t* sums = &c.ac[block * samples];
            for (std::size_t sample = 0; sample < samples; ++sample)
                sums[sample] = static_cast<std::int16_t>(
                    std::clamp(std::lround(sums[sample] + share[sample]), -32767L, 32767L));
            return true;
        };
        if (!ForEachBlock(scan, bits, state, band)) return false;
        c.acRead |= Band(scan) & c.acNeeded;
        return true;
    }

    // Visits the scan's blocks in their coded order, passing the restart markers between
    // intervals, which start the predictions and runs afresh.
    template <typename Visit>
    bool ForEachBlock(const Scan& scan, BitReader& bits, ScanState& state, Visit& visit) {
        const bool interleaved = scan.components.size() > 1;
        const Component& only = components_[static_cast<std::size_t>(scan.components[0].index)];
        const int wide = interleaved ? mcusWide_ : only.blocksWide;
        const int high = interleaved ? mcusHigh_ : only.blocksHigh;
        int restart = 0;
        std::int64_t mcu = 0;
        for (int y = 0; y < high; ++y)
            for (int x = 0; x < wide; ++x, ++mcu) {
                if (restartInterval_ > 0 && mcu > 0 && mcu % restartInterval_ == 0) {
                    if (!bits.Restart(restart)) return false;
                    restart = (restart + 1) & 7;
                    state = ScanState();
                }
                for (std::size_t k = 0; k < scan.components.size(); ++k) {
                    Component& c = components_[static_cast<std::size_t>(scan.components[k].index)];
                    const int h = interleaved ? c.h : 1;
                    const int v = interleaved ? c.v : 1;
                    for (int by = 0; by < v; ++by)
                        for (int bx = 0; bx < h; ++bx) {
                            const std::size_t block =
                                static_cast<std::size_t>(y * v + by) * c.paddedWide +
                                static_cast<std::size_t>(x * h + bx);
                            if (!visit(k, block)) return false;
                        }
                }
            }
        return true;
    }

    // The next marker at or after `at` that is not a restart marker: past the entropy data
    // of a skipped scan, or what follows a decoded one.
    std::optional<std::size_t> NextMarker(std::size_t at) const {
        for (; at + 1 < file_.size(); ++at) {
            const void* found = std::memchr(&file_[at], 0xFF, file_.size() - at);
            if (!found) break;
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - file_.data());
            std::size_t code = at + 1;
            while (code < file_.size() && file_[code] == 0xFF) ++code;
            if (code >= file_.size()) break;
            if (file_[code] != 0x00 && (file_[code] < Rst0 || file_[code] > Rst7)) return code - 1;
            at = code;
        }
        return std::nullopt;
    }

    bool DcKnown() const {
        return std::all_of(components_.begin(), components_.end(), [](const Component& c) {
            return c.dcBits >= 0 && DcPreciseEnough(c.dcBits, (*c.steps)[0]);
        });
    }

    bool AcKnown() const {
        return std::all_of(components_.begin(), components_.end(),
                           [](const Component& c) { return c.acRead == c.acNeeded; });
    }

    Component& Of(const Scan& scan, std::size_t k) {
        return components_[static_cast<std::size_t>(scan.components[k].index)];
    }
    Component& Only(const Scan& scan) { return Of(scan, 0); }
    const Component& Only(const Scan& scan) const {
        return components_[static_cast<std::size_t>(scan.components[0].index)];
    }

    // The coefficients of the scan's band, as bits in coded order.
    static std::uint64_t Band(const Scan& scan) {
        std::uint64_t band = 0;
        for (int k = scan.ss; k <= scan.se && k < 64; ++k) band |= std::uint64_t{1} << k;
        return band;
    }

    // The share of coefficient `k` (in coded order), per unit of its dequantised value, in
    // output sample `sample` of its block: the mean of its basis function over the sample's
    // pixels.
    static double Shape(const Component& c, int k, int sample) {
        const int position = ZigzagToNatural[static_cast<std::size_t>(k)];
        return BasisMean(c.samplesY, sample / c.samplesX, position / 8) *
               BasisMean(c.samplesX, sample % c.samplesX, position % 8);
    }

    // Row `y` of the component's samples on the output grid: each block's mean, as
    // libjpeg's inverse DCT at one pixel per block gives it; for a subsampled colour the
    // means of the block's parts, from its DC and the share of its AC coefficients.
    static void SampleRow(const Component& c, int y, std::vector<std::uint8_t>& out) {
        const auto samples = static_cast<std::size_t>(c.Samples());
        const std::int64_t step = (*c.steps)[0];
        const std::size_t row = static_cast<std::size_t>(y / c.samplesY) * c.paddedWide;
        const auto part = static_cast<std::size_t>(y % c.samplesY * c.samplesX);
        for (std::size_t x = 0; x < out.size(); ++x) {
            const std::size_t block = row + x / static_cast<std::size_t>(c.samplesX);
            const std::int64_t dc = c.dc[block] * step;
            std::int64_t level = ((dc + 4) >> 3) + 128;
            if (samples > 1) {
                const std::int64_t ac =
                    c.ac[block * samples + part + x % static_cast<std::size_t>(c.samplesX)];
                level = ((dc * (1 << (AcBits - 3)) + ac + (1 << (AcBits - 1))) >> AcBits) + 128;
            }
            out[x] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
        }
    }

    // Built a row at a time: the picture and the coefficients are all the memory it needs.
    QImage BuildPicture() const {
        const int wide = Ceil(width_, 8);
        const int high = Ceil(height_, 8);
        QImage picture(wide, high, QImage::Format_RGB32);
        if (picture.isNull()) return {};
        std::vector<std::vector<std::uint8_t>> rows(
            components_.size(), std::vector<std::uint8_t>(static_cast<std::size_t>(wide)));
        const std::vector<std::uint8_t>& first = rows[0];
        const std::vector<std::uint8_t>& second = rows[rows.size() > 1 ? 1 : 0];
        const std::vector<std::uint8_t>& third = rows[rows.size() > 2 ? 2 : 0];
        for (int y = 0; y < high; ++y) {
            for (std::size_t c = 0; c < components_.size(); ++c)
                SampleRow(components_[c], y, rows[c]);
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (std::size_t x = 0; x < static_cast<std::size_t>(wide); ++x)
                line[x] = colours_ == JpegColours::YCbCr ? YCbCrToRgb(first[x], second[x], third[x])
                                                         : qRgb(first[x], second[x], third[x]);
        }
        return picture;
    }

    // JFIF's conversion in 16-bit fixed point, rounded as libjpeg rounds it.
    static QRgb YCbCrToRgb(int y, int cb, int cr) {
        constexpr int Half = 1 << 15;
        const auto fixed = [](double factor) { return static_cast<int>(factor * 65536 + 0.5); };
        cb -= 128;
        cr -= 128;
        const int red = y + ((fixed(1.40200) * cr + Half) >> 16);
        const int green = y + ((-fixed(0.34414) * cb - fixed(0.71414) * cr + Half) >> 16);
        const int blue = y + ((fixed(1.77200) * cb + Half) >> 16);
        return qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    }

    static int Ceil(int value, int divisor) { return (value + divisor - 1) / divisor; }

    const Bytes& file_;
    JpegColours colours_;
    int width_ = 0;
    int height_ = 0;
    int maxH_ = 1;
    int maxV_ = 1;
    int mcusWide_ = 0;
    int mcusHigh_ = 0;
    int restartInterval_ = 0;
    std::vector<Component> components_;
    std::array<std::optional<HuffmanTable>, TableSlots> dcTables_;
    std::array<std::optional<HuffmanTable>, TableSlots> acTables_;
    std::array<std::optional<QuantTable>, TableSlots> quantTables_;
};

}  // namespace

QImage ReadJpegDcPicture(const Bytes& file, JpegColours colours) {
    return DcReader(file, colours).Read();
}

}  // namespace pixaro
