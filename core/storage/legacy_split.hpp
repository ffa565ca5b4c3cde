#pragma once

#include "util/result.hpp"

namespace kestrune {

// Splits the single database of older versions ("woodball.db" in the data
// directory) into one file per tournament, then renames it to
// "woodball-old-combined.db". Does nothing when there is no such file.
// A tournament whose file already exists is skipped, so an interrupted split
// resumes; each file is written under a temporary name and appears only when
// its copy is complete.
Status split_legacy_db();

}  // namespace kestrune
