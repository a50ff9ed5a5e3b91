/*
 * Small factories that create a widget in a parent, set it up and show it at once, plus rounding
 * helpers for layout arithmetic.
 */
#include "KTTimetableViews.h"

#include "shell/views/KTClearButton.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <algorithm>
#include <cmath>

namespace KTTimetableViews {

int px(double value)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value));
}


int centredAt(double factor, int containerHeight, int height)
{
    // Example: factor 0.8, container 100 and height 20 give 0.8 × 50 − 10 = 30.
    return px(factor * containerHeight / 2.0 - height / 2.0);
}

QWidget *plainView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->show();
    return view;
}

KTRoundedView *panel(QWidget *parent, const QColor &colour, qreal radius)
{
    auto *view = new KTRoundedView(parent);
    view->setBackgroundColor(colour);
    view->setCornerRadius(radius);
    view->show();
    return view;
}

KTFitImageView *fitImage(const QString &name, QWidget *parent)
{
    auto *view = new KTFitImageView(name, parent);
    view->show();
    return view;
}

KTClearButton *clearButton(QWidget *parent)
{
    auto *button = new KTClearButton(parent);
    button->show();
    return button;
}

} // namespace KTTimetableViews
