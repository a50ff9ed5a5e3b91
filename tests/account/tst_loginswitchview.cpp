/*
 * Tests the login switch view in a real window and records what it reports to its delegate. Each
 * test calls build, which creates a fresh top-level window and places the view in it, 156 wide and
 * as tall as its size hint. build also attaches a RecordingDelegate and waits until the window is
 * exposed. cleanup then destroys the window and resets the language to English, so no test
 * inherits another's state. The tests cover title layout, the bold and larger font of the current
 * title, the underline's geometry and slide, and which presses reach the delegate.
 */
#include "HvTest.h"
#include "account/KTLoginSwitchView.h"
#include "shell/KTLanguageManager.h"

#include <QAbstractAnimation>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// Appends each index passed to switchView in call order, so a test can check both whether and how
// often a switch was reported.
class RecordingDelegate : public QObject, public KTLoginSwitchViewDelegate {
public:
    QList<long> indexes;
    void switchView(KTLoginSwitchView *, long index) override { indexes << index; }
};

} // namespace

class TestLoginSwitchView : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // The view is owned by m_window through setParent, so resetting the window destroys it;
    // QPointer then reads null instead of dangling.
    QPointer<KTLoginSwitchView> m_view;
    std::unique_ptr<RecordingDelegate> m_delegate;

    void build(const QStringList &titles)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 120);
        m_view = KTBaseView::create<KTLoginSwitchView>(titles);
        m_view->setParent(m_window.get());
        // Placed after parenting; the height comes from sizeHint, so the later check of button
        // bottom plus 10 against the view's height tests the hint itself.
        m_view->setGeometry(20, 20, 156, m_view->sizeHint().height());
        m_delegate = std::make_unique<RecordingDelegate>();
        m_view->setDelegate(m_delegate.get());
        m_window->show();
        // A failing QVERIFY here returns only from build; the calling test still runs on.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The underline: 3 high, half as wide as the title above it, centred under it, 5.5 below.
    static void verifyUnder(QWidget *tip, QWidget *button)
    {
        const QRect t = tip->geometry();
        const QRect b = button->geometry();
        QCOMPARE(t.height(), 3);
        // Example: a title 78 wide needs an underline between 38 and 40 wide.
        QVERIFY(std::abs(t.width() - b.width() / 2.0) <= 1);
        QVERIFY(std::abs(t.center().x() - b.center().x()) <= 1);
        // bottom() + 1 is the first row below the title; with the title's bottom at 30 the
        // underline's top must fall between 35.5 and 37.5, so 36 or 37.
        QVERIFY(std::abs(t.top() - (b.bottom() + 1 + 5.5)) <= 1);
    }
    bool sliding() const
    {
        // Any running animation under the view counts as a slide; the check does not look at what
        // is animated.
        const auto animations = m_view->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(),
                           [](const QAbstractAnimation *a) { return a->state() == QAbstractAnimation::Running; });
    }

private slots:
    void cleanup()
    {
        // The window, and with it the view, goes before the delegate, so the view never holds a
        // pointer to a destroyed delegate.
        m_window.reset();
        m_delegate.reset();
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
    }

    void titlesAtBothEndsWithTheUnderlineUnderTheFirst()
    {
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        build({QStringLiteral("Password"), QStringLiteral("SMS code")});
        const auto buttons = m_view->titleButtonArray();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(m_view->currentIndex(), 0);
        QCOMPARE(buttons.at(0)->x(), 0);
        // right() + 1 is the exclusive right edge, so the last title ends flush with the content
        // view.
        QCOMPARE(buttons.at(1)->geometry().right() + 1, m_view->contentView()->width());
        QCOMPARE(buttons.at(0)->geometry().bottom() + 1 + 10, m_view->height());
        QCOMPARE(buttons.at(0)->font().pixelSize(), 15); // 14.6 on whole pixels
        QVERIFY(buttons.at(0)->font().bold());
        QCOMPARE(buttons.at(1)->font().pixelSize(), 12);
        QVERIFY(!buttons.at(1)->font().bold());
        QCOMPARE(buttons.at(0)->palette().color(QPalette::ButtonText), QColor(27, 27, 27));
        verifyUnder(m_view->tipView(), buttons.at(0));
    }

    void pressingTheOtherTitleSwitchesOnceAndSlidesTheUnderline()
    {
        build({QStringLiteral("Password"), QStringLiteral("SMS code")});
        const auto buttons = m_view->titleButtonArray();
        // The current title does nothing.
        QTest::mouseClick(buttons.at(0), Qt::LeftButton);
        QVERIFY(m_delegate->indexes.isEmpty());

        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        // The delegate hears at once, without waiting for the slide.
        QCOMPARE(m_delegate->indexes, QList<long>{1});
        QCOMPARE(m_view->currentIndex(), 1);
        // Checked straight after the click: the underline has not moved yet, which shows the move
        // is animated rather than instant.
        QVERIFY(m_view->tipView()->geometry().center().x() < buttons.at(1)->x()); // still to slide
        QVERIFY(buttons.at(1)->font().bold());
        QCOMPARE(buttons.at(1)->font().pixelSize(), 15);
        QVERIFY(!buttons.at(0)->font().bold());
        QCOMPARE(buttons.at(0)->font().pixelSize(), 12);
        QTRY_VERIFY(m_view->tipView()->geometry().center().x() > buttons.at(1)->x());
        QTRY_VERIFY(!sliding());
        verifyUnder(m_view->tipView(), buttons.at(1));
        // The end of the slide does not report a second switch.
        QCOMPARE(m_delegate->indexes, QList<long>{1});

        QTest::mouseClick(buttons.at(0), Qt::LeftButton);
        QCOMPARE(m_delegate->indexes, (QList<long>{1, 0}));
        QVERIFY(sliding());
        QTRY_VERIFY(!sliding());
        verifyUnder(m_view->tipView(), buttons.at(0));
    }

    void settingTheIndexInCodeChangesNothingVisible()
    {
        build({QStringLiteral("A"), QStringLiteral("B")});
        m_view->setCurrentIndex(1);
        QVERIFY(m_delegate->indexes.isEmpty());
        // setCurrentIndex changes the index alone: title 0 keeps the current title's font and the
        // delegate hears nothing.
        QVERIFY(m_view->titleButtonArray().at(0)->font().bold());
        // Pressing the title of the index set in code is then "the current one".
        QTest::mouseClick(m_view->titleButtonArray().at(1), Qt::LeftButton);
        QVERIFY(m_delegate->indexes.isEmpty());
    }

    void japaneseFonts()
    {
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::Japanese);
        build({QStringLiteral("パスワード"), QStringLiteral("認証コード")});
        const auto buttons = m_view->titleButtonArray();
        QCOMPARE(buttons.at(0)->font().pixelSize(), 9);
        QVERIFY(buttons.at(0)->font().bold());
        QCOMPARE(buttons.at(1)->font().pixelSize(), 7);
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(buttons.at(1)->font().pixelSize(), 9);
        QCOMPARE(buttons.at(0)->font().pixelSize(), 7);
    }

    void withoutTitlesNothingIsShown()
    {
        build({});
        QVERIFY(m_view->titleButtonArray().isEmpty());
        QVERIFY(m_view->contentView()->findChildren<QWidget *>().isEmpty());
        // With no titles the view asks for no space at all.
        QCOMPARE(m_view->sizeHint(), QSize(0, 0));
    }
};

HV_TEST_MAIN(TestLoginSwitchView)
#include "tst_loginswitchview.moc"
