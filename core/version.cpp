/*
 * Sets the program's version text from the KESTRUNE_VERSION macro.
 */
#include "product.hpp"

namespace kestrune {

const std::string_view kVersion = KESTRUNE_VERSION;

}  // namespace kestrune
