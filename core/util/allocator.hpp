#pragma once

namespace kestrune {

// Sets up the process's memory allocator for how the core uses it. Every
// executable that answers commands calls it first thing.
//
// glibc keeps freed small blocks in "fast bins" and merges them back only
// when a large block is asked for. A large answer (every card of a tournament
// is some hundred thousand small JSON values) freed into them was merged back
// chunk by chunk at the next large request: about a seventh of the time of
// reading the cards again, in a profile. With the fast bins off, freed small
// blocks go to the per-thread cache and the ordinary bins instead.
void tune_allocator();

}  // namespace kestrune
