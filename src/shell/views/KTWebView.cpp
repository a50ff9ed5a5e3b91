/*
 * Loads a shared library on first use, resolves its factory function, and keeps the factory in a
 * function-local static. Views are made through that factory, and their url and title are read and
 * written through Qt properties.
 */
#include "KTWebView.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

namespace KTWebView {

namespace {

using Maker = QWidget *(*)(QWidget *);

Maker &maker()
{
    static Maker fn = nullptr;
    return fn;
}

Maker loadMaker()
{
    // A resolved factory is reused. Nothing records a failure, so each later call tries the
    // candidates again.
    if (maker())
        return maker();
    // Beside the program first, else where the build put it.
    const QStringList candidates{QCoreApplication::applicationDirPath() + QStringLiteral("/libharborvale_webview.so"),
                                 QStringLiteral(HARBORVALE_WEBVIEW_PLUGIN)};
    for (const QString &path : candidates) {
        // A QLibrary going out of scope does not unload the library, so the resolved function
        // stays callable.
        QLibrary library(path);
        if (!library.load())
            continue;
        // A library that loads but lacks the symbol leaves the factory null, and the next
        // candidate is tried.
        maker() = reinterpret_cast<Maker>(library.resolve("harborvale_make_web_view"));
        if (maker())
            return maker();
    }
    qWarning("the web view cannot be loaded from %s", qPrintable(candidates.join(QLatin1String(", "))));
    return nullptr;
}

} // namespace

QWidget *create(QWidget *parent)
{
    Maker make = loadMaker();
    return make ? make(parent) : nullptr;
}

bool isLoaded()
{
    return maker() != nullptr;
}

void load(QWidget *view, const QUrl &url)
{
    // A null view is ignored.
    if (view)
        view->setProperty("url", url);
}

QString title(const QWidget *view)
{
    return view ? view->property("title").toString() : QString();
}

} // namespace KTWebView
