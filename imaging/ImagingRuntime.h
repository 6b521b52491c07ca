#pragma once

namespace kestor {

// The image library is started once per process, on first use, from whichever
// thread gets there first.

// Starts libvips with the settings album generation relies on: one library
// worker per call (the generation pipeline runs one photo per thread of its own,
// which is faster and lighter than letting every photo fan out) and no operation
// cache (each photo is decoded once, so cached results would only hold memory).
// Safe to call from any thread, any number of times. Returns false when the
// library could not be started; every imaging operation then fails.
bool StartImaging();

// Shuts the library down at program exit. No imaging call may follow.
void StopImaging();

} // namespace kestor
