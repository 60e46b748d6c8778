#pragma once

#include <QString>
#include <QTemporaryFile>

// Catches what the process writes to a standard stream (by file descriptor)
// while it lives; Text() ends the capture and returns what was written.
class OutputCapture final {
public:
    explicit OutputCapture(int fd);
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    ~OutputCapture();

    QString Text();

private:
    void Restore();

    int FFd;
    int FSaved = -1;
    QTemporaryFile FFile;
    QString FText;
};
