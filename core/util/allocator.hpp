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
//
// The server answers on a pool of threads, and glibc gives threads arenas of
// their own as they meet contention, up to eight per core: each arena keeps
// the peak of the large reads that ran on it, so the memory held grew with
// every read that happened to land on a new arena. Two arenas are plenty for
// commands that take one lock in turn. Blocks of a megabyte and more (the
// text of a large answer) are mapped on their own and go back to the system
// when freed; left to itself glibc raises that bound after each such free
// until answers of tens of megabytes stay in the heap, and the free top of
// the heap is handed back past a megabyte, whatever ran before.
void tune_allocator();

// Gives the memory freed inside the heap back to the system, after an answer
// whose making used much of it.
void release_free_memory();

}  // namespace kestrune
