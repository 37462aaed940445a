#pragma once
// Writes the documents to an output file, every line followed by CR LF. The target is replaced
// only once everything was written, so a failed save leaves an existing file as it was.

#include "LineList.h"

#include <QString>

namespace mw {
class MessageSink;
}

namespace slt {

// True when the file was written; a failure has been reported.
bool SaveFileLOD0(const LineList &lstDataLOD0, const QString &path, mw::MessageSink &sink);
bool SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path,
                      mw::MessageSink &sink);

} // namespace slt
