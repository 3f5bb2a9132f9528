// The browser has no off-screen OpenGL context: its page draws the shapes of
// a drawing onto a 2D canvas (render/CommandBuffer.h). Only the size limit
// is known, that of the largest canvas side browsers draw.
#include "platform/OffscreenContext.h"

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int, int, bool) { return nullptr; }

const char* OffscreenContext::LastError() { return "(the browser has no off-screen OpenGL context)"; }

int OffscreenContext::MaxSide() { return 32767; }
