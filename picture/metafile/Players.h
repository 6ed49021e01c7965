#pragma once

#include "picture/metafile/Canvas.h"
#include "picture/metafile/Records.h"

namespace pixaro::metafile {

// Play the records that follow the header onto the canvas. Damaged records are skipped,
// a record that runs past the end of the file ends the playing. `log`, when given, hears
// of every record.
void PlayWmf(const ByteView& file, const Header& header, Canvas& canvas, const RecordLog& log = {});
void PlayEmf(const ByteView& file, const Header& header, Canvas& canvas, const RecordLog& log = {});

}  // namespace pixaro::metafile
