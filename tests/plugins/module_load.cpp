// Loads the screens module the way the client does, into a program linked as the client is (the
// whole core, its symbols exported), with every symbol resolved at once: a library the module
// uses but was not linked with fails here, as it would fail every screen of the real client.
#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLibrary library(QStringLiteral(HARBORVALE_SCREENS_MODULE));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    if (!library.resolve("harborvale_register_screens")) {
        std::fprintf(stderr, "FAIL: the module has no entry point\n");
        return 1;
    }
    std::printf("PASS: the screens module loads\n");
    return 0;
}
