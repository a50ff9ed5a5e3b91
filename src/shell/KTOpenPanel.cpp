/*
 * Opens the desktop file dialog without blocking, set up from the options and parented to the
 * caller's window. On acceptance it hands the selected URLs to the callback through a zero-delay
 * timer on the receiver, so the callback runs after the dialog has closed.
 */
#include "KTOpenPanel.h"

#include <QCoreApplication>
#include <QTimer>

QFileDialog *KTOpenPanel::open(QWidget *parent, const Options &options, QObject *context, Chosen chosen)
{
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, options.caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(options.mode);
    if (options.mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!options.nameFilter.isEmpty())
        dialog->setNameFilter(options.nameFilter);
    // Without a context, the application object receives the choice, so the callback still runs
    // but is tied to no screen's lifetime.
    QObject *receiver = context ? context : QCoreApplication::instance();
    QObject::connect(dialog, &QDialog::accepted, receiver, [dialog, receiver, chosen = std::move(chosen)] {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (urls.isEmpty() || !chosen)
            return;
        // Handled once the dialog has closed, outside its own signals.
        QTimer::singleShot(0, receiver, [chosen, urls] { chosen(urls); });
    });
    dialog->open();
    return dialog;
}
