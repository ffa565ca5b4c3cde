#pragma once

#include <string>

namespace kestrune {

// A random version-4 UUID in 36-character lower-case hyphenated form.
std::string new_uuid();

}  // namespace kestrune
