#pragma once

#include <QString>

namespace tarvonel {

// The path of the file named `name` in `folder`: the exact name when such an entry exists, otherwise
// the first entry whose name matches without regard to case, otherwise the exact name (for a file
// still to be written). Names that match only without regard to case are looked up among the
// folder's own entries, never through another folder.
QString findFileIgnoringCase(const QString& folder, const QString& name);

} // namespace tarvonel
