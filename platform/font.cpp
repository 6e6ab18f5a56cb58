/*
 * Every character gets the same shared glyph, whose rows are all zero.
 */
#include "font.h"
namespace platform {
const Glyph& glyph(char) { static const Glyph blank{}; return blank; }
}  // namespace platform
