#include "KTTimetableViews.h"

#include "shell/views/KTClearButton.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace KTTimetableViews {

int px(double value)
{
    return int(std::lround(value));
}


int centredAt(double factor, int containerHeight, int height)
{
    return px(factor * containerHeight / 2.0 - height / 2.0);
}

QLabel *textField(const QString &text, const QColor &colour, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAutoFillBackground(false);
    label->setFont(font);
    KTViewStyle::setTextColor(label, colour);
    return label;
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
