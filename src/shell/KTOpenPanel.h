#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <functional>

// The desktop's file dialog, opened without waiting for it: the screen under it keeps
// running, and may be rebuilt or replaced, while the student chooses. The choice arrives
// after the dialog has closed, and only while `context` still exists; a dialog that was
// cancelled, or whose window went away, answers nothing.
class KTOpenPanel {
public:
    struct Options {
        QFileDialog::FileMode mode = QFileDialog::ExistingFiles;
        QString caption;
        QString nameFilter;
    };
    using Chosen = std::function<void(const QList<QUrl> &)>;

    // The dialog is modal to `parent`'s window and deletes itself when it closes.
    static QFileDialog *open(QWidget *parent, const Options &options, QObject *context, Chosen chosen);
};
