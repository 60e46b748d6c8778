#pragma once

#include <QProcess>
#include <QString>

// A virtual X server of the test's own: Xvfb on a display number it picks
// itself among the free ones, ended with the object. When Xvfb is not
// installed or does not come up, Running() is false and Problem() says why,
// so that the test can skip.
class TXvfbServer final {
public:
    TXvfbServer();
    ~TXvfbServer();
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    bool Running() const { return !FDisplay.isEmpty(); }
    // The display as DISPLAY names it, such as ":3".
    const QString& Display() const { return FDisplay; }
    const QString& Problem() const { return FProblem; }

private:
    QProcess FProcess;
    QString FDisplay;
    QString FProblem;
};
