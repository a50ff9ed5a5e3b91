#include "KTTimetableViews.h"

#include "timetable/KTClearButton.h"
#include "timetable/KTFitImageView.h"
#include "timetable/KTTimetableLayerView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace KTTimetableViews {

int px(double value)
{
    return int(std::lround(value));
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(std::max(1, px(size)));
    font.setWeight(weight);
    return font;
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
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QWidget *plainView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->show();
    return view;
}

KTTimetableLayerView *panel(QWidget *parent, const QColor &colour, qreal radius)
{
    auto *view = new KTTimetableLayerView(parent);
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
