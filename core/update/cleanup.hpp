#pragma once

namespace kestrune {

// Removes what an older update scheme could leave beside the executable.
// Never fails.
void cleanup_previous();

}  // namespace kestrune
