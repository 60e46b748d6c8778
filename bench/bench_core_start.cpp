// The floor of a program's start on Qt Core: a bare QCoreApplication, made
// and ended. bench/start.py times it beside the formatter's shortest runs.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    return 0;
}
