#pragma once
// The other places a save can go besides replacing its target at once: an open descriptor
// (standard output), a temporary that a batch publishes later, or nowhere (a dry run that only
// makes sure the target could be written).

#include "format/LineList.h"

#include <QString>
#include <initializer_list>
#include <memory>

namespace mw {
class DurableFile;
class MessageSink;
} // namespace mw

namespace slt {

// The lists, each line followed by CR LF, to an open descriptor. Every write is checked; a
// failure is reported for `procedure`. True when everything was written.
bool writeListsTo(int descriptor, std::initializer_list<const LineList *> lists, mw::MessageSink &sink,
                  const char *procedure);

// The lists into a temporary file beside path, closed but not yet flushed to disk nor put in
// the target's place (mw::DurableFile::publish). nullptr when that failed (reported); then no
// temporary is left behind.
std::unique_ptr<mw::DurableFile> stageLists(std::initializer_list<const LineList *> lists, const QString &path,
                                            mw::MessageSink &sink, const char *procedure);

// True when a save to path would get as far as writing: the folder is there and writable, and
// an existing target is a regular file that may be written. Otherwise reported as the save
// would report it.
bool probeOutputTarget(const QString &path, mw::MessageSink &sink, const char *procedure);

} // namespace slt
