// The program's icon file as the resource tests read it. The Windows program
// carries the icon as a resource, not in res::MainIcon(), so the tests embed
// a copy of the file of their own on either system.
#pragma once

#include "Resources.h"

extern const unsigned char TestedMainIcon[];
extern const std::size_t TestedMainIconSize;

inline res::Blob IconFile() { return {TestedMainIcon, TestedMainIconSize}; }
