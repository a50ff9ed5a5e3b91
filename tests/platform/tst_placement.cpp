/*
 * Tests rule-based placement of child widgets inside their container: fill with margins, centring,
 * fractions of the container, edges with offsets, size caps, width from the widget's own height,
 * and height for width in wrapped text. It checks that a rule applies as soon as it is placed and
 * again on resize or through apply. It also checks that a new rule replaces the old one, that a
 * child moved to another parent loses its rule, and that nested hidden containers are laid out in
 * one pass.
 */
#include "HvTest.h"
#include "platform/KTPlacement.h"

#include <QLabel>

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void fillFollowsEveryResize()
    {
        QWidget container;
        container.resize(300, 200);
        auto *child = new QWidget(&container);
        KTPlacement::place(child, KTPlacement::fill(QMargins(10, 5, 10, 5)));
        // Placing applies at once: 300×200 less 10 on each side and 5 top and bottom gives 280×190
        // at (10, 5).
        QCOMPARE(child->geometry(), QRect(10, 5, 280, 190));
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        // Resizing a shown container reapplies the rule: 500×400 less the margins gives 480×390.
        container.resize(500, 400);
        QTRY_COMPARE(child->geometry(), QRect(10, 5, 480, 390));
    }

    void rules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("expected");
        // Container 400 × 300.
        QTest::newRow("centred fixed") << 0 << QRect(150, 125, 100, 50);
        // Row 1: a third of 300 is 100 high, 1.12 × 100 = 112 wide, centred at ((400−112)/2,
        // (300−100)/2) = (144, 100). Row 2: 0.16 × 300 = 48 high, 3.8 × 48 = 182.4 gives 182 wide,
        // at x 0.14 × 400 = 56 and y 0.70 × 300 = 210.
        QTest::newRow("fraction of height, width by own height, centred") << 1 << QRect(144, 100, 112, 100);
        QTest::newRow("top at fraction, left at fraction") << 2 << QRect(56, 210, 182, 48);
        // Row 3: the right edge sits at 400 − 20 = 380, so x = 340, and the bottom at 300 − 10 =
        // 290, so y = 270. Row 4: 0.68 × 400 = 272 wide, height 500 capped to 0.2 × 300 = 60, x =
        // (400 − 272)/2 = 64, y = 0.30 × 300 = 90.
        QTest::newRow("right and bottom edges") << 3 << QRect(340, 270, 40, 20);
        QTest::newRow("width of container, height capped") << 4 << QRect(64, 90, 272, 60);
    }
    void rules()
    {
        QFETCH(int, kind);
        QFETCH(QRect, expected);
        QWidget container;
        container.resize(400, 300);
        auto *child = new QWidget(&container);
        switch (kind) {
        case 0: KTPlacement::place(child, KTPlacement::centred(QSize(100, 50))); break;
        case 1: KTPlacement::place(child, KTRule().heightOf(1.0 / 3).widthByOwnHeight(1.12).centre()); break;
        case 2: KTPlacement::place(child, KTRule().heightOf(0.16).widthByOwnHeight(3.8).left(0.14).top(0.70)); break;
        case 3: KTPlacement::place(child, KTRule().width(40).height(20).right(1.0, -20).bottom(1.0, -10)); break;
        case 4: KTPlacement::place(child, KTRule().widthOf(0.68).height(500).maxHeightOf(0.2).centreX().top(0.30)); break;
        }
        QCOMPARE(child->geometry(), expected);
    }

    void placingAgainReplacesTheRule()
    {
        QWidget container;
        container.resize(200, 100);
        auto *child = new QWidget(&container);
        KTPlacement::place(child, KTPlacement::fill());
        KTPlacement::place(child, KTPlacement::centred(QSize(20, 10)));
        container.resize(400, 200);
        // The container is never shown, so apply runs the rules by hand; only the centred rule is
        // left, giving (190, 95) in 400×200.
        KTPlacement::apply(&container);
        QCOMPARE(child->geometry(), QRect(190, 95, 20, 10));
    }

    // Geometry below hidden containers is final as soon as the outer rule has run, not only
    // once each level has been shown.
    void nestedContainersAreLaidOutAtOnce()
    {
        QWidget top;
        top.resize(400, 400);
        auto *middle = new QWidget(&top);
        auto *leaf = new QWidget(middle);
        KTPlacement::place(leaf, KTRule().widthOf(0.5).heightOf(0.5).left(0.5).top(0));
        KTPlacement::place(middle, KTPlacement::fill());
        // middle fills 400×400 and leaf takes half of each side, starting at the horizontal
        // middle, although neither widget has been shown.
        QCOMPARE(leaf->geometry(), QRect(200, 0, 200, 200));
        top.resize(100, 100);
        KTPlacement::apply(&top);
        // After the resize to 100×100, one apply on top reaches leaf: 50×50 at x 50.
        QCOMPARE(leaf->geometry(), QRect(50, 0, 50, 50));
    }

    void childThatLeavesIsForgotten()
    {
        QWidget a;
        QWidget b;
        a.resize(300, 300);
        b.resize(300, 300);
        auto *child = new QWidget(&a);
        KTPlacement::place(child, KTPlacement::fill());
        child->setParent(&b);
        // Leaving the container drops the rule, and coming back does not restore it.
        QVERIFY(!KTPlacement::isPlaced(child));
        child->setParent(&a);
        child->setGeometry(1, 2, 3, 4);
        a.resize(350, 350);
        KTPlacement::apply(&a);
        // With no rule, apply leaves the geometry set by hand alone.
        QCOMPARE(child->geometry(), QRect(1, 2, 3, 4));
    }

    void wrappedLabelTakesHeightForItsWidth()
    {
        QWidget container;
        container.resize(200, 400);
        auto *label = new QLabel(QStringLiteral("many words that will certainly need more than one line here"), &container);
        label->setWordWrap(true);
        KTPlacement::place(label, KTRule().widthOf(0.5).left(0).top(0));
        // Half of 200 is 100, and the height comes from the label's height for that width, more
        // than one line for this text.
        QCOMPARE(label->width(), 100);
        QCOMPARE(label->height(), label->heightForWidth(100));
        QVERIFY(label->height() > label->fontMetrics().height());
    }

    // A child whose size hint changes is placed again without a resize of its container.
    void sizeHintChangeReplaces()
    {
        QWidget container;
        container.resize(400, 100);
        auto *label = new QLabel(QStringLiteral("x"), &container);
        KTPlacement::place(label, KTRule().centreX().top(0));
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        const int before = label->width();
        label->setText(QStringLiteral("a much longer text than before"));
        QTRY_VERIFY(label->width() > before);
        // Placed again after the text change, the label stays centred on 400/2 = 200, within a
        // pixel of rounding.
        QVERIFY(qAbs(label->geometry().center().x() - 200) <= 1);
    }
};

HV_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
