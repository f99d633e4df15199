#pragma once

// Hands the allocator's free pages back to the system. Start-up allocates and frees a great deal
// (settings and profile parsing, the screens' compiled components, the images of the start-up
// screens) on the event loop and on worker threads; the allocator keeps what was freed in its
// arenas, so a process idle after start-up would go on holding it as resident memory.
namespace MemoryTrim {

// Returns whether anything was released (always false where the allocator cannot do it).
bool releaseFreedMemory();

} // namespace MemoryTrim
