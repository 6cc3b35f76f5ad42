// Stands in for another running editor: says "ready", then takes the table locks named on the
// lines of its standard input; after each empty line it says "locked" (or "failed" and ends when
// a lock is taken already). It holds the locks until its standard input closes.
#include <QCoreApplication>
#include <QLockFile>
#include <QString>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

void Say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<QLockFile>> locks;
    Say("ready");
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) {
            Say("locked");
            continue;
        }
        auto lock = std::make_unique<QLockFile>(QString::fromStdString(line));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            Say("failed");
            return 1;
        }
        locks.push_back(std::move(lock));
    }
    return 0;
}
