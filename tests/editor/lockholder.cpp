// Stands in for another running editor: takes the table locks named on the command line and
// says "locked"; then takes the locks named on the lines of its standard input, saying "locked"
// after each empty line. It says "failed" and ends when a lock is taken already, and holds its
// locks until its standard input closes.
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
    const auto take = [&locks](const QString &path) {
        auto lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            return false;
        locks.push_back(std::move(lock));
        return true;
    };
    for (const QString &path : app.arguments().mid(1)) {
        if (!take(path)) {
            Say("failed");
            return 1;
        }
    }
    Say("locked");
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) {
            Say("locked");
        } else if (!take(QString::fromStdString(line))) {
            Say("failed");
            return 1;
        }
    }
    return 0;
}
