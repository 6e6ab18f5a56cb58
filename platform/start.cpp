#include "start.h"
namespace platform {
int start(int, char**, Entry) { return 1; }
}  // namespace platform
