#pragma once

#include <QFileDialog>
#include <QUrl>

namespace hvtest {

// Answers a file dialog that was opened without waiting for it, as the student would: the
// file chosen, then OK.
inline void answerFileDialog(QFileDialog *dialog, const QUrl &file)
{
    // The dialog leaves its name field alone while the field has the focus.
    if (QWidget *focus = dialog->focusWidget())
        focus->clearFocus();
    dialog->selectUrl(file);
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace hvtest
