#pragma once

#include <QString>

// Full path of the running executable (the module file name).
QString ExecutableFileName();
