// The program's log: one line per event on the standard error stream, which
// the desktop session or whoever started the server keeps. Details that would
// only confuse an organiser (a library's own wording of a failure) go here,
// while the message shown stays plain.
#pragma once

#include <string_view>

namespace kestrune {

// Writes "kestrune: " + what + a line break in one write, so lines from
// several threads never interleave. Control characters in what are shown as
// spaces, so a crafted file name cannot forge further lines.
void log_line(std::string_view what);

}  // namespace kestrune
