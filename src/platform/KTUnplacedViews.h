#pragma once

#include <QPointer>
#include <QWidget>

// Screens make their subviews on first use and give them a parent when they place them. One
// that was made but never placed (a retry button before any failure) has no parent to delete
// it: the screen deletes those when it goes. Each pointer is read at its turn, so a view
// deleted with an earlier one is simply skipped.
template <class... Views>
void KTDeleteUnplacedViews(QPointer<Views> &...views)
{
    ((views && !views->parentWidget() ? delete views.data() : void()), ...);
}
