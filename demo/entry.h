#pragma once
#include "platform/platform.h"
namespace demo {
struct Jointsim {}; struct JointsimA {}; struct JointsimB {}; struct JointsimC {};
template <class S> int Run(platform::Platform&) { return 0; }
}
