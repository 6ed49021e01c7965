#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include <QImage>

#include <jpeglib.h>

#include "picture/Graphic.h"

namespace pixaro {

// One band of whole MCU rows of a baseline JPEG with restart markers: its rows of the
// picture and the entropy data that codes them (between two restart markers, or from the
// scan's start, or up to the end of image).
struct JpegBand {
    int firstRow = 0;
    int rows = 0;
    std::size_t dataBegin = 0;
    std::size_t dataEnd = 0;
};

// A file split into bands that decode on their own: each band reads as the file's own
// markers with the frame's height set to the band's, then the band's data, then an end of
// image. Every band's first restart marker is RST0, as a decoder expects it after a scan
// starts.
struct JpegBands {
    std::size_t heightOffset = 0;  // of the frame height's two bytes
    std::size_t dataStart = 0;     // of the scan's entropy data
    std::vector<JpegBand> bands;
};

// The file cut into at most `parts` bands of similar height, for a decode whose output
// dimensions are set in `header` (read from `file` with its source over the whole file and
// `jpeg_calc_output_dimensions` done). None unless the file is a one-scan sequential
// Huffman 8-bit file whose restart markers sit on MCU rows and follow each other regularly
// to its end of image, and no colour is enlarged across rows at that scale (an enlargement
// that blends a row with the next would see a band's edge).
std::optional<JpegBands> PlanJpegBands(const Bytes& file, const jpeg_decompress_struct& header,
                                       int parts);

// The bytes of one band as a libjpeg source, read in place from the file. It must outlive
// the decode it is attached to; past the band's end of image it gives what libjpeg's own
// memory source gives there, an end of image with a warning.
class JpegBandSource {
  public:
    JpegBandSource(const Bytes& file, const JpegBands& plan, const JpegBand& band);
    JpegBandSource(const JpegBandSource&) = delete;
    JpegBandSource& operator=(const JpegBandSource&) = delete;
    void Attach(jpeg_decompress_struct& info);

  private:
    struct Span {
        const JOCTET* data;
        std::size_t size;
    };
    static boolean Fill(j_decompress_ptr info);
    static void Skip(j_decompress_ptr info, long bytes);

    jpeg_source_mgr manager_{};  // first: libjpeg hands its callbacks a pointer to it
    JOCTET height_[2]{};
    Span spans_[5]{};
    std::size_t next_ = 0;
};

// The file's pixels at `eighths` / 8 as a draw decodes them, before its colour profile and
// orientation, in up to `parts` bands on as many threads; `parts` tells how many ran (one
// where the file is decoded whole). Throws pixaro::Error as a draw does.
struct JpegPixels {
    QImage pixels;
    int parts = 1;
    bool wholeFile = true;  // every scan was read (not so for a progressive file's DC only)
};
JpegPixels DecodeJpegPixels(const Bytes& file, int eighths, int parts);

}  // namespace pixaro
