#pragma once
// Stands in for the desktop's web browser and mail program: while it lives, the addresses handed
// to QDesktopServices::openUrl with the schemes "http", "https" and "mailto" are collected here
// instead of being opened.

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};
