#include "picture/JpegBands.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

#include "picture/JpegMarkers.h"

namespace pixaro {

namespace {

using namespace jpeg;

bool IsOtherFrame(std::uint8_t marker) {
    return marker >= Sof2 && marker <= Sof15 && marker != Dht && marker != Jpg && marker != Dac;
}

// The offset of the baseline or extended sequential frame's height, walking the marker
// segments from the start of image to the scan that starts at `dataStart`; none when they do
// not line up or another kind of frame comes.
std::optional<std::size_t> FrameHeightOffset(const Bytes& file, std::size_t dataStart) {
    std::optional<std::size_t> height;
    std::size_t at = 2;
    while (at + 4 <= dataStart) {
        const std::uint8_t marker = file[at + 1];
        if (file[at] != 0xFF || IsOtherFrame(marker)) return {};
        if (marker == Sof0 || marker == Sof1) {
            if (height) return {};
            height = at + 5;
        }
        const std::size_t end = at + 2 + BigEndian16(file, at + 2);
        if (marker == Sos) return end == dataStart ? height : std::nullopt;
        at = end;
    }
    return {};
}

// The offsets of the restart markers in the entropy data from `dataStart`, and of the end of
// image after them. None when a marker comes out of sequence or any other marker comes.
struct ScanMarkers {
    std::vector<std::size_t> restarts;
    std::size_t end = 0;
};
std::optional<ScanMarkers> FindScanMarkers(const Bytes& file, std::size_t dataStart) {
    ScanMarkers markers;
    const std::uint8_t* const begin = file.data();
    std::size_t at = dataStart;
    for (;;) {
        const void* found = std::memchr(begin + at, 0xFF, file.size() - at);
        if (!found) return {};
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - begin);
        if (at + 1 >= file.size()) return {};
        const std::uint8_t code = file[at + 1];
        if (code == Eoi) {
            markers.end = at;
            return markers;
        }
        const bool expected = code == Rst0 + markers.restarts.size() % 8;
        if (code != 0x00 && !expected) return {};
        if (code != 0x00) markers.restarts.push_back(at);
        at += 2;
    }
}

// Whether some component is enlarged across rows at the output's scale: libjpeg's smooth
// enlargement blends each row with its neighbours, which a band would not have at its edge.
bool EnlargesAcrossRows(const jpeg_decompress_struct& header) {
    for (int c = 0; c < header.num_components; ++c) {
        const jpeg_component_info& component = header.comp_info[c];
        if (component.v_samp_factor * component.DCT_scaled_size !=
            header.max_v_samp_factor * header.min_DCT_scaled_size)
            return true;
    }
    return false;
}

bool Splittable(const jpeg_decompress_struct& header) {
    return !header.progressive_mode && !header.arith_code && header.data_precision == 8 &&
           header.restart_interval > 0 && header.comps_in_scan == header.num_components &&
           !EnlargesAcrossRows(header);
}

// The picture in MCUs: one block of its only component, or the blocks of every component
// that cover the same area.
struct McuGrid {
    std::int64_t perRow;
    std::int64_t rows;
    int height;  // in picture rows
};
McuGrid GridOf(const jpeg_decompress_struct& header) {
    const int across = header.num_components == 1 ? 8 : 8 * header.max_h_samp_factor;
    const int down = header.num_components == 1 ? 8 : 8 * header.max_v_samp_factor;
    return {(std::int64_t{header.image_width} + across - 1) / across,
            (std::int64_t{header.image_height} + down - 1) / down, down};
}

// The number of MCU rows between possible cuts: a cut lies on a restart marker whose number
// of intervals before it is a multiple of eight, so that the band after it starts at RST0.
std::int64_t CutStep(const McuGrid& grid, std::int64_t interval) {
    for (std::int64_t rows = 1; rows <= grid.rows; ++rows)
        if (rows * grid.perRow % (8 * interval) == 0) return rows;
    return 0;
}

}  // namespace

