/*
 * Points a descriptor at a temporary file and, on restoring, points it back and reads the file as
 * UTF-8.
 */
#include "tests/libs/jxkit/src/main/OutputCapture.h"

#include <cstdio>

#include <unistd.h>

OutputCapture::OutputCapture(int fd)
    : FFd(fd) {
    std::fflush(nullptr);
    if (!FFile.open())
        return;
    FSaved = dup(FFd);
    dup2(FFile.handle(), FFd);
}

OutputCapture::~OutputCapture() {
    Restore();
}

void OutputCapture::Restore() {
    if (FSaved < 0)
        return;
    // Buffered text must reach the file before the descriptor goes back.
    std::fflush(nullptr);
    dup2(FSaved, FFd);
    close(FSaved);
    FSaved = -1;
    FFile.seek(0);
    FText = QString::fromUtf8(FFile.readAll());
}

QString OutputCapture::Text() {
    Restore();
    return FText;
}
