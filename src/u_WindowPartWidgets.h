#pragma once

#include "src/u_WindowPart.h"

// The window part as built into the program's window library (and linked
// into tests that run windows in their own process).
IWindowPart& LinkedWindowPart();
