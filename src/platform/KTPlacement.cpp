/*
 * Sizes and places children from their container's size. Each container gets one KTPlacer child
 * that keeps a rule per child in placing order and re-runs the rules from an event filter on
 * resize and layout requests. place() finds or makes that placer, stores the rule and runs all
 * rules at once; apply() also descends into each placed child. KTRule is a rule builder whose call
 * operator turns two axis settings into a rectangle.
 */
#include "KTPlacement.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <vector>

namespace {

// The placer is found again by this object name among direct children, so no map from container to
// placer is needed.
const char kPlacerName[] = "KTPlacer";

// One per container: holds the rules of its children and watches the container's size.
class KTPlacer : public QObject {
public:
    explicit KTPlacer(QWidget *container)
        : QObject(container), m_container(container)
    {
        setObjectName(QLatin1String(kPlacerName));
        container->installEventFilter(this);
    }

    static KTPlacer *of(const QWidget *container)
    {
        if (!container)
            return nullptr;
        return container->findChild<KTPlacer *>(QLatin1String(kPlacerName), Qt::FindDirectChildrenOnly);
    }

    static KTPlacer *ensure(QWidget *container)
    {
        KTPlacer *p = of(container);
        return p ? p : new KTPlacer(container);
    }

    // Placing a child again keeps its turn in the order and swaps only the rule; a new child runs
    // after every sibling already placed.
    void set(QWidget *child, KTPlacement::Rule rule)
    {
        for (auto &e : m_entries) {
            if (e.child == child) {
                e.rule = std::move(rule);
                return;
            }
        }
        m_entries.push_back({child, std::move(rule)});
    }

    void drop(const QWidget *child)
    {
        std::erase_if(m_entries, [child](const Entry &e) { return e.child == child; });
    }

    bool has(const QWidget *child) const
    {
        for (const auto &e : m_entries)
            if (e.child == child)
                return true;
        return false;
    }

