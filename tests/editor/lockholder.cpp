// Stands in for another running editor: takes the table locks named on the command line, says
// "locked" and holds them until its standard input closes.
#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<QLockFile>> locks;
    for (const QString &path : app.arguments().mid(1)) {
        auto lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            return 1;
        locks.push_back(std::move(lock));
    }
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
