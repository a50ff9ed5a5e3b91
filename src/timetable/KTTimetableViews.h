#pragma once

#include "shell/views/KTViewStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

class KTClearButton;
class KTFitImageView;
class KTRoundedView;
class QWidget;

// The plain views the timetable screen is built of; each is shown in its parent at once.
namespace KTTimetableViews {

// A length in points rounded to whole pixels.
int px(double value);
using KTViewStyle::systemFont;
// The top of a view `height` high whose centre lies at `factor` × the container's centre.
int centredAt(double factor, int containerHeight, int height);

QWidget *plainView(QWidget *parent);
// A view with a background colour and rounded corners.
KTRoundedView *panel(QWidget *parent, const QColor &colour, qreal radius = 0);
// A named picture scaled proportionally to fit, centred.
KTFitImageView *fitImage(const QString &name, QWidget *parent);
KTClearButton *clearButton(QWidget *parent);

} // namespace KTTimetableViews
