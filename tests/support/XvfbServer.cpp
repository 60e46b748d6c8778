#include "tests/support/XvfbServer.h"

#include <QStandardPaths>

namespace {

// Starting takes well under a second; the limit only guards against a hang.
constexpr int StartTimeoutMs = 20000;

} // namespace

TXvfbServer::TXvfbServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        FProblem = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return;
    }
    FProcess.setStandardErrorFile(QProcess::nullDevice());
    // With -displayfd the server takes the first free display number and
    // writes it to standard output once it accepts connections.
    FProcess.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("640x480x24")});
    QByteArray number;
    while (!number.endsWith('\n') && FProcess.waitForReadyRead(StartTimeoutMs))
        number += FProcess.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty()) {
        FProblem = QStringLiteral("Xvfb did not start: ") + FProcess.errorString();
        return;
    }
    FDisplay = u':' + QString::fromLatin1(number);
}

TXvfbServer::~TXvfbServer() {
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000))
        FProcess.kill();
    FProcess.waitForFinished(5000);
}
