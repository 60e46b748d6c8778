#pragma once

#include <QString>

// The user's temporary folder with a trailing "/" (TMPDIR, else /tmp).
QString TempFolder();
