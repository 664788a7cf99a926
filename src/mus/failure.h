// How the companion tool reports what goes wrong: as the readers below it do.
#pragma once
#include "formats/failure.h"

namespace mus {

using formats::Failure;

}  // namespace mus
