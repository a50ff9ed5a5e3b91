#pragma once

#include "platform/KTPlacement.h"

#include <QColor>
#include <optional>

class KTFitImageView;
class KTRoundedButton;
class QLabel;
class QWidget;

// The outdoor scene several screens stand in: sky along the top, trees along the bottom, the
// round back arrow near the top-left corner and, over a card, a ribbon carrying the title.
// Each piece is added to the screen's content view in the order called, so what the screen
// adds afterwards lies above it.
namespace KTSceneBackdrop {

// Sky and trees across `content`, over `background` where they leave it uncovered (the view's
// own colour when none is given).
void addScenery(QWidget *content, const std::optional<QColor> &background = std::nullopt);

// The back arrow stretched over a button; the caller connects its click.
KTRoundedButton *makeBackButton(const QString &objectName, QWidget *parent = nullptr);
// Where the back arrow usually sits: a square one twentieth of the content's height, centred
// 0.065625 of the width from the left and 59/600 of the height from the top.
KTRule backButtonPlacement();
// The back arrow added to `content` and placed there, by `placement` when one is given.
KTRoundedButton *addBackButton(QWidget *content, const QString &objectName, KTPlacement::Rule placement = {});

struct Ribbon {
    KTFitImageView *image = nullptr;
    QLabel *title = nullptr;
};
// The ribbon across the top edge of `card` (a child of `content`), with `title` in white.
Ribbon addRibbon(QWidget *content, QWidget *card, const QString &title);

} // namespace KTSceneBackdrop
