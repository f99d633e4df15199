#pragma once

// Hands the allocator's free pages back to the system. Start-up allocates and frees a great deal
// (settings and profile parsing, the screens' compiled components, the images of the start-up
// screens) on the event loop and on worker threads; the allocator keeps what was freed in its
// arenas, so a process idle after start-up would go on holding it as resident memory. So does
// every large profile load: the document's parses and the core's answers of megabytes, decoded on
// pool threads whose arenas keep what they freed.
namespace MemoryTrim {

// Returns whether anything was released (always false where the allocator cannot do it).
bool releaseFreedMemory();

// The same on a worker, without waiting: a trim walks every arena's free pages.
void releaseFreedMemoryInBackground();

} // namespace MemoryTrim
