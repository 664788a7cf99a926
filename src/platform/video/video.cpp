#include "platform/video/video.h"

namespace video {

Memory memory;

}  // namespace video
