// No desktop list of recent documents to tell: the program's own list is all there is.

#include "platform/RecentDocuments.h"

namespace mw {

void addToRecentDocuments(const QString &) {}

} // namespace mw
