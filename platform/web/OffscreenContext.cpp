// The browser has no off-screen OpenGL context: its page draws the shapes of
// a drawing onto a 2D canvas (render/CommandBuffer.h). Only the size limit
// is known, that of the largest canvas side browsers draw.
#include "platform/OffscreenContext.h"

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int, int) { return nullptr; }

int OffscreenContext::MaxSide() { return 32767; }
