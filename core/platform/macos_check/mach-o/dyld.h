// Declarations of the macOS system header that platform_macos.cpp uses, so
// that the file can be compiled for a syntax check on other systems. Only
// the check uses this folder; a macOS build takes the system's own header.
#pragma once

#include <stdint.h>

extern "C" int _NSGetExecutablePath(char* buf, uint32_t* bufsize);
