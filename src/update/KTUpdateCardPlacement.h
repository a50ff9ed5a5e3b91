#pragma once

#include <QSize>

class QWidget;
class KTBaseViewController;
class KTRoundedButton;

// Places the card of an update screen. As a sheet the card is centred at its size on a black
// backdrop at alpha 0.4, with a button without action under it that swallows the clicks
// beside the card (returned). In a window of its own the screen takes the card's size and the
// card fills it (nullptr returned).
KTRoundedButton *KTPlaceUpdateCard(KTBaseViewController *screen, QWidget *card, bool sheet, const QSize &cardSize);
