#pragma once

#include <QString>

// The file-system utilities that the system uses: the temporary folder.
class TFileSystem final {
public:
    // The user's temporary folder, with its trailing "/". Raises EOSError when
    // the system reports none.
    static QString GetTempPath();
};

// Start-up of the unit. The operating system shows no critical-error boxes
// here, so there is no error mode to set; failing file calls return their errors.
void InitializeFileUtils();
