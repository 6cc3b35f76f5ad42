/*
 * Registers the open slot, by name, as the handler for each scheme while the object lives, and
 * unregisters them when it is destroyed.
 */
#include "urlcatcher.h"

#include <QDesktopServices>

namespace {
const char *const kSchemes[] = {"http", "https", "mailto"};
}

UrlCatcher::UrlCatcher()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}
