#include "picture/JpegMetadata.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pixaro {

namespace {

constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int IccMarker = JPEG_APP0 + 2;
constexpr unsigned MaxMarkerLength = 0xFFFF;
constexpr std::array<std::uint8_t, 12> IccSignature = {'I', 'C', 'C', '_', 'P', 'R',
                                                       'O', 'F', 'I', 'L', 'E', 0};
// The signature, then the chunk's number (from 1) and the number of chunks.
constexpr std::size_t IccChunkHeader = IccSignature.size() + 2;

ByteSpan Payload(const jpeg_marker_struct& marker) { return {marker.data, marker.data_length}; }

bool IsIccChunk(const jpeg_marker_struct& marker) {
    return marker.marker == IccMarker && marker.data_length >= IccChunkHeader &&
           std::memcmp(marker.data, IccSignature.data(), IccSignature.size()) == 0;
}

Orientation ReadOrientation(const jpeg_decompress_struct& info) {
    for (auto* marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == ExifMarker) {
            const ByteSpan payload = Payload(*marker);
            if (payload.size() >= 4 && std::memcmp(payload.data(), "Exif", 4) == 0)
                return ExifOrientation(payload);
        }
    return Orientation::Upright;
}

// The profile from its chunks, put in the order their numbers give, wherever they stand.
// Chunks that disagree on their count, repeat or miss a number leave no profile.
Bytes ReadIccProfile(const jpeg_decompress_struct& info) {
    std::vector<const jpeg_marker_struct*> chunks;
    for (auto* marker = info.marker_list; marker; marker = marker->next)
        if (IsIccChunk(*marker)) chunks.push_back(marker);
    if (chunks.empty()) return {};
    const std::size_t count = chunks.front()->data[IccSignature.size() + 1];
    if (count != chunks.size()) return {};
    std::vector<const jpeg_marker_struct*> ordered(count, nullptr);
    for (const jpeg_marker_struct* chunk : chunks) {
        const std::size_t number = chunk->data[IccSignature.size()];
        if (chunk->data[IccSignature.size() + 1] != count || number < 1 || number > count ||
            ordered[number - 1])
            return {};
        ordered[number - 1] = chunk;
    }
    Bytes profile;
    for (const jpeg_marker_struct* chunk : ordered)
        profile.insert(profile.end(), chunk->data + IccChunkHeader,
                       chunk->data + chunk->data_length);
    return profile;
}

}  // namespace

void KeepMetadataMarkers(jpeg_decompress_struct& info) {
    jpeg_save_markers(&info, ExifMarker, MaxMarkerLength);
    jpeg_save_markers(&info, IccMarker, MaxMarkerLength);
}

DecodedPixels DecodedPixelsOf(const jpeg_decompress_struct& info) {
    switch (info.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            return DecodedPixels::InvertedCmyk;
        case JCS_GRAYSCALE:
            return DecodedPixels::Grey32;
        default:
            return DecodedPixels::Rgb32;
    }
}

JpegMetadata ReadMetadata(const jpeg_decompress_struct& info) {
    return {ReadOrientation(info),
            SrgbConversion::For(ReadIccProfile(info), DecodedPixelsOf(info))};
}

}  // namespace pixaro
