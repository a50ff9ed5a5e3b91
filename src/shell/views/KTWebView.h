#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// A web view from the web engine, whose library is loaded with the first view made: the client
// starts without it. The view is a QWebEngineView; its "url" and "title" properties are read
// and written through Qt's property system.
namespace KTWebView {

// Null when the web engine cannot be loaded (the reason goes to the log).
QWidget *create(QWidget *parent);
bool isLoaded();
void load(QWidget *view, const QUrl &url);
QString title(const QWidget *view);

} // namespace KTWebView