std::optional<JpegBands> PlanJpegBands(const Bytes& file, const jpeg_decompress_struct& header,
                                       int parts) {
    if (parts < 2 || !Splittable(header)) return {};
    const McuGrid grid = GridOf(header);
    const std::int64_t interval = header.restart_interval;
    if (grid.perRow % interval != 0 && interval % grid.perRow != 0) return {};
    const std::int64_t step = CutStep(grid, interval);
    if (step == 0) return {};

    JpegBands plan;
    plan.dataStart = static_cast<std::size_t>(header.src->next_input_byte - file.data());
    const std::optional<std::size_t> height = FrameHeightOffset(file, plan.dataStart);
    if (!height || BigEndian16(file, *height) != header.image_height) return {};
    plan.heightOffset = *height;
    const std::optional<ScanMarkers> markers = FindScanMarkers(file, plan.dataStart);
    const std::int64_t intervals = (grid.perRow * grid.rows + interval - 1) / interval;
    if (!markers || std::ssize(markers->restarts) != intervals - 1) return {};

    std::int64_t previous = 0;
    std::size_t dataBegin = plan.dataStart;
    for (int part = 1; part <= parts; ++part) {
        const std::int64_t cut =
            part == parts
                ? grid.rows
                : std::min(grid.rows, (grid.rows * part / parts + step / 2) / step * step);
        if (cut <= previous) continue;
        const std::size_t dataEnd =
            cut == grid.rows
                ? markers->end
                : markers->restarts[static_cast<std::size_t>(cut * grid.perRow / interval - 1)];
        const int firstRow = static_cast<int>(previous) * grid.height;
        const int lastRow =
            std::min(static_cast<int>(header.image_height), static_cast<int>(cut) * grid.height);
        plan.bands.push_back({firstRow, lastRow - firstRow, dataBegin, dataEnd});
        dataBegin = dataEnd + 2;
        previous = cut;
    }
    if (plan.bands.size() < 2) return {};
    return plan;
}

JpegBandSource::JpegBandSource(const Bytes& file, const JpegBands& plan, const JpegBand& band) {
    static constexpr JOCTET EndOfImage[] = {0xFF, JPEG_EOI};
    height_[0] = static_cast<JOCTET>(band.rows >> 8);
    height_[1] = static_cast<JOCTET>(band.rows & 0xFF);
    const JOCTET* const bytes = file.data();
    spans_[0] = {bytes, plan.heightOffset};
    spans_[1] = {height_, 2};
    spans_[2] = {bytes + plan.heightOffset + 2, plan.dataStart - plan.heightOffset - 2};
    spans_[3] = {bytes + band.dataBegin, band.dataEnd - band.dataBegin};
    spans_[4] = {EndOfImage, 2};
}

void JpegBandSource::Attach(jpeg_decompress_struct& info) {
    manager_.init_source = [](j_decompress_ptr) {};
    manager_.fill_input_buffer = Fill;
    manager_.skip_input_data = Skip;
    manager_.resync_to_restart = jpeg_resync_to_restart;
    manager_.term_source = [](j_decompress_ptr) {};
    manager_.bytes_in_buffer = 0;
    manager_.next_input_byte = nullptr;
    next_ = 0;
    info.src = &manager_;
}

boolean JpegBandSource::Fill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegBandSource*>(info->src);
    while (source->next_ < std::size(source->spans_)) {
        const Span span = source->spans_[source->next_++];
        if (span.size == 0) continue;
        source->manager_.next_input_byte = span.data;
        source->manager_.bytes_in_buffer = span.size;
        return TRUE;
    }
    static constexpr JOCTET Filler[] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager_.next_input_byte = Filler;
    source->manager_.bytes_in_buffer = 2;
    return TRUE;
}

void JpegBandSource::Skip(j_decompress_ptr info, long bytes) {
    jpeg_source_mgr& manager = *info->src;
    while (bytes > static_cast<long>(manager.bytes_in_buffer)) {
        bytes -= static_cast<long>(manager.bytes_in_buffer);
        Fill(info);
    }
    if (bytes <= 0) return;
    manager.next_input_byte += bytes;
    manager.bytes_in_buffer -= static_cast<std::size_t>(bytes);
}

}  // namespace pixaro
