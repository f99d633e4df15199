#pragma once

// What Render pauses: the frame rendering of the main window. The window implements it; while
// paused, frame requests produce no drawing.
class RenderTarget
{
public:
    virtual ~RenderTarget() = default;
    virtual void pauseFrames() = 0;
    // Restores rendering and asks for a frame, so the window shows current content at once.
    virtual void resumeFrames() = 0;
};