    // Records the size it ran at, so the resize filter can skip a later resize to that same size.
    void apply()
    {
        const QSize size = m_container->size();
        m_lastSize = size;
        // A rule may place or remove siblings: work on a snapshot.
        const auto entries = m_entries;
        for (const auto &e : entries) {
            QWidget *child = e.child;
            // Entries whose widget is gone or now has another parent are skipped here and erased
            // after the loop.
            if (!child || child->parentWidget() != m_container)
                continue;
            child->setGeometry(e.rule(size, child));
            // Hidden children get their resize event only when shown: lay out below them now,
            // so that geometry is final as soon as this call returns.
            KTPlacement::apply(child);
        }
        std::erase_if(m_entries, [this](const Entry &e) {
            return !e.child || e.child->parentWidget() != m_container;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_container) {
            if (event->type() == QEvent::Resize) {
                // Skipped when apply() already ran at this size, such as a pending resize
                // delivered after an explicit apply().
                if (m_container->size() != m_lastSize)
                    apply();
            } else if (event->type() == QEvent::LayoutRequest) {
                // A layout request, sent for example when a child's size hint changes, re-runs the
                // rules even at an unchanged size.
                apply();
            } else if (event->type() == QEvent::ChildRemoved) {
                // A child that leaves keeps no rule here, even if it comes back later.
                auto *child = static_cast<QChildEvent *>(event)->child();
                std::erase_if(m_entries, [child](const Entry &e) { return !e.child || static_cast<QObject *>(e.child.data()) == child; });
            }
        }
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> child;
        KTPlacement::Rule rule;
    };
    QWidget *m_container;
    std::vector<Entry> m_entries;
    QSize m_lastSize{-1, -1};
};

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int rounded(double v)
{
    return int(std::lround(v));
}

} // namespace

// A child without a parent is ignored. Rules run at once, so the geometry is set before this
// returns.
void KTPlacement::place(QWidget *child, Rule rule)
{
    QWidget *container = child ? child->parentWidget() : nullptr;
    if (!container)
        return;
    KTPlacer *placer = KTPlacer::ensure(container);
    placer->set(child, std::move(rule));
    placer->apply();
}

void KTPlacement::place(QWidget *child, SimpleRule rule)
{
    place(child, Rule([rule = std::move(rule)](const QSize &c, const QWidget *) { return rule(c); }));
}

void KTPlacement::remove(QWidget *child)
{
    if (KTPlacer *p = KTPlacer::of(child ? child->parentWidget() : nullptr))
        p->drop(child);
}

bool KTPlacement::isPlaced(const QWidget *child)
{
    KTPlacer *p = KTPlacer::of(child ? child->parentWidget() : nullptr);
    return p && p->has(child);
}

void KTPlacement::apply(QWidget *container)
{
    if (KTPlacer *p = KTPlacer::of(container))
        p->apply();
}

// With margins (10, 10, 10, 10) in a 400 by 300 container the child gets QRect(10, 10, 380, 280).
KTPlacement::SimpleRule KTPlacement::fill(const QMargins &margins)
{
    return [margins](const QSize &c) { return QRect(QPoint(0, 0), c).marginsRemoved(margins); };
}

KTPlacement::SimpleRule KTPlacement::centred(const QSize &size)
{
    return [size](const QSize &c) { return centredRect(c, size); };
}

// Integer division truncates: a 50 wide child in a 101 wide container starts at x 25. A child
// larger than the container gets a negative position.
QRect KTPlacement::centredRect(const QSize &container, const QSize &size)
{
    return QRect((container.width() - size.width()) / 2, (container.height() - size.height()) / 2,
                 size.width(), size.height());
}

KTRule &KTRule::width(int px)
{
    m_h.size = Size::Fixed;
    m_h.value = px;
    return *this;
}
KTRule &KTRule::widthOf(double f, int offset)
{
    m_h.size = Size::OfWidth;
    m_h.value = f;
    m_h.offset = offset;
    return *this;
}
KTRule &KTRule::widthOfHeight(double f)
{
    m_h.size = Size::OfHeight;
    m_h.value = f;
    return *this;
}
KTRule &KTRule::widthByOwnHeight(double k)
{
    m_h.size = Size::ByOther;
    m_h.value = k;
    return *this;
}
KTRule &KTRule::maxWidth(int px)
{
    m_h.max = px;
    return *this;
}
KTRule &KTRule::height(int px)
{
    m_v.size = Size::Fixed;
    m_v.value = px;
    return *this;
}
KTRule &KTRule::heightOf(double f, int offset)
{
    m_v.size = Size::OfHeight;
    m_v.value = f;
    m_v.offset = offset;
    return *this;
}
KTRule &KTRule::heightOfWidth(double f)
{
    m_v.size = Size::OfWidth;
    m_v.value = f;
    return *this;
}
KTRule &KTRule::heightByOwnWidth(double k)
{
    m_v.size = Size::ByOther;
    m_v.value = k;
    return *this;
}
KTRule &KTRule::maxHeightOf(double f)
{
    m_v.maxFraction = f;
    return *this;
}
KTRule &KTRule::left(double f, int offset)
{
    m_h.anchor = Anchor::Start;
    m_h.at = f;
    m_h.atOffset = offset;
    return *this;
}
KTRule &KTRule::right(double f, int offset)
{
    m_h.anchor = Anchor::End;
    m_h.at = f;
    m_h.atOffset = offset;
    return *this;
}
KTRule &KTRule::centreX(double f, int offset)
{
    m_h.anchor = Anchor::Centre;
    m_h.at = f;
    m_h.atOffset = offset;
    return *this;
}
KTRule &KTRule::top(double f, int offset)
{
    m_v.anchor = Anchor::Start;
    m_v.at = f;
    m_v.atOffset = offset;
    return *this;
}
KTRule &KTRule::bottom(double f, int offset)
{
    m_v.anchor = Anchor::End;
    m_v.at = f;
    m_v.atOffset = offset;
    return *this;
}
KTRule &KTRule::centreY(double f, int offset)
{
    m_v.anchor = Anchor::Centre;
    m_v.at = f;
    m_v.atOffset = offset;
    return *this;
}

// Computes a size on each axis, clamps and rounds it, then positions it by its anchor. Example:
// heightOf(0.25).widthByOwnHeight(2).centre() in a 1000 by 600 container gives h 150, w 300, x
// rounded(500 - 150) = 350 and y rounded(300 - 75) = 225.
QRect KTRule::operator()(const QSize &c, const QWidget *child) const
{
    auto direct = [&c](const Axis &a, int hint) -> double {
        switch (a.size) {
        case Size::Fixed: return a.value;
        case Size::OfWidth: return a.value * c.width() + a.offset;
        case Size::OfHeight: return a.value * c.height() + a.offset;
        case Size::Hint:
        case Size::ByOther: return hint;
        }
        return hint;
    };
    // The larger of sizeHint and minimumSizeHint on each axis; without a child it is QSize(),
    // whose -1 extents end as 0 after the clamp below.
    const QSize hint = child ? child->sizeHint().expandedTo(child->minimumSizeHint()) : QSize();
    double w = 0;
    double h = 0;
    // A size that follows the other axis is computed after that axis.
    if (m_h.size == Size::ByOther && m_v.size != Size::ByOther) {
        h = direct(m_v, hint.height());
        if (m_v.maxFraction >= 0)
            h = std::min(h, m_v.maxFraction * c.height());
        h = rounded(h);
        w = m_h.value * h;
    } else {
        w = direct(m_h, hint.width());
        if (m_h.max >= 0)
            w = std::min<double>(w, m_h.max);
        // When both axes are ByOther, this branch takes the width from the hint and the height
        // follows it.
        if (m_v.size == Size::ByOther) {
            w = rounded(w);
            h = m_v.value * w;
        } else if (m_v.size == Size::Hint && child && child->hasHeightForWidth()) {
            h = child->heightForWidth(rounded(w));
        } else {
            h = direct(m_v, hint.height());
        }
    }
    // The clamps run again so they also bind a size computed from the other axis; that other axis
    // is not recomputed afterwards.
    if (m_h.max >= 0)
        w = std::min<double>(w, m_h.max);
    if (m_v.maxFraction >= 0)
        h = std::min(h, m_v.maxFraction * c.height());
    const int wi = std::max(0, rounded(w));
    const int hi = std::max(0, rounded(h));

    // Example for End: right(1.0, -10) in an 800 wide container with a 200 wide child puts x at
    // 790 - 200 = 590.
    auto position = [](const Axis &a, int extent, int size) {
        const double at = a.at * extent + a.atOffset;
        switch (a.anchor) {
        case Anchor::Start: return rounded(at);
        case Anchor::End: return rounded(at) - size;
        case Anchor::Centre: return rounded(at - size / 2.0);
        }
        return 0;
    };
    return QRect(position(m_h, c.width(), wi), position(m_v, c.height(), hi), wi, hi);
}
