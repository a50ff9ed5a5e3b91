/*
 * Moves the card into the screen's content view. It then lays the card out either as a sheet over
 * a dimmed backdrop or as the whole of a window sized to the card.
 */
#include "KTUpdateCardPlacement.h"

#include "platform/KTPlacement.h"
#include "shell/KTBaseViewController.h"
#include "shell/views/KTRoundedButton.h"

#include <QPalette>

KTRoundedButton *KTPlaceUpdateCard(KTBaseViewController *screen, QWidget *card, bool sheet, const QSize &cardSize)
{
    QWidget *content = screen->contentView();
    card->setParent(content);
    KTRoundedButton *catcher = nullptr;
    if (sheet) {
        QPalette pal = content->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 0, 102));
        content->setPalette(pal);
        content->setAutoFillBackground(true);
        catcher = new KTRoundedButton(content);
        catcher->setObjectName(QStringLiteral("clickCatcher"));
        KTPlacement::place(catcher, KTPlacement::fill());
        catcher->show();
        KTPlacement::place(card, KTPlacement::centred(cardSize));
    } else {
        content->setAutoFillBackground(false);
        screen->view()->setFixedSize(cardSize);
        KTPlacement::place(card, KTPlacement::fill());
    }
    card->show();
    // Raising the card lifts it above the catcher created here, so only clicks beside the card
    // reach the catcher.
    card->raise();
    return catcher;
}
