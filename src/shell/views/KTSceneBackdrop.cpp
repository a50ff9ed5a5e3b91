/*
 * Builds shared scenery on a screen's content widget: sky and tree pictures that fill it, a back
 * button made from a named image, and a ribbon image with a white title placed relative to a card.
 * Placement goes through KTPlacement rules or through lambdas given the container's size, so the
 * pieces follow resizes. Each widget is shown explicitly, since Qt keeps a child created after its
 * parent was shown hidden until then.
 */
#include "KTSceneBackdrop.h"

#include "shell/views/KTFitImageView.h"
#include "shell/views/KTPictureView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

namespace {

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
int r(double v)
{
    return int(std::lround(v));
}

// Centres `size` on a point, rounding the top-left corner. For example, centre (100, 50) and size
// 31x10 give x = round(84.5) = 85 and y = 45.
QRect centredAt(double cx, double cy, QSize size)
{
    return QRect(r(cx - size.width() / 2.0), r(cy - size.height() / 2.0), size.width(), size.height());
}

} // namespace

namespace KTSceneBackdrop {

void addScenery(QWidget *content, const std::optional<QColor> &background)
{
    if (background) {
        QPalette pal = content->palette();
        // Only the Window role is replaced; the other palette colours stay as they were.
        pal.setColor(QPalette::Window, *background);
        content->setPalette(pal);
    }
    // The sky is added first, so the trees, added after it, lie above it.
    auto *sky = new KTPictureView(QStringLiteral("image_sky_background"), Qt::AlignTop, content);
    KTPlacement::place(sky, KTPlacement::fill());
    sky->show();
    auto *tree = new KTPictureView(QStringLiteral("image_tree_background"), Qt::AlignBottom, content);
    KTPlacement::place(tree, KTPlacement::fill());
    tree->show();
}

KTRoundedButton *makeBackButton(const QString &objectName, QWidget *parent)
{
    auto *back = new KTRoundedButton(parent);
    back->setObjectName(objectName);
    back->setImageNamed(QStringLiteral("icon_personal_back_normal"), KTRoundedButton::ImageScaling::Fill);
    return back;
}

KTRule backButtonPlacement()
{
    // The height is 1/20 of the content's and the width equals the height. The button is centred
    // at 21/320 of the width and 59/600 of the height, so a 640x600 content gives a 30x30 button
    // centred at (42, 59).
    return KTRule().heightOf(1.0 / 20).widthByOwnHeight(1.0).centreX(21.0 / 320).centreY(59.0 / 600);
}

KTRoundedButton *addBackButton(QWidget *content, const QString &objectName, KTPlacement::Rule placement)
{
    KTRoundedButton *back = makeBackButton(objectName, content);
    // An empty rule falls back to the default placement.
    KTPlacement::place(back, placement ? std::move(placement) : KTPlacement::Rule(backButtonPlacement()));
    back->show();
    return back;
}

Ribbon addRibbon(QWidget *content, QWidget *card, const QString &title)
{
    Ribbon ribbon;
    ribbon.image = new KTFitImageView(QStringLiteral("image_ribbon_normal"), content);
    // The QPointer guards the card: once the card is deleted, the ribbon is placed at an empty
    // rectangle instead.
    QPointer<QWidget> cardGuard(card);
    KTPlacement::place(ribbon.image, [cardGuard](const QSize &) {
        if (!cardGuard)
            return QRect();
        const QRect c = cardGuard->geometry();
        // The ribbon's height is about a tenth of the card's and its width about five times its
        // height, centred on the card's top edge. For example, a card 300 high gives h=30 and a
        // width of 151.
        const int h = r(0.0988024 * c.height());
        return centredAt(c.left() + c.width() / 2.0, c.top(), QSize(r(5.030303 * h), h));
    });
    ribbon.image->show();

    ribbon.title = new QLabel(title, ribbon.image);
    KTViewStyle::setTextColor(ribbon.title, Qt::white);
    KTPlacement::place(ribbon.title, [](const QSize &c, const QWidget *self) {
        // The title is sized to its own hint and centred horizontally, at 55% of the ribbon's
        // height.
        return centredAt(c.width() / 2.0, 1.1 * c.height() / 2.0, self->sizeHint());
    });
    ribbon.title->show();
    return ribbon;
}

} // namespace KTSceneBackdrop
