#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

// Geometry of a child computed from its container's size, re-applied whenever the container
// is resized or asks for a new layout (a child's size hint changed). Like Qt's layouts, a
// container that was resized while hidden places its children when it is shown (or when
// apply() is called). Rules run in the order
// they were placed, so a rule may read the geometry of a sibling placed before it. Placing a
// child again replaces its rule; a child that leaves its container is forgotten.
//
//     KTPlacement::place(card, KTRule().heightOf(8.0 / 27).widthByOwnHeight(1.7536).centre());
//     KTPlacement::place(box, [](const QSize &c) { return QRect(0, 0, c.width(), 40); });
class KTPlacement {
public:
    using Rule = std::function<QRect(const QSize &container, const QWidget *child)>;
    using SimpleRule = std::function<QRect(const QSize &container)>;

    static void place(QWidget *child, Rule rule);
    static void place(QWidget *child, SimpleRule rule);
    static void remove(QWidget *child);
    static bool isPlaced(const QWidget *child);
    // Runs every rule of `container` now, and of the containers below it.
    static void apply(QWidget *container);

    static SimpleRule fill(const QMargins &margins = {});
    static SimpleRule centred(const QSize &size);
    static QRect centredRect(const QSize &container, const QSize &size);
};

// Builder of the common rules: a size and a position on each axis, each either fixed or a
// fraction of the container. Unset sizes come from the child's size hint (height for its
// width when it has one); unset positions are 0.
class KTRule {
public:
    // Width
    KTRule &width(int px);
    KTRule &widthOf(double fractionOfContainerWidth, int offset = 0);
    KTRule &widthOfHeight(double fractionOfContainerHeight);
    KTRule &widthByOwnHeight(double factor);
    KTRule &maxWidth(int px);
    // Height
    KTRule &height(int px);
    KTRule &heightOf(double fractionOfContainerHeight, int offset = 0);
    KTRule &heightOfWidth(double fractionOfContainerWidth);
    KTRule &heightByOwnWidth(double factor);
    KTRule &maxHeightOf(double fractionOfContainerHeight);
    // Horizontal position: left, right or centre edge at a fraction of the container's width.
    KTRule &left(double fraction, int offset = 0);
    KTRule &right(double fraction = 1.0, int offset = 0);
    KTRule &centreX(double fraction = 0.5, int offset = 0);
    // Vertical position: top, bottom or centre edge at a fraction of the container's height.
    KTRule &top(double fraction, int offset = 0);
    KTRule &bottom(double fraction = 1.0, int offset = 0);
    KTRule &centreY(double fraction = 0.5, int offset = 0);
    KTRule &centre() { return centreX().centreY(); }

    QRect operator()(const QSize &container, const QWidget *child) const;

private:
    enum class Size { Hint, Fixed, OfWidth, OfHeight, ByOther };
    enum class Anchor { Start, End, Centre };
    struct Axis {
        Size size = Size::Hint;
        double value = 0;
        int offset = 0;
        int max = -1;
        double maxFraction = -1;
        Anchor anchor = Anchor::Start;
        double at = 0;
        int atOffset = 0;
    };
    Axis m_h;
    Axis m_v;
};
