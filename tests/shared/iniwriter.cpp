// Test helper: writes into one INI file from a separate process.
//   iniwriter <file> keys <section> <prefix> <count>  writes <prefix><i>=<prefix>-<i>, i < count
//   iniwriter <file> loop <section> <key> <size>      rewrites <key> forever with "<n>:" followed
//                                                    by <size> letters; prints "ready" after the
//                                                    first write
#include "inifile.h"
#include "qnerror.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    const QString &file = args.at(1);
    const QString &mode = args.at(2);
    const QString &section = args.at(3);
    try {
        if (mode == QLatin1String("keys")) {
            const int count = args.at(5).toInt();
            for (int i = 0; i < count; ++i) {
                const QString key = args.at(4) + QString::number(i);
                IniWriteText(file, section, key, args.at(4) + QLatin1Char('-') + QString::number(i));
            }
            return 0;
        }
        if (mode == QLatin1String("loop")) {
            const QString letters(args.at(5).toInt(), QChar(0x0416)); // Ж, one CP1251 byte
            for (qint64 n = 0;; ++n) {
                IniWriteText(file, section, args.at(4), QString::number(n) + QLatin1Char(':') + letters);
                if (n == 0) {
                    std::puts("ready");
                    std::fflush(stdout);
                }
            }
        }
    } catch (const QnError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
